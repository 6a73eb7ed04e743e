// SPDX-License-Identifier: GPL-3.0-or-later
// The pie gauge, the envelope picture and the busy cursor.
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "app/EnvelopePicture.h"
#include "app/HourglassCursor.h"
#include "app/PieGauge.h"

namespace {

const QColor Navy(0, 0, 128);

QImage Rendered(QWidget& Widget) {
  QImage Image(Widget.size(), QImage::Format_ARGB32);
  Image.fill(Qt::transparent);
  Widget.render(&Image, QPoint(), QRegion(), QWidget::DrawChildren);
  return Image;
}

TEST(PieGaugeTest, FillsClockwiseFromTwelveOClock) {
  PieGauge Gauge;
  EXPECT_EQ(Gauge.size(), QSize(25, 25));
  EXPECT_EQ(Gauge.minimumSize(), Gauge.maximumSize());
  const QColor Face = Gauge.palette().color(QPalette::Button);
  // Points just inside the circle: right of top, right, bottom, left, left of top.
  const QPoint TopRight(15, 4), Right(21, 12), Bottom(12, 21), Left(3, 12), TopLeft(9, 4);
  struct Case {
    int Progress;
    std::vector<QPoint> Filled, Empty;
  };
  const std::vector<Case> Cases = {
      {0, {}, {TopRight, Right, Bottom, Left, TopLeft}},
      {10, {TopRight}, {Right, Bottom, Left, TopLeft}},
      {30, {TopRight, Right}, {Bottom, Left, TopLeft}},
      {55, {TopRight, Right, Bottom}, {Left, TopLeft}},
      {80, {TopRight, Right, Bottom, Left}, {TopLeft}},
      {100, {TopRight, Right, Bottom, Left, TopLeft}, {}},
  };
  for (const Case& C : Cases) {
    Gauge.SetProgress(C.Progress);
    EXPECT_EQ(Gauge.Progress(), C.Progress);
    const QImage Image = Rendered(Gauge);
    for (QPoint P : C.Filled)
      EXPECT_EQ(Image.pixelColor(P), Navy) << C.Progress << " at " << P.x() << "," << P.y();
    for (QPoint P : C.Empty)
      EXPECT_EQ(Image.pixelColor(P), Face) << C.Progress << " at " << P.x() << "," << P.y();
    EXPECT_EQ(Image.pixelColor(0, 0).alpha(), 0) << "outside the circle stays clear";
  }
}

TEST(PieGaugeTest, ProgressIsKeptFrom0To100) {
  PieGauge Gauge;
  Gauge.SetProgress(150);
  EXPECT_EQ(Gauge.Progress(), 100);
  Gauge.SetProgress(-5);
  EXPECT_EQ(Gauge.Progress(), 0);
  Gauge.setProperty("progress", 42);
  EXPECT_EQ(Gauge.Progress(), 42);
}

TEST(EnvelopePictureTest, DrawsACurveOnAClearBackground) {
  EnvelopePicture Picture;
  EXPECT_EQ(Picture.size(), QSize(345, 129));
  EXPECT_FALSE(Picture.autoFillBackground());
  const QImage Image = Rendered(Picture);
  int Clear = 0, Curve = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      const QColor Pixel = Image.pixelColor(X, Y);
      Clear += Pixel.alpha() == 0;
      Curve += Pixel == QColor(0, 0, 160);
    }
  EXPECT_GT(Clear, Image.width() * Image.height() / 2);
  EXPECT_GT(Curve, 300);
}

TEST(HourglassCursorTest, ShowsTheBusyCursorWhileItLives) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  {
    HourglassCursor Busy;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      HourglassCursor Starting(Qt::BusyCursor);
      EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
