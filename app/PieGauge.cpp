// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PieGauge.h"

#include "app/NavyInk.h"

#include <QPainter>
#include <algorithm>

PieGauge::PieGauge(QWidget* Parent) : QWidget(Parent) { setFixedSize(25, 25); }

void PieGauge::SetProgress(int Progress) {
  const int Limited = std::clamp(Progress, 0, 100);
  if (Limited == Value) return;
  Value = Limited;
  update();
}

void PieGauge::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setPen(Qt::NoPen);
  const QRectF Circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  Painter.setBrush(palette().color(QPalette::Button));
  Painter.drawEllipse(Circle);
  if (Value == 0) return;
  // Qt counts angles in 1/16 degree, counter-clockwise from three o'clock.
  Painter.setBrush(NavyInk(palette(), QPalette::Button, QPalette::ButtonText));
  Painter.drawPie(Circle, 90 * 16, -Value * 360 * 16 / 100);
}

QString PieGauge::pictureName() const { return tr("Progress"); }

QString PieGauge::pictureDescription() const { return tr("%1 % done").arg(Value); }
