// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small x/y plot drawn with QPainter: the spectrum and the results windows use it.
//
// Axes: linear or logarithmic, each with a home range (setAxis); ticks at 1-2-5 steps
// (log: decades, 2 and 5 labelled when there is room, other digits as minor grid lines),
// grid lines and an axis title. setTickLabelsVisible(Axis, false) hides an axis's numbers
// AND draws its grid at even distances instead of at values, so nothing on the plot tells
// where a value lies ("Hide" mode). The widget shows no numbers of its own anywhere else: no
// tooltips, no readout. Labels of markers and series names are the caller's text.
//
// Data: line series (many thousands of points, x ascending; drawn as one span from the
// lowest to the highest value per pixel column when dense), scatter series (one colour
// each, points double-clickable) and bar series (a histogram: bin edges and counts,
// optionally one colour per bar). Series with
// a name get a legend entry; addLegendEntry adds one for anything else (e.g. marked bars).
// Points a log axis cannot show (<= 0) and non-finite values are skipped.
//
// Annotations: vertical lines with a label (Faint: dashed, for mains hum and harmonics;
// Strong: solid, for peaks), point markers with an id and a label (peak dots), a horizontal
// line with a label (a median) and a horizontal band (e.g. the quartiles). Bands lie under the
// data, lines and markers over it.
//
// Mouse: the wheel zooms the X axis around the pointer; a drag with the left button zooms
// into the dragged X range; a drag with the middle button or Shift + left button pans X;
// a double click on a point marker emits markerActivated, on a scatter point
// pointActivated, elsewhere in the plot it resets the zoom. Keys, with the focus on the
// plot (its frame is then drawn in the highlight colour): + and - zoom around the middle,
// Left and Right pan, Home resets. The X view always stays inside the X home range and no
// narrower than PlotAxis::MinZoomFraction of it; the Y axis keeps its home range. While the pointer is over the plot area, pointerMoved reports the data
// coordinates under it; pointerLeft when it leaves.
//
// Painting: on screen, what lies under the data (background, grid, axes) and over it
// (annotations, legend) is kept between paints, so new points of a series (setSeriesPoints,
// e.g. a live spectrum) redraw only the data; any other change draws everything anew.
//
// Colours come from the palette (Base behind the plot, Text for axes, labels and grid) so
// the plot reads in light and dark themes; series without a colour of their own get one of
// a fixed set of distinct colours, lightened on a dark palette.
//
// A spectrum, for example:
//   Plot->setAxis(TPlotWidget::Axis::X, PlotScale::Log, 10, 500, tr("Frequency (Hz)"));
//   Plot->setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, -120, 0, tr("Level (dBFS)"));
//   const int Line = Plot->addLineSeries(tr("Spectrum"), Points);  // later setSeriesPoints(Line, ...)
//   Plot->addVerticalLine(50, tr("50 Hz mains"), TPlotWidget::MarkerStyle::Faint);
//   Plot->addPointMarker(0, {PeakHz, PeakDb}, tr("Peak 1"));        // double click: markerActivated(0)
//   connect(Plot, &TPlotWidget::pointerMoved, ...);

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "widgets/PlotAxis.h"
#include "widgets/TextAlternative.h"

// For a screen reader the plot names its axes and describes its view, series and marks,
// without the numbers of an axis whose tick labels are hidden.
class TPlotWidget final : public QWidget, public TextAlternative {
  Q_OBJECT

 public:
  enum class Axis { X, Y };
  // Faint: a thin dashed line in the text colour (mains and harmonics); Strong: a solid
  // line in the accent colour (peaks).
  enum class MarkerStyle { Faint, Strong };

  explicit TPlotWidget(QWidget* Parent = nullptr);

  // --- axes ---
  // Sets an axis's scale, home range and title, and shows the whole home range (see
  // PlotAxis::setRange for how a range that does not fit the scale is mended).
  void setAxis(Axis Which, PlotScale Scale, double Min, double Max, const QString& Title);
  QString axisTitle(Axis Which) const { return Looks[static_cast<int>(Which)].Title; }
  // Shows or hides the numbers at an axis's ticks (shown by default); see above.
  void setTickLabelsVisible(Axis Which, bool Visible);
  // Formats an axis's tick labels (default: the value with the digits the tick needs, in
  // the widget's locale() without group separators). Pass {} for the default again.
  void setTickFormatter(Axis Which, std::function<QString(double Value, int Decimals)> Formatter);
  // Ticks at whole numbers only on a linear axis (counts); see PlotAxis::setWholeNumbers.
  void setWholeNumberTicks(Axis Which, bool Whole);
  // The axis's current view (and home range).
  const PlotAxis& axis(Axis Which) const { return Which == Axis::X ? XAxis : YAxis; }
  // Shows Min..Max on the X axis within the zoom bounds.
  void zoomX(double Min, double Max);

