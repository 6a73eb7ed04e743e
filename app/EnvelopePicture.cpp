// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EnvelopePicture.h"

#include "app/NavyInk.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// The sketch in pixels: gain 0 lies on the time axis, gain 1 is 100 pixels above it.
constexpr double AxisX = 18, AxisY = 116, GainScale = 100, CurveEnd = 300;
constexpr double MinHeight = 0.3, MaxHeight = 0.8;

double YOf(double Gain) { return AxisY - GainScale * Gain; }

struct Peak {
  double Start, End, Level, Width;  // plateau from Start to End (pixels), flank width
};
constexpr Peak SmallPeak{70, 80, 0.2, 10};
constexpr Peak LargePeak{160, 215, MaxHeight - MinHeight, 16};

double PeakAt(const Peak& P, double X) {
  if (X < P.Start) return P.Level * std::exp(-std::pow((P.Start - X) / P.Width, 2));
  if (X > P.End) return P.Level * std::exp(-std::pow((X - P.End) / P.Width, 2));
  return P.Level;
}

void ArrowHead(QPainter& Painter, QPointF Tip, QPointF From) {
  const QLineF Shaft(Tip, From);
  QLineF Side = Shaft.unitVector();
  Side.setLength(5);
  for (double Angle : {25.0, -25.0}) {
    QLineF Barb = Side;
    Barb.setAngle(Shaft.angle() + Angle);
    Painter.drawLine(Barb);
  }
}

void DoubleArrow(QPainter& Painter, QPointF A, QPointF B) {
  Painter.drawLine(A, B);
  ArrowHead(Painter, A, B);
  ArrowHead(Painter, B, A);
}

}  // namespace

EnvelopePicture::EnvelopePicture(QWidget* Parent) : QWidget(Parent) { setFixedSize(345, 129); }

void EnvelopePicture::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.setRenderHint(QPainter::Antialiasing);
  QFont Small = font();
  Small.setPixelSize(10);
  Painter.setFont(Small);
  const QColor Ink = palette().color(QPalette::WindowText);
  const QPen InkPen(Ink, 1);

  // Axes: gain upwards, time to the right.
  Painter.setPen(InkPen);
  DoubleArrow(Painter, {AxisX, AxisY}, {AxisX, 6});
  Painter.drawLine(QPointF(AxisX, AxisY), QPointF(338, AxisY));
  ArrowHead(Painter, {338, AxisY}, {AxisX, AxisY});
  Painter.drawText(QRectF(290, AxisY + 1, 48, 12), Qt::AlignRight | Qt::AlignTop, "time");

  // Guides: the Max Height level and the end of the large peak's flank.
  QPen Dashed(Ink.lighter(160), 1, Qt::DashLine);
  if (Ink.lightness() > 128) Dashed.setColor(Ink.darker(160));
  Painter.setPen(Dashed);
  Painter.drawLine(QPointF(AxisX, YOf(MaxHeight)), QPointF(CurveEnd + 24, YOf(MaxHeight)));
  const double FlankEnd = LargePeak.End + 2.5 * LargePeak.Width;
  Painter.drawLine(QPointF(LargePeak.End, YOf(MaxHeight)), QPointF(LargePeak.End, 100));
  Painter.drawLine(QPointF(FlankEnd, YOf(MinHeight)), QPointF(FlankEnd, 100));

  // The course: base level plus two peaks with bell-shaped flanks.
  QPainterPath Curve;
  for (double X = AxisX; X <= CurveEnd; X += 0.5) {
    const double Gain = std::min(1.0, MinHeight + PeakAt(SmallPeak, X) + PeakAt(LargePeak, X));
    const QPointF Point(X, YOf(Gain));
    if (X == AxisX)
      Curve.moveTo(Point);
    else
      Curve.lineTo(Point);
  }
  Painter.setPen(QPen(NavyInk(palette(), QPalette::Window, QPalette::WindowText, QColor(0, 0, 160)), 2));
  Painter.setBrush(Qt::NoBrush);
  Painter.drawPath(Curve);

  // Annotations.
  Painter.setPen(InkPen);
  DoubleArrow(Painter, {34, AxisY}, {34, YOf(MinHeight)});
  Painter.drawText(QPointF(39, 106), "Min Height");

  DoubleArrow(Painter, {CurveEnd + 18, AxisY}, {CurveEnd + 18, YOf(MaxHeight)});
  Painter.drawText(QRectF(CurveEnd - 70, YOf(MaxHeight) - 14, 84, 12),
                   Qt::AlignRight | Qt::AlignBottom, "Max Height");

  DoubleArrow(Painter, {LargePeak.Start, 26}, {LargePeak.End, 26});
  Painter.drawText(QRectF(LargePeak.Start, 10, LargePeak.End - LargePeak.Start, 12),
                   Qt::AlignCenter, "Length");

  DoubleArrow(Painter, {LargePeak.End, 96}, {FlankEnd, 96});
  Painter.drawText(QRectF(LargePeak.End - 20, 100, FlankEnd - LargePeak.End + 40, 12),
                   Qt::AlignCenter, "Transition");
}

QString EnvelopePicture::pictureName() const { return tr("Envelope parameters"); }

QString EnvelopePicture::pictureDescription() const {
  return tr("A sketch of an envelope course over time that names its parameters: the Min "
            "Height and Max Height of its peaks, the Length of a peak and the Transition from "
            "one peak to the next.");
}
