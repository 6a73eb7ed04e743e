// SPDX-License-Identifier: GPL-3.0-or-later
// The plot widget offscreen: wheel, key and drag zoom, double clicks on markers and points, the
// pointer signals, the pictures it writes and shows, and the hidden tick labels.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <filesystem>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testkit/TestHome.h"
#include "widgets/ExportPicture.h"
#include "widgets/PlotWidget.h"

namespace {

// The plot as it looks at its own size, written as a PNG file.
bool SavePlotPng(const TPlotWidget& Plot, const std::string& Path) {
  return SavePngFile(Plot.renderImage(Plot.size()), Path);
}

void SendMouse(QWidget& Widget, QEvent::Type Type, QPointF At, Qt::MouseButton Button,
               Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
  QMouseEvent Event(Type, At, Widget.mapToGlobal(At), Button, Held, Modifiers);
  QApplication::sendEvent(&Widget, &Event);
}

void SendWheel(QWidget& Widget, QPointF At, int Angle) {
  QWheelEvent Event(At, Widget.mapToGlobal(At), QPoint(), QPoint(0, Angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&Widget, &Event);
}

void Drag(QWidget& Widget, QPointF From, QPointF To, Qt::MouseButton Button = Qt::LeftButton,
          Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  SendMouse(Widget, QEvent::MouseButtonPress, From, Button, Modifiers);
  SendMouse(Widget, QEvent::MouseMove, (From + To) / 2, Button, Modifiers);
  SendMouse(Widget, QEvent::MouseMove, To, Button, Modifiers);
  SendMouse(Widget, QEvent::MouseButtonRelease, To, Button, Modifiers);
}

// The width of the X view in the units of its scale (decades on a log axis).
double LogWidth(const PlotAxis& A) { return std::log10(A.viewMax() / A.viewMin()); }

// A spectrum-like plot: log frequency 10..500 Hz over a dB scale.
class PlotWidgetTest : public testing::Test {
 protected:
  PlotWidgetTest() {
    Plot.resize(640, 400);
    Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Log, 10, 500, QStringLiteral("Frequency (Hz)"));
    Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, -100, 0, QStringLiteral("Level (dB)"));
  }
  const PlotAxis& X() const { return Plot.axis(TPlotWidget::Axis::X); }
  TPlotWidget Plot;
};

TEST_F(PlotWidgetTest, WheelZoomsXAroundThePointerWithinBounds) {
  QSignalSpy Changed(&Plot, &TPlotWidget::xViewChanged);
  const QPointF At = Plot.toWidget({50, -50});
  SendWheel(Plot, At, 120);
  EXPECT_NEAR(LogWidth(X()), std::log10(50.0) * 0.8, 1e-9);
  EXPECT_NEAR(Plot.toData(At).x(), 50, 1e-9) << "the frequency under the pointer stays put";
  EXPECT_EQ(Plot.axis(TPlotWidget::Axis::Y).viewMin(), -100) << "Y keeps its range";
  EXPECT_EQ(Changed.count(), 1);

  for (int Notch = 0; Notch < 10; ++Notch) SendWheel(Plot, At, -120);
  EXPECT_FALSE(X().isZoomed()) << "zooming out stops at the home range";
  EXPECT_EQ(X().viewMin(), 10);
  EXPECT_EQ(X().viewMax(), 500);

  for (int Notch = 0; Notch < 200; ++Notch) SendWheel(Plot, Plot.toWidget({12, -50}), 120);
  EXPECT_NEAR(LogWidth(X()), std::log10(50.0) * PlotAxis::MinZoomFraction, 1e-12) << "the narrowest view";
  EXPECT_GE(X().viewMin(), 10);
  EXPECT_NEAR(X().viewMin(), 12, 0.01);

  // Far off the plot area the wheel zooms around the nearest end of the axis.
  Plot.resetZoom();
  SendWheel(Plot, QPointF(Plot.width() - 1, Plot.plotArea().center().y()), 120);
  EXPECT_EQ(X().viewMax(), 500);
  EXPECT_LT(X().viewMin(), 500 * 0.9);
  EXPECT_GT(X().viewMin(), 10);
}

