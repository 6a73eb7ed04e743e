// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture beside the envelope fields: a sketch of one envelope course over time with
// arrows that name its parameters (Min Height, Max Height, Length, Transition). It has
// no background of its own.

#include <QWidget>

#include "widgets/TextAlternative.h"

class EnvelopePicture final : public QWidget, public TextAlternative {
  Q_OBJECT

 public:
  explicit EnvelopePicture(QWidget* Parent = nullptr);

  QSize sizeHint() const override { return {345, 129}; }

  // "Envelope parameters"; what the sketch explains, in words.
  QString pictureName() const override;
  QString pictureDescription() const override;

 protected:
  void paintEvent(QPaintEvent* Event) override;
};
