// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small round gauge: a pie that fills clockwise from twelve o'clock in navy on the
// button-face colour, in proportion to a progress from 0 to 100. No border, no text.

#include <QWidget>

#include "widgets/TextAlternative.h"

class PieGauge final : public QWidget, public TextAlternative {
  Q_OBJECT
  Q_PROPERTY(int progress READ Progress WRITE SetProgress)

 public:
  explicit PieGauge(QWidget* Parent = nullptr);

  int Progress() const { return Value; }
  // Takes Progress limited to 0..100 and repaints.
  void SetProgress(int Progress);

  QSize sizeHint() const override { return {25, 25}; }

  // "Progress" (the window names what progresses); "42 % done".
  QString pictureName() const override;
  QString pictureDescription() const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  int Value = 0;
};