TEST_F(PlotWidgetTest, KeysZoomPanAndReset) {
  const auto Press = [this](int Key) {
    QKeyEvent Event(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(&Plot, &Event);
  };
  const auto LogMiddle = [this] { return std::log10(X().viewMin() * X().viewMax()) / 2; };
  const double HomeMiddle = LogMiddle();
  Press(Qt::Key_Plus);
  EXPECT_NEAR(LogWidth(X()), std::log10(50.0) * 0.8, 1e-9);
  EXPECT_NEAR(LogMiddle(), HomeMiddle, 1e-9) << "zooms around the middle";
  Press(Qt::Key_Right);
  EXPECT_NEAR(LogMiddle(), HomeMiddle + LogWidth(X()) * 0.1, 1e-9);
  for (int Times = 0; Times < 20; ++Times) Press(Qt::Key_Left);
  EXPECT_EQ(X().viewMin(), 10) << "panning stops at the start";
  Press(Qt::Key_Home);
  EXPECT_FALSE(X().isZoomed());
  Press(Qt::Key_Minus);
  EXPECT_FALSE(X().isZoomed()) << "no zooming out beyond home";
}

TEST_F(PlotWidgetTest, DragZoomsIntoTheDraggedRange) {
  const QRectF Area = Plot.plotArea();
  const double Y = Area.center().y();
  struct Case {
    double FromUnit, ToUnit;
    bool Zooms;
  };
  for (const Case& C : {Case{0.2, 0.6, true}, Case{0.7, 0.25, true}, Case{0.5, 0.5 + 3 / Area.width(), false}}) {
    Plot.resetZoom();
    const QPointF From(Area.left() + C.FromUnit * Area.width(), Y), To(Area.left() + C.ToUnit * Area.width(), Y);
    const double Low = std::min(Plot.toData(From).x(), Plot.toData(To).x());
    const double High = std::max(Plot.toData(From).x(), Plot.toData(To).x());
    Drag(Plot, From, To);
    if (C.Zooms) {
      EXPECT_NEAR(X().viewMin(), Low, Low * 1e-9) << C.FromUnit << " to " << C.ToUnit;
      EXPECT_NEAR(X().viewMax(), High, High * 1e-9) << C.FromUnit << " to " << C.ToUnit;
    } else {
      EXPECT_FALSE(X().isZoomed()) << "a drag of a few pixels is a click";
    }
  }

  // A drag past the edge of the plot ends at the edge.
  Plot.resetZoom();
  Drag(Plot, QPointF(Area.left() + Area.width() / 2, Y), QPointF(Plot.width() + 50, Y));
  EXPECT_EQ(X().viewMax(), 500);
  EXPECT_NEAR(X().viewMin(), std::sqrt(10.0 * 500), 1e-6);

  // Shift + drag and the middle button pan: the width stays, the view moves, never past home.
  Plot.zoomX(50, 100);
  Drag(Plot, QPointF(Area.left() + Area.width() / 2, Y), QPointF(Area.left() + Area.width() / 4, Y), Qt::LeftButton,
       Qt::ShiftModifier);
  EXPECT_NEAR(LogWidth(X()), std::log10(2.0), 1e-9);
  EXPECT_GT(X().viewMin(), 50);
  for (int Times = 0; Times < 4; ++Times)
    Drag(Plot, QPointF(Area.left(), Y), QPointF(Area.right(), Y), Qt::MiddleButton);
  EXPECT_EQ(X().viewMin(), 10);
  EXPECT_NEAR(X().viewMax(), 20, 1e-9);
}

TEST_F(PlotWidgetTest, DoubleClickActivatesMarkersAndPointsOrResetsTheZoom) {
  Plot.addPointMarker(7, {50, -20}, QStringLiteral("peak"));
  Plot.addPointMarker(8, {200, -60});
  const int Matches = Plot.addScatterSeries(QStringLiteral("session 1"), {{30, -80}, {100, -40}, {300, -70}});
  QSignalSpy Markers(&Plot, &TPlotWidget::markerActivated);
  QSignalSpy Points(&Plot, &TPlotWidget::pointActivated);

  SendMouse(Plot, QEvent::MouseButtonDblClick, Plot.toWidget({50, -20}) + QPointF(3, -3), Qt::LeftButton);
  SendMouse(Plot, QEvent::MouseButtonDblClick, Plot.toWidget({200, -60}), Qt::LeftButton);
  SendMouse(Plot, QEvent::MouseButtonDblClick, Plot.toWidget({100, -40}) + QPointF(-2, 4), Qt::LeftButton);
  ASSERT_EQ(Markers.count(), 2);
  EXPECT_EQ(Markers[0][0].toInt(), 7);
  EXPECT_EQ(Markers[1][0].toInt(), 8);
  ASSERT_EQ(Points.count(), 1);
  EXPECT_EQ(Points[0][0].toInt(), Matches);
  EXPECT_EQ(Points[0][1].toInt(), 1);

  // A marker on top of a scatter point wins.
  Plot.addPointMarker(9, {300, -70});
  SendMouse(Plot, QEvent::MouseButtonDblClick, Plot.toWidget({300, -70}), Qt::LeftButton);
  ASSERT_EQ(Markers.count(), 3);
  EXPECT_EQ(Markers[2][0].toInt(), 9);

  // Empty plot area resets the zoom, the axes around it do not.
  Plot.zoomX(20, 400);
  SendMouse(Plot, QEvent::MouseButtonDblClick, QPointF(2, 2), Qt::LeftButton);
  EXPECT_TRUE(X().isZoomed());
  SendMouse(Plot, QEvent::MouseButtonDblClick, Plot.toWidget({20.5, -5}), Qt::LeftButton);
  EXPECT_FALSE(X().isZoomed());
  EXPECT_EQ(Markers.count(), 3);
  EXPECT_EQ(Points.count(), 1);
  Plot.clearAnnotations();
  SendMouse(Plot, QEvent::MouseButtonDblClick, Plot.toWidget({50, -20}), Qt::LeftButton);
  EXPECT_EQ(Markers.count(), 3) << "a removed marker is not hit";
}

TEST_F(PlotWidgetTest, ReportsTheDataUnderThePointer) {
  QSignalSpy Moved(&Plot, &TPlotWidget::pointerMoved);
  QSignalSpy Left(&Plot, &TPlotWidget::pointerLeft);
  SendMouse(Plot, QEvent::MouseMove, Plot.toWidget({100, -40}), Qt::NoButton);
  ASSERT_EQ(Moved.count(), 1);
  EXPECT_NEAR(Moved[0][0].toDouble(), 100, 1e-9);
  EXPECT_NEAR(Moved[0][1].toDouble(), -40, 1e-9);
  SendMouse(Plot, QEvent::MouseMove, QPointF(1, 1), Qt::NoButton);
  SendMouse(Plot, QEvent::MouseMove, QPointF(2, 1), Qt::NoButton);
  EXPECT_EQ(Moved.count(), 1);
  EXPECT_EQ(Left.count(), 1) << "leaving the plot area is reported once";
  SendMouse(Plot, QEvent::MouseMove, Plot.toWidget({20, -90}), Qt::NoButton);
  QEvent Leave(QEvent::Leave);
  QApplication::sendEvent(&Plot, &Leave);
  EXPECT_EQ(Moved.count(), 2);
  EXPECT_EQ(Left.count(), 2);
}

QColor Blend(const QImage& Image, QPointF At) { return Image.pixelColor(At.toPoint()); }

// How far apart two colours are: the sum of the differences of their parts.
int ColourDistance(const QColor& A, const QColor& B) {
  return std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue());
}

