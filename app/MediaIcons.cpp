// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MediaIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>
#include <QPixmap>
#include <algorithm>
#include <functional>

namespace {

// An icon of Shape (drawn in a square of side Side) in the button text colour, enabled, and
// in the disabled text colour, disabled; drawn at the size asked for when it is asked for.
class DrawnIconEngine : public QIconEngine {
 public:
  DrawnIconEngine(const QPalette& Palette, std::function<QPainterPath(double Side)> Shape)
      : Normal(Palette.color(QPalette::Active, QPalette::ButtonText)),
        Disabled(Palette.color(QPalette::Disabled, QPalette::ButtonText)),
        Shape(std::move(Shape)) {}

  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State) override {
    const double Side = std::min(Rect.width(), Rect.height());
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing);
    Painter->translate(Rect.x() + (Rect.width() - Side) / 2, Rect.y() + (Rect.height() - Side) / 2);
    Painter->fillPath(Shape(Side), Mode == QIcon::Disabled ? Disabled : Normal);
    Painter->restore();
  }

  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    QPixmap Picture(Size);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    paint(&Painter, QRect(QPoint(0, 0), Size), Mode, State);
    return Picture;
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> Sizes;
    for (const int Side : {16, 24, 32, 48}) Sizes.append(QSize(Side, Side));
    return Sizes;
  }

  QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

 private:
  QColor Normal, Disabled;
  std::function<QPainterPath(double Side)> Shape;
};

QIcon DrawnIcon(const QPalette& Palette, std::function<QPainterPath(double Side)> Shape) {
  return QIcon(new DrawnIconEngine(Palette, std::move(Shape)));
}

// A triangle through A, B and C, given as fractions of the icon's side.
QIcon TriangleIcon(const QPalette& Palette, QPointF A, QPointF B, QPointF C) {
  return DrawnIcon(Palette, [A, B, C](double Side) {
    QPainterPath Triangle;
    Triangle.moveTo(A * Side);
    Triangle.lineTo(B * Side);
    Triangle.lineTo(C * Side);
    Triangle.closeSubpath();
    return Triangle;
  });
}

}  // namespace

QIcon PlayIcon(const QPalette& Palette) {
  return TriangleIcon(Palette, {0.25, 0.15}, {0.85, 0.5}, {0.25, 0.85});
}

QIcon StopIcon(const QPalette& Palette) {
  return DrawnIcon(Palette, [](double Side) {
    QPainterPath Square;
    Square.addRect(Side * 0.2, Side * 0.2, Side * 0.6, Side * 0.6);
    return Square;
  });
}

QIcon UpIcon(const QPalette& Palette) {
  return TriangleIcon(Palette, {0.5, 0.25}, {0.85, 0.7}, {0.15, 0.7});
}

QIcon DownIcon(const QPalette& Palette) {
  return TriangleIcon(Palette, {0.15, 0.3}, {0.85, 0.3}, {0.5, 0.75});
}

QIcon ChevronIcon(const QPalette& Palette, Qt::Orientation Bar) {
  return DrawnIcon(Palette, [Bar](double Side) {
    // Two arrow heads side by side, as thin strokes.
    QPainterPath Heads;
    for (const double Start : {0.2, 0.5}) {
      Heads.moveTo(Side * Start, Side * 0.25);
      Heads.lineTo(Side * (Start + 0.25), Side * 0.5);
      Heads.lineTo(Side * Start, Side * 0.75);
    }
    QPainterPathStroker Stroker;
    Stroker.setWidth(Side / 10);
    QPainterPath Chevron = Stroker.createStroke(Heads);
    if (Bar == Qt::Vertical) Chevron = QTransform(0, 1, 1, 0, 0, 0).map(Chevron);  // mirrored at the diagonal
    return Chevron;
  });
}
