#pragma once
// The picture beside the envelope fields: a sketch of one envelope course over time with
// arrows that name its parameters (Min Height, Max Height, Length, Transition). It has
// no background of its own.

#include <QWidget>

class EnvelopePicture final : public QWidget {
  Q_OBJECT

 public:
  explicit EnvelopePicture(QWidget* Parent = nullptr);

  QSize sizeHint() const override { return {345, 129}; }

 protected:
  void paintEvent(QPaintEvent* Event) override;
};