// The row in column X whose colour is nearest to Color.
int NearestRow(const QImage& Image, int X, const QColor& Color) {
  int Best = -1, BestDistance = 1 << 30;
  for (int Y = 0; Y < Image.height(); ++Y) {
    const int Distance = ColourDistance(Image.pixelColor(X, Y), Color);
    if (Distance < BestDistance) Best = Y, BestDistance = Distance;
  }
  return Best;
}

TEST(PlotWidgetPictureTest, SavePngDrawsSeriesWhereTheirDataAre) {
  TPlotWidget Plot;
  Plot.resize(600, 400);
  Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Linear, 0, 10, QStringLiteral("Time (min)"));
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, 0, 10, QStringLiteral("Count"));
  const QColor Bars(0, 128, 0), Marked(0, 0, 220), Line(200, 0, 200);
  Plot.addBarSeries(QStringLiteral("matches"), {1, 2, 3}, {5, 7}, {QColor(), Marked}, Bars);
  // A dense line at 2 with a single spike to 9 at x = 6: the spike must survive decimation.
  QList<QPointF> Points;
  for (int I = 0; I <= 100000; ++I) Points.append({I / 10000.0, I == 60000 ? 9.0 : 2.0});
  Plot.addLineSeries(QStringLiteral("level"), Points, Line);

  const std::string Path = TestHomeFolder() + "/plot.png";
  ASSERT_TRUE(SavePlotPng(Plot, Path));
  QImage Image(QString::fromStdString(Path));
  ASSERT_FALSE(Image.isNull());
  EXPECT_EQ(Image.size(), QSize(600, 400));
  const QColor Base = Plot.palette().color(QPalette::Base);

  EXPECT_EQ(Blend(Image, Plot.toWidget({1.5, 2.5})), Bars) << "first bar in the series colour";
  EXPECT_EQ(Blend(Image, Plot.toWidget({2.5, 2.5})), Marked) << "second bar in its own colour";
  EXPECT_EQ(Blend(Image, Plot.toWidget({1.5, 6.5})), Base) << "above the first bar";
  EXPECT_EQ(Blend(Image, Plot.toWidget({2.5, 7.5})), Base) << "above the second bar";
  EXPECT_EQ(Blend(Image, Plot.toWidget({4.5, 5.5})), Base) << "beside the bars";

  for (double X : {4.5, 8.0}) {
    const QPointF At = Plot.toWidget({X, 2});
    EXPECT_NEAR(NearestRow(Image, At.toPoint().x(), Line), At.y(), 1.5) << "line at x " << X;
  }
  const QPointF Spike = Plot.toWidget({6, 9});
  bool SpikeDrawn = false;
  for (int X = int(Spike.x()) - 1; X <= int(Spike.x()) + 1; ++X)
    SpikeDrawn |= std::abs(NearestRow(Image, X, Line) - Spike.y()) <= 1.5;
  EXPECT_TRUE(SpikeDrawn) << "a one-point spike among 100001 points is drawn";

  EXPECT_EQ(Plot.renderImage(QSize(300, 200)).size(), QSize(300, 200));
  EXPECT_FALSE(SavePlotPng(Plot, TestHomeFolder() + "/no/such/plot.png"));
  // A name that is not UTF-8 is written byte for byte.
  const std::string Odd = TestHomeFolder() + "/pl\xFF" "ot.png";
  ASSERT_TRUE(SavePlotPng(Plot, Odd));
  EXPECT_TRUE(std::filesystem::exists(Odd));
}

