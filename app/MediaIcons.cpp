#include "app/MediaIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

constexpr int Sizes[] = {16, 24, 32, 48};

// An icon of Shape (drawn in a square of side Side) in the button text colour, enabled, and
// in the disabled text colour, disabled.
QIcon DrawnIcon(const QPalette& Palette, const std::function<QPainterPath(double Side)>& Shape) {
  QIcon Icon;
  for (const QIcon::Mode Mode : {QIcon::Normal, QIcon::Disabled}) {
    const QColor Ink = Palette.color(Mode == QIcon::Normal ? QPalette::Active : QPalette::Disabled,
                                     QPalette::ButtonText);
    for (const int Side : Sizes) {
      QPixmap Picture(Side, Side);
      Picture.fill(Qt::transparent);
      QPainter Painter(&Picture);
      Painter.setRenderHint(QPainter::Antialiasing);
      Painter.fillPath(Shape(Side), Ink);
      Painter.end();
      Icon.addPixmap(Picture, Mode);
    }
  }
  return Icon;
}

}  // namespace

QIcon PlayIcon(const QPalette& Palette) {
  return DrawnIcon(Palette, [](double Side) {
    QPainterPath Triangle;
    Triangle.moveTo(Side * 0.25, Side * 0.15);
    Triangle.lineTo(Side * 0.85, Side * 0.5);
    Triangle.lineTo(Side * 0.25, Side * 0.85);
    Triangle.closeSubpath();
    return Triangle;
  });
}

QIcon StopIcon(const QPalette& Palette) {
  return DrawnIcon(Palette, [](double Side) {
    QPainterPath Square;
    Square.addRect(Side * 0.2, Side * 0.2, Side * 0.6, Side * 0.6);
    return Square;
  });
}

QIcon UpIcon(const QPalette& Palette) {
  return DrawnIcon(Palette, [](double Side) {
    QPainterPath Triangle;
    Triangle.moveTo(Side * 0.5, Side * 0.25);
    Triangle.lineTo(Side * 0.85, Side * 0.7);
    Triangle.lineTo(Side * 0.15, Side * 0.7);
    Triangle.closeSubpath();
    return Triangle;
  });
}

QIcon DownIcon(const QPalette& Palette) {
  return DrawnIcon(Palette, [](double Side) {
    QPainterPath Triangle;
    Triangle.moveTo(Side * 0.15, Side * 0.3);
    Triangle.lineTo(Side * 0.85, Side * 0.3);
    Triangle.lineTo(Side * 0.5, Side * 0.75);
    Triangle.closeSubpath();
    return Triangle;
  });
}