  // --- data ---
  // Each returns the series number (0, 1, ... in the order added, until clearSeries) for
  // setSeriesPoints, seriesColor and pointActivated. An invalid colour picks one.
  int addLineSeries(const QString& Name, const QList<QPointF>& Points, const QColor& Color = {});
  int addScatterSeries(const QString& Name, const QList<QPointF>& Points, const QColor& Color = {});
  // Bars from Edges[i] to Edges[i + 1] with the height Counts[i] (Edges has one more
  // element than Counts; extra values are ignored). BarColors[i], when given and valid,
  // colours bar i instead of the series colour. Bars stand on y = 0 when it is in view,
  // else on the bottom edge.
  int addBarSeries(const QString& Name, const QList<double>& Edges, const QList<double>& Counts,
                   const QList<QColor>& BarColors = {}, const QColor& Color = {});
  // Replaces the points of a line or scatter series (e.g. a live spectrum).
  void setSeriesPoints(int Series, const QList<QPointF>& Points);
  // Draws Series over all others (-1: each over those added before it); its number,
  // colour and place in the legend stay. clearSeries ends it.
  void setTopSeries(int Series);
  int topSeries() const { return TopSeries; }
  // A legend entry that belongs to no series, shown as a colour square.
  void addLegendEntry(const QString& Name, const QColor& Color);
  void setLegendVisible(bool Visible);
  // Removes all series and legend entries.
  void clearSeries();
  // The colour a series is drawn in, and its name (invalid and empty for no series).
  QColor seriesColor(int Series) const;
  QString seriesName(int Series) const;
  bool legendVisible() const { return LegendVisible; }

  // --- annotations ---
  // Color, when valid, takes the place of the style's colour (a Faint line keeps it
  // translucent and dashed). The label runs up along the line from near the top, or from
  // near the bottom when LabelBelow (clear of the labels at the top).
  void addVerticalLine(double X, const QString& Label, MarkerStyle Style = MarkerStyle::Strong,
                       const QColor& Color = {}, bool LabelBelow = false);
  // The vertical lines added since the last clearAnnotations, in that order.
  struct Marked {
    double X;
    QString Label;
    MarkerStyle Style;
  };
  std::vector<Marked> verticalLines() const;
  // A dot at At in the accent colour (or Color), the label above it; a double click on it
  // emits markerActivated(Id). Ids are the caller's; they need not be unique.
  void addPointMarker(int Id, QPointF At, const QString& Label = {}, const QColor& Color = {});
  // A line across the plot at Y, its label above it at the right (accent colour by default).
  void addHorizontalLine(double Y, const QString& Label, const QColor& Color = {});
  // A translucent band from Y1 to Y2 under the data, its label above it at the left.
  void addHorizontalBand(double Y1, double Y2, const QString& Label = {}, const QColor& Color = {});
  // The bands added since the last clearAnnotations, lower edge first.
  struct Band {
    double Low, High;
    QString Label;
  };
  std::vector<Band> horizontalBands() const;
  // Removes all vertical and horizontal lines, bands and point markers.
  void clearAnnotations();

  // --- pictures ---
  // The plot as it would look at Size (no drag rectangle), on the palette's colours; with
  // Scale pixels per point (an image of Size * Scale pixels, for print).
  QImage renderImage(QSize Size, qreal Scale = 1) const;

  // --- geometry (widget coordinates) ---
  // The rectangle inside the axes where data are drawn.
  QRectF plotArea() const { return layoutFor(QRectF(rect())).Plot; }
  // Widget position of a data point, and the data point at a widget position.
  QPointF toWidget(QPointF Data) const;
  QPointF toData(QPointF Position) const;

  QSize sizeHint() const override { return {560, 360}; }
  QSize minimumSizeHint() const override { return {240, 160}; }