TEST(PlotWidgetPictureTest, HiddenTickLabelsTellNothingAboutTheRange) {
  // With the numbers hidden, two different ranges and zooms give the same picture: no
  // label, no grid line and no tick gives a value away.
  const auto Picture = [](double Min, double Max, bool Labels) {
    TPlotWidget Plot;
    Plot.resize(500, 320);
    Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Linear, 0, 60, QStringLiteral("Time (min)"));
    Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Log, Min, Max, QStringLiteral("Frequency (Hz)"));
    Plot.setTickLabelsVisible(TPlotWidget::Axis::Y, Labels);
    return Plot.renderImage(Plot.size());
  };
  const QImage Hidden = Picture(10, 500, false);
  EXPECT_EQ(Hidden, Picture(37, 41, false));
  EXPECT_EQ(Hidden, Picture(0.5, 20000, false));
  const QImage Shown = Picture(10, 500, true);
  EXPECT_NE(Shown, Picture(37, 41, true)) << "the shown labels do differ";
  EXPECT_NE(Shown, Hidden);
}

TEST_F(PlotWidgetTest, TickLabelsComeFromTheFormatter) {
  std::vector<std::pair<double, int>> Asked;
  Plot.setTickFormatter(TPlotWidget::Axis::X, [&Asked](double Value, int Decimals) {
    Asked.emplace_back(Value, Decimals);
    return QStringLiteral("f");
  });
  Plot.renderImage(Plot.size());
  const std::vector<std::pair<double, int>> Expected = {{10, 0}, {20, 0}, {50, 0}, {100, 0}, {200, 0}, {500, 0}};
  ASSERT_EQ(Asked.size(), Expected.size());
  for (size_t I = 0; I < Expected.size(); ++I) {
    EXPECT_NEAR(Asked[I].first, Expected[I].first, 1e-9);
    EXPECT_EQ(Asked[I].second, Expected[I].second);
  }
  Plot.setTickLabelsVisible(TPlotWidget::Axis::X, false);
  Asked.clear();
  Plot.renderImage(Plot.size());
  EXPECT_TRUE(Asked.empty()) << "hidden labels are never formatted";
}

TEST(PlotWidgetPictureTest, ReadsInADarkPalette) {
  TPlotWidget Plot;
  Plot.resize(300, 200);
  QPalette Dark;
  Dark.setColor(QPalette::Window, QColor(30, 30, 30));
  Dark.setColor(QPalette::Base, QColor(20, 20, 20));
  Dark.setColor(QPalette::Text, QColor(230, 230, 230));
  Plot.setPalette(Dark);
  Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Linear, 0, 10, {});
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, 0, 10, {});
  const int Series = Plot.addLineSeries({}, {{0, 5}, {10, 5}});
  EXPECT_GT(Plot.seriesColor(Series).lightness(), 128) << "default colours are lightened";
  const QImage Image = Plot.renderImage(Plot.size());
  EXPECT_EQ(Image.pixelColor(Plot.toWidget({3, 7}).toPoint()), QColor(20, 20, 20));
  EXPECT_EQ(Image.pixelColor(1, 1), QColor(30, 30, 30));
}

// The largest difference of a colour channel between two pictures of the same size.
int LargestDifference(const QImage& A, const QImage& B) {
  const QImage First = A.convertToFormat(QImage::Format_RGB32), Second = B.convertToFormat(QImage::Format_RGB32);
  int Largest = 0;
  for (int Y = 0; Y < First.height(); ++Y)
    for (int X = 0; X < First.width(); ++X) {
      const QRgb P = First.pixel(X, Y), Q = Second.pixel(X, Y);
      Largest = std::max({Largest, std::abs(qRed(P) - qRed(Q)), std::abs(qGreen(P) - qGreen(Q)),
                          std::abs(qBlue(P) - qBlue(Q))});
    }
  return Largest;
}