  // "Level (dBFS) against Frequency (Hz)".
  QString pictureName() const override;
  // "Frequency (Hz) from 10 to 500. Level (dBFS) from -120 to 0. Spectrum. Peak 1 at 50,
  // -20. 50 Hz mains at 50."
  QString pictureDescription() const override;

 public slots:
  // Shows the home range of the X axis again.
  void resetZoom();

 signals:
  // The data coordinates under the pointer while it moves over the plot area.
  void pointerMoved(double X, double Y);
  // The pointer left the plot area (or the widget).
  void pointerLeft();
  // A point marker was double-clicked: the Id given to addPointMarker.
  void markerActivated(int Id);
  // A scatter point was double-clicked: its series number and its index in the points.
  void pointActivated(int Series, int Index);
  // The X view changed by the mouse, a key, zoomX or resetZoom.
  void xViewChanged(double Min, double Max);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  enum class SeriesKind { Line, Scatter, Bars };
  struct Series {
    SeriesKind Kind;
    QString Name;
    QColor Color;
    QList<QPointF> Points;
    QList<double> Edges, Counts;
    QList<QColor> BarColors;
  };
  struct VerticalLine {
    double X;
    QString Label;
    MarkerStyle Style;
    QColor Color;
    bool LabelBelow;
  };
  struct PointMarker {
    int Id;
    QPointF At;
    QString Label;
    QColor Color;
  };
  struct HorizontalLine {
    double Y;
    QString Label;
    QColor Color;
  };
  struct HorizontalBand {
    double Y1, Y2;
    QString Label;
    QColor Color;
  };
  struct AxisLook {
    QString Title;
    bool LabelsVisible = true;
    std::function<QString(double, int)> Formatter;
  };
  struct TickMark {
    double Pixel;  // along the axis
    bool Major;
    QString Label;  // empty when the labels are hidden
  };
  struct Layout {
    QRectF Plot;
    std::vector<TickMark> XTicks, YTicks;
  };

  Layout layoutFor(const QRectF& Area) const;
  std::vector<TickMark> tickMarks(Axis Which, double Length) const;
  QPointF mapTo(const QRectF& Plot, QPointF Data) const;
  // A value of an axis as its tick labels would show it; "" when they are hidden.
  QString spokenValue(Axis Which, double Value) const;
  // Under the data: background, bands, grid, axes and the frame (in the highlight colour
  // when Focused); the data (the series); over them: annotations and legend.
  void paintUnder(QPainter& Painter, const QRectF& Area, const Layout& L, bool Focused) const;
  void paintData(QPainter& Painter, const QRectF& Plot) const;
  void paintOver(QPainter& Painter, const QRectF& Plot) const;
  // Something other than the points of a series changed: the layers are drawn anew.
  void layersChanged();
  void paintAxes(QPainter& Painter, const QRectF& Area, const Layout& L, bool Focused) const;
  void paintBands(QPainter& Painter, const QRectF& Plot) const;
  void paintSeries(QPainter& Painter, const QRectF& Plot) const;
  void paintLine(QPainter& Painter, const QRectF& Plot, const Series& S) const;
  void paintAnnotations(QPainter& Painter, const QRectF& Plot) const;
  void paintLegend(QPainter& Painter, const QRectF& Plot) const;
  int addSeries(Series S);
  QColor defaultColor(int Index) const;
  QColor accentColor() const;
  bool isDarkPalette() const;
  // Repaints and emits xViewChanged when the X view is no longer OldMin..OldMax.
  void afterXViewChange(double OldMin, double OldMax);

  PlotAxis XAxis, YAxis;
  std::array<AxisLook, 2> Looks;
  std::vector<Series> AllSeries;
  int TopSeries = -1;
  std::vector<std::pair<QString, QColor>> ExtraLegend;
  bool LegendVisible = true;
  std::vector<VerticalLine> VerticalLines;
  std::vector<PointMarker> PointMarkers;
  std::vector<HorizontalLine> HorizontalLines;
  std::vector<HorizontalBand> HorizontalBands;

  enum class DragMode { None, Zoom, Pan };
  DragMode Drag = DragMode::None;
  double DragStartX = 0, DragCurrentX = 0;
  bool PointerInside = false;

  // What paintEvent keeps of the picture (see there).
  struct PaintedLayers {
    QPixmap Under, Over;
    bool Valid = false;
    QSize Size;
    qreal Ratio = 0;
    bool Focused = false;
  };
  PaintedLayers Layers;
};