TEST(PlotWidgetPictureTest, ALegendWiderThanThePlotStaysInsideIt) {
  TPlotWidget Plot;
  Plot.resize(320, 240);
  Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Linear, 0, 10, QStringLiteral("x"));
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, 0, 100, QStringLiteral("y"));
  Plot.addLineSeries(QStringLiteral("night.txt"), {{0, 50}, {10, 50}});
  Plot.addLegendEntry(QStringLiteral("Interquartile range of the 4 match(es) in the median's octave: 38.44 Hz to "
                                     "38.56 Hz"),
                      QColor(200, 0, 0));
  const QImage With = Plot.renderImage(Plot.size());
  Plot.setLegendVisible(false);
  const QImage Without = Plot.renderImage(Plot.size());
  // Left of the plot's left edge (the level axis and its numbers) nothing changes.
  const int PlotLeft = static_cast<int>(Plot.toWidget({0, 0}).x()) - 1;
  ASSERT_GT(PlotLeft, 10);
  int Changed = 0;
  for (int Y = 0; Y < With.height(); ++Y)
    for (int X = 0; X < PlotLeft; ++X) Changed += With.pixel(X, Y) != Without.pixel(X, Y);
  EXPECT_EQ(Changed, 0);
  // The text is there, wrapped: the legend spans more than one line per entry.
  int First = -1, Last = -1;
  for (int Y = 0; Y < With.height(); ++Y)
    for (int X = PlotLeft; X < With.width(); ++X)
      if (With.pixel(X, Y) != Without.pixel(X, Y)) {
        if (First < 0) First = Y;
        Last = Y;
      }
  EXPECT_GT(Last - First, 3 * QFontMetrics(Plot.font()).height());
}

TEST(PlotWidgetPictureTest, TheTopSeriesIsDrawnOverTheOthers) {
  TPlotWidget Plot;
  Plot.resize(400, 300);
  Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Linear, 0, 10, QStringLiteral("x"));
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, 0, 10, QStringLiteral("y"));
  const std::vector<QColor> Colours = {QColor(200, 0, 0), QColor(0, 150, 0), QColor(0, 0, 200)};
  for (const QColor& Colour : Colours) Plot.addLineSeries(Colour.name(), {{0, 5}, {10, 5}}, Colour);
  // Which series' colour is seen where the three lie on one another.
  const QPoint On = Plot.toWidget({5, 5}).toPoint();
  const auto Seen = [&] {
    const QImage Image = Plot.renderImage(Plot.size());
    size_t Best = Colours.size();
    int BestDistance = 1 << 30;
    for (int Y = On.y() - 2; Y <= On.y() + 2; ++Y)
      for (size_t I = 0; I < Colours.size(); ++I) {
        const int Distance = ColourDistance(Image.pixelColor(On.x(), Y), Colours[I]);
        if (Distance < BestDistance) Best = I, BestDistance = Distance;
      }
    return Best;
  };
  EXPECT_EQ(Seen(), 2u) << "the last added by default";
  for (const int Top : {0, 1, 2}) {
    Plot.setTopSeries(Top);
    EXPECT_EQ(Seen(), static_cast<size_t>(Top));
    EXPECT_EQ(Plot.seriesColor(Top), Colours[static_cast<size_t>(Top)]) << "its colour stays";
  }
  Plot.setTopSeries(-1);
  EXPECT_EQ(Seen(), 2u);
}

// The widget keeps what lies under and over its data between paints: after every kind of
// change, what it shows on screen must still be the picture it exports.
TEST(PlotWidgetPictureTest, TheScreenShowsEveryChangeAsTheExportDoes) {
  TPlotWidget Plot;
  Plot.resize(500, 300);
  Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Log, 10, 500, QStringLiteral("Frequency (Hz)"));
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, -100, 0, QStringLiteral("Level (dB)"));
  const auto Curve = [](double Level) {
    QList<QPointF> Points;
    for (int I = 0; I <= 20000; ++I) Points.append({10 + I * 0.0245, Level + 20 * std::sin(I * 0.01)});
    return Points;
  };
  const int Line = Plot.addLineSeries(QStringLiteral("Spectrum"), Curve(-60));
  QPalette Dark;
  Dark.setColor(QPalette::Window, QColor(30, 30, 30));
  Dark.setColor(QPalette::Base, QColor(20, 20, 20));
  Dark.setColor(QPalette::Text, QColor(230, 230, 230));
  const std::vector<std::pair<const char*, std::function<void()>>> Changes = {
      {"first paint", [] {}},
      {"new points", [&] { Plot.setSeriesPoints(Line, Curve(-40)); }},
      {"a mains line", [&] { Plot.addVerticalLine(50, QStringLiteral("50 Hz"), TPlotWidget::MarkerStyle::Faint); }},
      {"a peak marker", [&] { Plot.addPointMarker(0, {50, -20}, QStringLiteral("50.00 Hz")); }},
      {"another level axis", [&] { Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, -80, 20, QStringLiteral("dB")); }},
      {"a zoom", [&] { Plot.zoomX(30, 120); }},
      {"hidden labels", [&] { Plot.setTickLabelsVisible(TPlotWidget::Axis::X, false); }},
      {"the legend off", [&] { Plot.setLegendVisible(false); }},
      {"a band", [&] { Plot.addHorizontalBand(-50, -30, QStringLiteral("quartiles")); }},
      {"no annotations", [&] { Plot.clearAnnotations(); }},
      {"a dark palette", [&] { Plot.setPalette(Dark); }},
      {"another size", [&] { Plot.resize(420, 260); }},
      {"no series", [&] { Plot.clearSeries(); }},
      {"two series, the first on top", [&] {
         Plot.addLineSeries(QStringLiteral("Night"), Curve(-50));
         Plot.addLineSeries(QStringLiteral("Day"), Curve(-45));
         Plot.setTopSeries(0);
       }},
  };
  for (const auto& [Name, Change] : Changes) {
    Change();
    const QImage Shown = Plot.grab().toImage();
    ASSERT_EQ(Shown.size(), Plot.size()) << Name;
    EXPECT_LE(LargestDifference(Shown, Plot.renderImage(Plot.size())), 2) << "after " << Name;
  }
}

// What a screen reader says of the plot: the axes, the view, the series and the marks;
// with an axis's numbers hidden, none of its values.
TEST_F(PlotWidgetTest, TheTextAlternativeNamesTheAxesAndTellsTheMarksUnlessTheirNumbersAreHidden) {
  Plot.addLineSeries(QStringLiteral("Spectrum"), {{20, -60}, {50, -20}});
  Plot.addPointMarker(0, {50, -20}, QStringLiteral("Peak 1"));
  Plot.addVerticalLine(100, QStringLiteral("100 Hz mains"), TPlotWidget::MarkerStyle::Faint);
  Plot.addHorizontalLine(-40, QStringLiteral("Median"));
  const QAccessibleInterface* Reader = QAccessible::queryAccessibleInterface(&Plot);
  ASSERT_NE(Reader, nullptr);
  EXPECT_EQ(Reader->role(), QAccessible::Graphic);
  EXPECT_EQ(Reader->text(QAccessible::Name), "Level (dB) against Frequency (Hz)");
  EXPECT_EQ(Reader->text(QAccessible::Description),
            "Frequency (Hz) from 10 to 500. Level (dB) from -100 to 0. Spectrum. Peak 1 at 50, -20. "
            "100 Hz mains at 100. Median at -40.");
  Plot.zoomX(20, 200);
  EXPECT_TRUE(Reader->text(QAccessible::Description).startsWith("Frequency (Hz) from 20 to 200."))
      << "it follows the view";

  Plot.setTickLabelsVisible(TPlotWidget::Axis::X, false);
  EXPECT_EQ(Reader->text(QAccessible::Description),
            "Level (dB) from -100 to 0. Spectrum. Peak 1 at -20. 100 Hz mains. Median at -40.");
  Plot.setAccessibleName(QStringLiteral("Matches by ear"));
  EXPECT_EQ(Reader->text(QAccessible::Name), "Matches by ear");
}

}  // namespace
