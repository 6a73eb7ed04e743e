// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/PlotWidget.h"

#include <QLocale>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double TickLength = 4;
constexpr double Gap = 4;
// A drag shorter than this is a click, not a zoom.
constexpr double MinDragPx = 5;
// How far from a point marker or a scatter point a double click still hits it.
constexpr double HitRadiusPx = 7;
constexpr double ScatterRadius = 3.5;
constexpr double MarkerRadius = 4.5;

QColor WithAlpha(QColor Color, int Alpha) {
  Color.setAlpha(Alpha);
  return Color;
}

// Draws Text from its baseline origin on a faint box of the background colour, so a label
// stays readable over grid lines, data and other markers.
// Text in lines of at most Width, broken at spaces (a word wider than Width stands alone).
QStringList WrappedLines(const QString& Text, const QFontMetricsF& Metrics, double Width) {
  QStringList Lines;
  QString Line;
  for (const QString& Word : Text.split(u' ')) {
    const QString Longer = Line.isEmpty() ? Word : Line + u' ' + Word;
    if (!Line.isEmpty() && Metrics.horizontalAdvance(Longer) > Width) {
      Lines << Line;
      Line = Word;
    } else {
      Line = Longer;
    }
  }
  Lines << Line;
  return Lines;
}

void DrawLabel(QPainter& Painter, QPointF Origin, const QString& Text, const QColor& Color, const QColor& Background) {
  const QFontMetricsF Metrics(Painter.font());
  const QRectF Box(Origin.x() - 2, Origin.y() - Metrics.ascent() - 1, Metrics.horizontalAdvance(Text) + 4,
                   Metrics.height() + 2);
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(WithAlpha(Background, 190));
  Painter.drawRoundedRect(Box, 2, 2);
  Painter.setBrush(Qt::NoBrush);
  Painter.setPen(Color);
  Painter.drawText(Origin, Text);
}

QString DefaultTickLabel(QLocale Locale, double Value, int Decimals) {
  Locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return Locale.toString(Value, 'f', Decimals);
}

}  // namespace

TPlotWidget::TPlotWidget(QWidget* Parent) : QWidget(Parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  XAxis.setRange(PlotScale::Linear, 0, 1);
  YAxis.setRange(PlotScale::Linear, 0, 1);
}

// --- axes ---

void TPlotWidget::setAxis(Axis Which, PlotScale Scale, double Min, double Max, const QString& Title) {
  (Which == Axis::X ? XAxis : YAxis).setRange(Scale, Min, Max);
  Looks[static_cast<int>(Which)].Title = Title;
  layersChanged();
}

void TPlotWidget::setTickLabelsVisible(Axis Which, bool Visible) {
  Looks[static_cast<int>(Which)].LabelsVisible = Visible;
  layersChanged();
}

void TPlotWidget::setWholeNumberTicks(Axis Which, bool Whole) {
  (Which == Axis::X ? XAxis : YAxis).setWholeNumbers(Whole);
  layersChanged();
}

void TPlotWidget::setTickFormatter(Axis Which, std::function<QString(double, int)> Formatter) {
  Looks[static_cast<int>(Which)].Formatter = std::move(Formatter);
  layersChanged();
}

void TPlotWidget::zoomX(double Min, double Max) {
  const double OldMin = XAxis.viewMin(), OldMax = XAxis.viewMax();
  XAxis.setView(Min, Max);
  afterXViewChange(OldMin, OldMax);
}

void TPlotWidget::resetZoom() {
  const double OldMin = XAxis.viewMin(), OldMax = XAxis.viewMax();
  XAxis.resetView();
  afterXViewChange(OldMin, OldMax);
}

void TPlotWidget::afterXViewChange(double OldMin, double OldMax) {
  if (XAxis.viewMin() == OldMin && XAxis.viewMax() == OldMax) return;
  layersChanged();
  emit xViewChanged(XAxis.viewMin(), XAxis.viewMax());
}

// --- data ---

int TPlotWidget::addSeries(Series S) {
  AllSeries.push_back(std::move(S));
  layersChanged();
  return static_cast<int>(AllSeries.size()) - 1;
}

int TPlotWidget::addLineSeries(const QString& Name, const QList<QPointF>& Points, const QColor& Color) {
  return addSeries({SeriesKind::Line, Name, Color, Points, {}, {}, {}});
}

int TPlotWidget::addScatterSeries(const QString& Name, const QList<QPointF>& Points, const QColor& Color) {
  return addSeries({SeriesKind::Scatter, Name, Color, Points, {}, {}, {}});
}

int TPlotWidget::addBarSeries(const QString& Name, const QList<double>& Edges, const QList<double>& Counts,
                              const QList<QColor>& BarColors, const QColor& Color) {
  return addSeries({SeriesKind::Bars, Name, Color, {}, Edges, Counts, BarColors});
}

void TPlotWidget::setSeriesPoints(int Index, const QList<QPointF>& Points) {
  if (Index < 0 || Index >= static_cast<int>(AllSeries.size())) return;
  AllSeries[Index].Points = Points;
  // Only the data change: the rest is kept in the layers (see paintEvent).
  update(plotArea().toAlignedRect());
}

void TPlotWidget::setTopSeries(int Index) {
  TopSeries = Index >= 0 && Index < static_cast<int>(AllSeries.size()) ? Index : -1;
  update();
}

void TPlotWidget::addLegendEntry(const QString& Name, const QColor& Color) {
  ExtraLegend.emplace_back(Name, Color);
  layersChanged();
}

void TPlotWidget::setLegendVisible(bool Visible) {
  LegendVisible = Visible;
  layersChanged();
}

void TPlotWidget::clearSeries() {
  AllSeries.clear();
  TopSeries = -1;
  ExtraLegend.clear();
  layersChanged();
}

bool TPlotWidget::isDarkPalette() const { return palette().color(QPalette::Base).lightness() < 128; }

QColor TPlotWidget::defaultColor(int Index) const {
  static const QColor Colors[] = {{31, 119, 180}, {255, 127, 14}, {44, 160, 44},  {214, 39, 40}, {148, 103, 189},
                                  {140, 86, 75},  {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {23, 190, 207}};
  const QColor Color = Colors[Index % std::size(Colors)];
  return isDarkPalette() ? Color.lighter(135) : Color;
}

QColor TPlotWidget::accentColor() const { return isDarkPalette() ? QColor(255, 110, 90) : QColor(200, 30, 30); }

QString TPlotWidget::seriesName(int Index) const {
  return Index >= 0 && Index < static_cast<int>(AllSeries.size()) ? AllSeries[Index].Name : QString();
}

QColor TPlotWidget::seriesColor(int Index) const {
  if (Index < 0 || Index >= static_cast<int>(AllSeries.size())) return {};
  const QColor& Own = AllSeries[Index].Color;
  return Own.isValid() ? Own : defaultColor(Index);
}

// --- annotations ---

void TPlotWidget::addVerticalLine(double X, const QString& Label, MarkerStyle Style, const QColor& Color,
                                  bool LabelBelow) {
  VerticalLines.push_back({X, Label, Style, Color, LabelBelow});
  layersChanged();
}

std::vector<TPlotWidget::Marked> TPlotWidget::verticalLines() const {
  std::vector<Marked> Lines;
  for (const VerticalLine& Line : VerticalLines) Lines.push_back({Line.X, Line.Label, Line.Style});
  return Lines;
}

void TPlotWidget::addPointMarker(int Id, QPointF At, const QString& Label, const QColor& Color) {
  PointMarkers.push_back({Id, At, Label, Color});
  layersChanged();
}

void TPlotWidget::addHorizontalLine(double Y, const QString& Label, const QColor& Color) {
  HorizontalLines.push_back({Y, Label, Color});
  layersChanged();
}

void TPlotWidget::addHorizontalBand(double Y1, double Y2, const QString& Label, const QColor& Color) {
  HorizontalBands.push_back({std::min(Y1, Y2), std::max(Y1, Y2), Label, Color});
  layersChanged();
}

std::vector<TPlotWidget::Band> TPlotWidget::horizontalBands() const {
  std::vector<Band> Bands;
  for (const HorizontalBand& B : HorizontalBands) Bands.push_back({B.Y1, B.Y2, B.Label});
  return Bands;
}

void TPlotWidget::clearAnnotations() {
  VerticalLines.clear();
  PointMarkers.clear();
  HorizontalLines.clear();
  HorizontalBands.clear();
  layersChanged();
}

// --- geometry ---

std::vector<TPlotWidget::TickMark> TPlotWidget::tickMarks(Axis Which, double Length) const {
  const AxisLook& Look = Looks[static_cast<int>(Which)];
  const double Spacing = Which == Axis::X ? fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12
                                          : fontMetrics().height() * 2.0;
  std::vector<TickMark> Marks;
  if (!Look.LabelsVisible) {
    // Even divisions that carry no value, so the grid tells nothing about the data.
    const int Count = std::max(2, static_cast<int>(std::lround(Length / (Spacing * 1.2))));
    for (int I = 1; I < Count; ++I) Marks.push_back({Length * I / Count, true, {}});
    return Marks;
  }
  const PlotAxis& A = axis(Which);
  for (const PlotTick& Tick : A.ticks(Length, Spacing)) {
    QString Label;
    if (Tick.Major) Label = Look.Formatter ? Look.Formatter(Tick.Value, Tick.Decimals) : DefaultTickLabel(locale(), Tick.Value, Tick.Decimals);
    Marks.push_back({A.toUnit(Tick.Value) * Length, Tick.Major, Label});
  }
  return Marks;
}

TPlotWidget::Layout TPlotWidget::layoutFor(const QRectF& Area) const {
  const QFontMetricsF Metrics(font());
  const double LineHeight = Metrics.height();
  const bool XLabels = Looks[0].LabelsVisible, YLabels = Looks[1].LabelsVisible;
  const double Top = LineHeight / 2 + Gap;
  const double Right = Metrics.horizontalAdvance(QStringLiteral("0000")) / 2 + Gap * 2;
  const double Bottom = TickLength + Gap + (XLabels ? LineHeight : 0) +
                        (Looks[0].Title.isEmpty() ? 0 : LineHeight + Gap) + Gap;
  Layout L;
  const double PlotHeight = std::max(1.0, std::round(Area.height() - Top - Bottom));
  L.YTicks = tickMarks(Axis::Y, PlotHeight);
  double LabelWidth = 0;
  if (YLabels)
    for (const TickMark& Mark : L.YTicks) LabelWidth = std::max(LabelWidth, Metrics.horizontalAdvance(Mark.Label));
  const double Left = Gap + (Looks[1].Title.isEmpty() ? 0 : LineHeight + Gap) + LabelWidth + Gap + TickLength;
  // Whole pixels, so grid lines, frame and the columns of a dense line are crisp.
  L.Plot = QRectF(std::round(Area.left() + Left), std::round(Area.top() + Top),
                  std::max(1.0, std::round(Area.width() - Left - Right)), PlotHeight);
  L.XTicks = tickMarks(Axis::X, L.Plot.width());
  return L;
}

QPointF TPlotWidget::mapTo(const QRectF& Plot, QPointF Data) const {
  return {Plot.left() + XAxis.toUnit(Data.x()) * Plot.width(), Plot.bottom() - YAxis.toUnit(Data.y()) * Plot.height()};
}

QPointF TPlotWidget::toWidget(QPointF Data) const { return mapTo(plotArea(), Data); }

QPointF TPlotWidget::toData(QPointF Position) const {
  const QRectF Plot = plotArea();
  return {XAxis.fromUnit((Position.x() - Plot.left()) / Plot.width()),
          YAxis.fromUnit((Plot.bottom() - Position.y()) / Plot.height())};
}

// --- painting ---

void TPlotWidget::layersChanged() {
  Layers.Valid = false;
  update();
}

void TPlotWidget::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  const QEvent::Type Type = Event->type();
  if (Type == QEvent::PaletteChange || Type == QEvent::FontChange || Type == QEvent::StyleChange ||
      Type == QEvent::LocaleChange)
    layersChanged();
}

// On screen the plot is three layers: under the data (background, bands, grid, axes and
// frame) and over it (annotations and legend) are kept as pixmaps, drawn again only when
// something other than the points of a series changed; the series are drawn between them
// on every paint.
void TPlotWidget::paintEvent(QPaintEvent*) {
  const QRectF Area(rect());
  const Layout L = layoutFor(Area);
  const qreal Ratio = devicePixelRatioF();
  const bool Focused = hasFocus();
  if (!Layers.Valid || Layers.Size != size() || Layers.Ratio != Ratio || Layers.Focused != Focused) {
    Layers.Under = QPixmap(size() * Ratio);
    Layers.Under.setDevicePixelRatio(Ratio);
    QPainter Under(&Layers.Under);
    Under.setFont(font());
    paintUnder(Under, Area, L, Focused);
    Under.end();
    Layers.Over = QPixmap((L.Plot.size() * Ratio).toSize());
    Layers.Over.setDevicePixelRatio(Ratio);
    Layers.Over.fill(Qt::transparent);
    QPainter Over(&Layers.Over);
    Over.setFont(font());
    Over.translate(-L.Plot.topLeft());
    paintOver(Over, L.Plot);
    Over.end();
    Layers.Valid = true;
    Layers.Size = size();
    Layers.Ratio = Ratio;
    Layers.Focused = Focused;
  }
  QPainter Painter(this);
  Painter.drawPixmap(QPointF(0, 0), Layers.Under);
  paintData(Painter, L.Plot);
  Painter.drawPixmap(L.Plot.topLeft(), Layers.Over);
  if (Drag == DragMode::Zoom && std::abs(DragCurrentX - DragStartX) >= MinDragPx) {
    const QColor Highlight = palette().color(QPalette::Highlight);
    Painter.setPen(QPen(Highlight, 1));
    Painter.setBrush(WithAlpha(Highlight, 60));
    Painter.drawRect(QRectF(QPointF(std::min(DragStartX, DragCurrentX), L.Plot.top()),
                            QPointF(std::max(DragStartX, DragCurrentX), L.Plot.bottom())));
  }
}

QImage TPlotWidget::renderImage(QSize Size, qreal Scale) const {
  QImage Image(Size * Scale, QImage::Format_ARGB32_Premultiplied);
  if (Image.isNull()) return Image;
  Image.setDevicePixelRatio(Scale);
  QPainter Painter(&Image);
  Painter.setFont(font());
  const QRectF Area(QPointF(0, 0), QSizeF(Size));
  const Layout L = layoutFor(Area);
  paintUnder(Painter, Area, L, false);
  paintData(Painter, L.Plot);
  paintOver(Painter, L.Plot);
  return Image;
}

void TPlotWidget::paintUnder(QPainter& Painter, const QRectF& Area, const Layout& L, bool Focused) const {
  Painter.fillRect(Area, palette().color(QPalette::Window));
  Painter.fillRect(L.Plot, palette().color(QPalette::Base));
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.save();
  Painter.setClipRect(L.Plot);
  paintBands(Painter, L.Plot);
  const QColor Text = palette().color(QPalette::Text);
  for (const TickMark& Mark : L.XTicks) {
    Painter.setPen(QPen(WithAlpha(Text, Mark.Major ? 50 : 22), 1));
    const double X = std::round(L.Plot.left() + Mark.Pixel) + 0.5;
    Painter.drawLine(QPointF(X, L.Plot.top()), QPointF(X, L.Plot.bottom()));
  }
  for (const TickMark& Mark : L.YTicks) {
    Painter.setPen(QPen(WithAlpha(Text, Mark.Major ? 50 : 22), 1));
    const double Y = std::round(L.Plot.bottom() - Mark.Pixel) + 0.5;
    Painter.drawLine(QPointF(L.Plot.left(), Y), QPointF(L.Plot.right(), Y));
  }
  Painter.restore();
  paintAxes(Painter, Area, L, Focused);
}

void TPlotWidget::paintData(QPainter& Painter, const QRectF& Plot) const {
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setClipRect(Plot);
  paintSeries(Painter, Plot);
  Painter.restore();
}

void TPlotWidget::paintOver(QPainter& Painter, const QRectF& Plot) const {
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.setClipRect(Plot);
  paintAnnotations(Painter, Plot);
  Painter.restore();
  Painter.setRenderHint(QPainter::Antialiasing);
  paintLegend(Painter, Plot);
}

void TPlotWidget::paintAxes(QPainter& Painter, const QRectF& Area, const Layout& L, bool Focused) const {
  const QColor Text = palette().color(QPalette::Text);
  const QFontMetricsF Metrics(Painter.font());
  const QRectF& Plot = L.Plot;
  Painter.setBrush(Qt::NoBrush);
  Painter.setPen(Focused ? QPen(palette().color(QPalette::Highlight), 2) : QPen(WithAlpha(Text, 160), 1));
  Painter.drawRect(Plot.adjusted(0.5, 0.5, -0.5, -0.5));

  // X ticks and labels; a label that would touch the one before it is left out.
  double LastRight = -std::numeric_limits<double>::infinity();
  for (const TickMark& Mark : L.XTicks) {
    const double X = std::round(Plot.left() + Mark.Pixel) + 0.5;
    Painter.setPen(QPen(WithAlpha(Text, 160), 1));
    Painter.drawLine(QPointF(X, Plot.bottom()), QPointF(X, Plot.bottom() + (Mark.Major ? TickLength : TickLength / 2)));
    if (Mark.Label.isEmpty()) continue;
    const double Width = Metrics.horizontalAdvance(Mark.Label);
    const QRectF Box(X - Width / 2, Plot.bottom() + TickLength + Gap / 2, Width, Metrics.height());
    if (Box.left() < LastRight + Gap || Box.right() > Area.right()) continue;
    Painter.setPen(Text);
    Painter.drawText(Box, Qt::AlignCenter, Mark.Label);
    LastRight = Box.right();
  }
  // Y ticks and labels, from the bottom up.
  double LastTop = std::numeric_limits<double>::infinity();
  for (const TickMark& Mark : L.YTicks) {
    const double Y = std::round(Plot.bottom() - Mark.Pixel) + 0.5;
    Painter.setPen(QPen(WithAlpha(Text, 160), 1));
    Painter.drawLine(QPointF(Plot.left() - (Mark.Major ? TickLength : TickLength / 2), Y), QPointF(Plot.left(), Y));
    if (Mark.Label.isEmpty()) continue;
    const QRectF Box(Area.left(), Y - Metrics.height() / 2, Plot.left() - TickLength - Gap - Area.left(), Metrics.height());
    if (Box.bottom() > LastTop || Box.top() < Area.top()) continue;
    Painter.setPen(Text);
    Painter.drawText(Box, Qt::AlignRight | Qt::AlignVCenter, Mark.Label);
    LastTop = Box.top();
  }
  // Titles: X centred under the labels, Y turned along the left edge.
  Painter.setPen(Text);
  if (!Looks[0].Title.isEmpty())
    Painter.drawText(QRectF(Plot.left(), Area.bottom() - Gap - Metrics.height(), Plot.width(), Metrics.height()),
                     Qt::AlignCenter, Looks[0].Title);
  if (!Looks[1].Title.isEmpty()) {
    Painter.save();
    Painter.translate(Area.left() + Gap, Plot.center().y());
    Painter.rotate(-90);
    Painter.drawText(QRectF(-Plot.height() / 2, 0, Plot.height(), Metrics.height()), Qt::AlignCenter, Looks[1].Title);
    Painter.restore();
  }
}

void TPlotWidget::paintBands(QPainter& Painter, const QRectF& Plot) const {
  for (const HorizontalBand& Band : HorizontalBands) {
    if (!YAxis.accepts(Band.Y1) || !YAxis.accepts(Band.Y2)) continue;
    const QColor Color = Band.Color.isValid() ? Band.Color : accentColor();
    const double Top = mapTo(Plot, {0, Band.Y2}).y(), Bottom = mapTo(Plot, {0, Band.Y1}).y();
    Painter.fillRect(QRectF(QPointF(Plot.left(), Top), QPointF(Plot.right(), Bottom)), WithAlpha(Color, 45));
  }
}

void TPlotWidget::paintSeries(QPainter& Painter, const QRectF& Plot) const {
  const int Total = static_cast<int>(AllSeries.size());
  for (int Place = 0; Place < Total; ++Place) {
    // The top series, if any, is drawn last.
    const int Index = TopSeries < 0 || Place < TopSeries ? Place : Place == Total - 1 ? TopSeries : Place + 1;
    const Series& S = AllSeries[Index];
    const QColor Color = seriesColor(Index);
    if (S.Kind == SeriesKind::Line) {
      Painter.setPen(QPen(Color, 1.0));
      paintLine(Painter, Plot, S);
    } else if (S.Kind == SeriesKind::Scatter) {
      // One marker drawn once at the device's resolution and copied to each point: a
      // million matches draw in a moment. Where the series has a marker already, to half
      // a point, it adds nothing one can see and is left out.
      const qreal Scale = std::max<qreal>(1, Painter.deviceTransform().m11());
      const qreal Side = 2 * ScatterRadius + 2;
      QImage Marker(QSize(static_cast<int>(std::ceil(Side * Scale)), static_cast<int>(std::ceil(Side * Scale))),
                    QImage::Format_ARGB32_Premultiplied);
      Marker.setDevicePixelRatio(Scale);
      Marker.fill(Qt::transparent);
      {
        QPainter Stamp(&Marker);
        Stamp.setRenderHint(QPainter::Antialiasing);
        Stamp.setPen(QPen(Color.darker(130), 1));
        Stamp.setBrush(Color);
        Stamp.drawEllipse(QPointF(Side / 2, Side / 2), ScatterRadius, ScatterRadius);
      }
      constexpr double Grid = 2;
      const qsizetype Columns = static_cast<qsizetype>(Plot.width() * Grid) + 1;
      std::vector<bool> Drawn(static_cast<size_t>(Columns * (static_cast<qsizetype>(Plot.height() * Grid) + 1)));
      for (const QPointF& P : S.Points) {
        if (!XAxis.accepts(P.x()) || !YAxis.accepts(P.y())) continue;
        const QPointF At = mapTo(Plot, P);
        const auto Column = static_cast<qsizetype>(std::lround((At.x() - Plot.left()) * Grid));
        const auto Row = static_cast<qsizetype>(std::lround((At.y() - Plot.top()) * Grid));
        if (Column >= 0 && Row >= 0 && Column < Columns && static_cast<size_t>(Row * Columns + Column) < Drawn.size()) {
          if (Drawn[static_cast<size_t>(Row * Columns + Column)]) continue;
          Drawn[static_cast<size_t>(Row * Columns + Column)] = true;
        }
        Painter.drawImage(At - QPointF(Side / 2, Side / 2), Marker);
      }
    } else {
      // Bars stand on y = 0 when it is in view, else on the bottom edge.
      const bool ZeroInView = YAxis.scale() == PlotScale::Linear && YAxis.viewMin() <= 0 && YAxis.viewMax() >= 0;
      const double Base = ZeroInView ? mapTo(Plot, {0, 0}).y() : Plot.bottom();
      Painter.setPen(QPen(palette().color(QPalette::Base), 1));
      const int Count = static_cast<int>(std::min(S.Counts.size(), S.Edges.size() - 1));
      for (int Bar = 0; Bar < Count; ++Bar) {
        const double Left = S.Edges[Bar], Right = S.Edges[Bar + 1], Height = S.Counts[Bar];
        if (!XAxis.accepts(Left) || !XAxis.accepts(Right) || !YAxis.accepts(Height)) continue;
        const bool Own = Bar < S.BarColors.size() && S.BarColors[Bar].isValid();
        Painter.setBrush(Own ? S.BarColors[Bar] : Color);
        Painter.drawRect(QRectF(QPointF(mapTo(Plot, {Left, 0}).x(), mapTo(Plot, {0, Height}).y()),
                                QPointF(mapTo(Plot, {Right, 0}).x(), Base)));
      }
    }
  }
  Painter.setBrush(Qt::NoBrush);
}

// Draws a line series with x ascending. Only the points in view (and one beyond each end)
// are drawn. When there are more than two per pixel column, each column is drawn as one
// crisp span from its lowest to its highest value, reaching the last value of the column
// before, which looks like the line through all points (a spike of one point stays) at a
// small part of the work; columns without a point are bridged by a line. The columns are
// found by comparing x with the values at the column edges, so no point needs a logarithm.
void TPlotWidget::paintLine(QPainter& Painter, const QRectF& Plot, const Series& S) const {
  const auto ByX = [](const QPointF& P, double X) { return P.x() < X; };
  const auto First = std::lower_bound(S.Points.begin(), S.Points.end(), XAxis.viewMin(), ByX);
  const auto Last = std::upper_bound(First, S.Points.end(), XAxis.viewMax(),
                                     [](double X, const QPointF& P) { return X < P.x(); });
  const auto Valid = [this](const QPointF& P) { return XAxis.accepts(P.x()) && YAxis.accepts(P.y()); };
  // The points just outside the view, so the line enters from the left edge and leaves
  // through the right one.
  const bool Before = First != S.Points.begin() && Valid(*(First - 1));
  const bool After = Last != S.Points.end() && Valid(*Last);
  const int Columns = std::max(1, static_cast<int>(std::ceil(Plot.width())));
  if (Last - First <= 2 * Columns) {
    QPolygonF Polyline;
    if (Before) Polyline << mapTo(Plot, *(First - 1));
    for (auto It = First; It != Last; ++It)
      if (Valid(*It)) Polyline << mapTo(Plot, *It);
    if (After) Polyline << mapTo(Plot, *Last);
    Painter.drawPolyline(Polyline);
    return;
  }
  std::vector<double> ColumnEnds(Columns);
  for (int Column = 0; Column < Columns; ++Column) ColumnEnds[Column] = XAxis.fromUnit((Column + 1) / Plot.width());
  ColumnEnds.back() = std::numeric_limits<double>::infinity();
  const auto PixelY = [&](double Y) { return Plot.bottom() - YAxis.toUnit(Y) * Plot.height(); };
  const auto Middle = [&](int Column) { return Plot.left() + Column + 0.5; };
  QList<QRect> Spans;
  Spans.reserve(Columns);
  QList<QLineF> Bridges;
  int Column = 0, Previous = -1;
  bool Filled = false;
  double FirstY = 0, LowY = 0, HighY = 0, LastY = 0, PreviousY = 0;  // PreviousY in pixels
  const auto Flush = [&] {
    double Top = PixelY(HighY), Bottom = PixelY(LowY);
    if (Previous == Column - 1) {
      Top = std::min(Top, PreviousY), Bottom = std::max(Bottom, PreviousY);
    } else if (Previous >= 0) {
      Bridges << QLineF(Middle(Previous), PreviousY, Middle(Column), PixelY(FirstY));
    } else if (Before) {
      Bridges << QLineF(mapTo(Plot, *(First - 1)), QPointF(Middle(Column), PixelY(FirstY)));
    }
    const int TopRow = static_cast<int>(std::floor(Top)), BottomRow = static_cast<int>(std::floor(Bottom));
    Spans << QRect(static_cast<int>(Plot.left()) + Column, TopRow, 1, BottomRow - TopRow + 1);
    Previous = Column;
    PreviousY = PixelY(LastY);
  };
  for (auto It = First; It != Last; ++It) {
    if (!Valid(*It)) continue;
    if (It->x() >= ColumnEnds[Column]) {
      if (Filled) Flush();
      Filled = false;
      while (It->x() >= ColumnEnds[Column]) ++Column;
    }
    const double Y = It->y();
    if (!Filled) {
      FirstY = LowY = HighY = LastY = Y;
      Filled = true;
    } else {
      LowY = std::min(LowY, Y), HighY = std::max(HighY, Y), LastY = Y;
    }
  }
  if (Filled) Flush();
  if (After && Previous >= 0) Bridges << QLineF(QPointF(Middle(Previous), PreviousY), mapTo(Plot, *Last));
  Painter.drawLines(Bridges);
  Painter.save();
  const QColor Color = Painter.pen().color();
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setPen(Qt::NoPen);
  Painter.setBrush(Color);
  Painter.drawRects(Spans);
  Painter.restore();
}

void TPlotWidget::paintAnnotations(QPainter& Painter, const QRectF& Plot) const {
  const QColor Text = palette().color(QPalette::Text), Background = palette().color(QPalette::Base);
  const QFontMetricsF Metrics(Painter.font());
  for (const VerticalLine& Line : VerticalLines) {
    if (!XAxis.accepts(Line.X)) continue;
    const double X = mapTo(Plot, {Line.X, 0}).x();
    const bool Faint = Line.Style == MarkerStyle::Faint;
    const QColor Own = Line.Color.isValid() ? Line.Color : Faint ? Text : accentColor();
    const QColor Color = Faint ? WithAlpha(Own, 110) : Own;
    Painter.setPen(QPen(Color, Faint ? 1 : 1.5, Faint ? Qt::DashLine : Qt::SolidLine));
    Painter.drawLine(QPointF(X, Plot.top()), QPointF(X, Plot.bottom()));
    if (Line.Label.isEmpty()) continue;
    // The label runs upwards along the right of the line, ending near the top (or
    // beginning near the bottom).
    Painter.save();
    Painter.translate(X + 3 + Metrics.ascent(), Line.LabelBelow ? Plot.bottom() - Gap
                                                                : Plot.top() + Gap + Metrics.horizontalAdvance(Line.Label));
    Painter.rotate(-90);
    DrawLabel(Painter, QPointF(0, 0), Line.Label, Faint ? WithAlpha(Own, 170) : Color, Background);
    Painter.restore();
  }
  for (const HorizontalBand& Band : HorizontalBands) {
    if (Band.Label.isEmpty() || !YAxis.accepts(Band.Y2)) continue;
    // Above the band at the left, clear of a line label at the right.
    const double Top = mapTo(Plot, {0, Band.Y2}).y();
    DrawLabel(Painter, QPointF(Plot.left() + Gap + 2, Top - Metrics.descent() - 3), Band.Label,
              Band.Color.isValid() ? Band.Color : accentColor(), Background);
  }
  for (const HorizontalLine& Line : HorizontalLines) {
    if (!YAxis.accepts(Line.Y)) continue;
    const double Y = mapTo(Plot, {0, Line.Y}).y();
    const QColor Color = Line.Color.isValid() ? Line.Color : accentColor();
    Painter.setPen(QPen(Color, 1.5));
    Painter.drawLine(QPointF(Plot.left(), Y), QPointF(Plot.right(), Y));
    if (!Line.Label.isEmpty())
      DrawLabel(Painter,
                QPointF(Plot.right() - Gap - 2 - Metrics.horizontalAdvance(Line.Label), Y - Metrics.descent() - 3),
                Line.Label, Color, Background);
  }
  for (const PointMarker& Marker : PointMarkers) {
    if (!XAxis.accepts(Marker.At.x()) || !YAxis.accepts(Marker.At.y())) continue;
    const QPointF At = mapTo(Plot, Marker.At);
    Painter.setPen(QPen(Background, 1.5));
    Painter.setBrush(Marker.Color.isValid() ? Marker.Color : accentColor());
    Painter.drawEllipse(At, MarkerRadius, MarkerRadius);
    if (Marker.Label.isEmpty()) continue;
    const double Width = Metrics.horizontalAdvance(Marker.Label);
    DrawLabel(Painter, QPointF(At.x() - Width / 2, At.y() - MarkerRadius - Metrics.descent() - 3), Marker.Label,
              Text, Background);
  }
  Painter.setBrush(Qt::NoBrush);
}

void TPlotWidget::paintLegend(QPainter& Painter, const QRectF& Plot) const {
  if (!LegendVisible) return;
  struct Entry {
    QString Name;
    QColor Color;
    SeriesKind Kind;
  };
  std::vector<Entry> Entries;
  for (int Index = 0; Index < static_cast<int>(AllSeries.size()); ++Index)
    if (!AllSeries[Index].Name.isEmpty()) Entries.push_back({AllSeries[Index].Name, seriesColor(Index), AllSeries[Index].Kind});
  for (const auto& [Name, Color] : ExtraLegend) Entries.push_back({Name, Color, SeriesKind::Bars});
  if (Entries.empty()) return;

  const QFontMetricsF Metrics(Painter.font());
  const double LineHeight = Metrics.height(), Swatch = 16;
  // The box stays inside the plot: a name wider than that is wrapped at its spaces.
  const double Room = std::max(Metrics.averageCharWidth() * 8, Plot.width() - 2 * Gap - (Gap + Swatch + Gap + Gap));
  std::vector<QStringList> Lines;
  double TextWidth = 0;
  int LineCount = 0;
  for (const Entry& E : Entries) {
    Lines.push_back(WrappedLines(E.Name, Metrics, Room));
    for (const QString& Line : Lines.back()) TextWidth = std::max(TextWidth, Metrics.horizontalAdvance(Line));
    LineCount += static_cast<int>(Lines.back().size());
  }
  TextWidth = std::min(TextWidth, Room);
  const double Width = Gap + Swatch + Gap + TextWidth + Gap, Height = Gap + LineHeight * LineCount + Gap;
  const QRectF Box(Plot.right() - Gap - Width, Plot.top() + Gap, Width, Height);
  const QColor Text = palette().color(QPalette::Text);
  Painter.setPen(QPen(WithAlpha(Text, 90), 1));
  Painter.setBrush(WithAlpha(palette().color(QPalette::Base), 225));
  Painter.drawRect(Box);
  double Top = Box.top() + Gap;
  for (size_t Row = 0; Row < Entries.size(); ++Row) {
    const Entry& E = Entries[Row];
    const double Middle = Top + LineHeight * 0.5, Left = Box.left() + Gap;
    if (E.Kind == SeriesKind::Line) {
      Painter.setPen(QPen(E.Color, 2));
      Painter.drawLine(QPointF(Left, Middle), QPointF(Left + Swatch, Middle));
    } else if (E.Kind == SeriesKind::Scatter) {
      Painter.setPen(QPen(E.Color.darker(130), 1));
      Painter.setBrush(E.Color);
      Painter.drawEllipse(QPointF(Left + Swatch / 2, Middle), ScatterRadius, ScatterRadius);
    } else {
      Painter.setPen(Qt::NoPen);
      Painter.setBrush(E.Color);
      Painter.drawRect(QRectF(Left + 2, Middle - 5, Swatch - 4, 10));
    }
    Painter.setPen(Text);
    for (const QString& Line : Lines[Row]) {
      Painter.drawText(QRectF(Left + Swatch + Gap, Top, TextWidth, LineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       Line);
      Top += LineHeight;
    }
  }
  Painter.setBrush(Qt::NoBrush);
}

// --- mouse ---

void TPlotWidget::wheelEvent(QWheelEvent* Event) {
  const QPoint Delta = Event->angleDelta();
  const int Steps = Delta.y() != 0 ? Delta.y() : Delta.x();
  if (Steps == 0) return Event->ignore();
  const QRectF Plot = plotArea();
  const double OldMin = XAxis.viewMin(), OldMax = XAxis.viewMax();
  // One notch (120) forward shows 80 % of the width; backward undoes it.
  XAxis.zoom(std::pow(0.8, Steps / 120.0), (Event->position().x() - Plot.left()) / Plot.width());
  afterXViewChange(OldMin, OldMax);
  Event->accept();
}

void TPlotWidget::mousePressEvent(QMouseEvent* Event) {
  const QRectF Plot = plotArea();
  if (!Plot.contains(Event->position())) return QWidget::mousePressEvent(Event);
  const bool PanButton = Event->button() == Qt::MiddleButton ||
                         (Event->button() == Qt::LeftButton && (Event->modifiers() & Qt::ShiftModifier));
  if (PanButton)
    Drag = DragMode::Pan;
  else if (Event->button() == Qt::LeftButton)
    Drag = DragMode::Zoom;
  else
    return QWidget::mousePressEvent(Event);
  DragStartX = DragCurrentX = Event->position().x();
  Event->accept();
}

void TPlotWidget::mouseMoveEvent(QMouseEvent* Event) {
  const QRectF Plot = plotArea();
  const QPointF Position = Event->position();
  if (Drag == DragMode::Zoom) {
    DragCurrentX = std::clamp(Position.x(), Plot.left(), Plot.right());
    update();
  } else if (Drag == DragMode::Pan) {
    const double OldMin = XAxis.viewMin(), OldMax = XAxis.viewMax();
    XAxis.pan(-(Position.x() - DragCurrentX) / Plot.width());
    DragCurrentX = Position.x();
    afterXViewChange(OldMin, OldMax);
  }
  if (Plot.contains(Position)) {
    if (!PointerInside) setCursor(Qt::CrossCursor);
    PointerInside = true;
    const QPointF Data = toData(Position);
    emit pointerMoved(Data.x(), Data.y());
  } else if (PointerInside) {
    PointerInside = false;
    unsetCursor();
    emit pointerLeft();
  }
}

void TPlotWidget::mouseReleaseEvent(QMouseEvent* Event) {
  if (Drag == DragMode::Zoom && std::abs(DragCurrentX - DragStartX) >= MinDragPx) {
    const double OldMin = XAxis.viewMin(), OldMax = XAxis.viewMax();
    const QRectF Plot = plotArea();
    XAxis.setView(XAxis.fromUnit((DragStartX - Plot.left()) / Plot.width()),
                  XAxis.fromUnit((DragCurrentX - Plot.left()) / Plot.width()));
    afterXViewChange(OldMin, OldMax);
  }
  if (Drag != DragMode::None) update();
  Drag = DragMode::None;
  Event->accept();
}

void TPlotWidget::mouseDoubleClickEvent(QMouseEvent* Event) {
  Drag = DragMode::None;
  if (Event->button() != Qt::LeftButton) return;
  const QRectF Plot = plotArea();
  const QPointF Position = Event->position();
  const auto Distance = [&](QPointF Data) {
    const QPointF At = mapTo(Plot, Data);
    return std::hypot(At.x() - Position.x(), At.y() - Position.y());
  };
  // The nearest point marker within reach wins, then the nearest scatter point.
  const PointMarker* HitMarker = nullptr;
  double Nearest = HitRadiusPx;
  for (const PointMarker& Marker : PointMarkers)
    if (XAxis.accepts(Marker.At.x()) && YAxis.accepts(Marker.At.y()) && Distance(Marker.At) <= Nearest)
      HitMarker = &Marker, Nearest = Distance(Marker.At);
  if (HitMarker) return emit markerActivated(HitMarker->Id);
  int HitSeries = -1, HitIndex = -1;
  Nearest = HitRadiusPx;
  for (int Index = 0; Index < static_cast<int>(AllSeries.size()); ++Index) {
    if (AllSeries[Index].Kind != SeriesKind::Scatter) continue;
    const QList<QPointF>& Points = AllSeries[Index].Points;
    for (int Point = 0; Point < Points.size(); ++Point)
      if (XAxis.accepts(Points[Point].x()) && YAxis.accepts(Points[Point].y()) && Distance(Points[Point]) <= Nearest)
        HitSeries = Index, HitIndex = Point, Nearest = Distance(Points[Point]);
  }
  if (HitSeries >= 0) return emit pointActivated(HitSeries, HitIndex);
  if (Plot.contains(Position)) resetZoom();
}

void TPlotWidget::keyPressEvent(QKeyEvent* Event) {
  const double OldMin = XAxis.viewMin(), OldMax = XAxis.viewMax();
  switch (Event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      XAxis.zoom(0.8, 0.5);
      break;
    case Qt::Key_Minus:
      XAxis.zoom(1 / 0.8, 0.5);
      break;
    case Qt::Key_Left:
      XAxis.pan(-0.1);
      break;
    case Qt::Key_Right:
      XAxis.pan(0.1);
      break;
    case Qt::Key_Home:
      XAxis.resetView();
      break;
    default:
      return QWidget::keyPressEvent(Event);
  }
  afterXViewChange(OldMin, OldMax);
  Event->accept();
}

void TPlotWidget::leaveEvent(QEvent* Event) {
  if (PointerInside) {
    PointerInside = false;
    unsetCursor();
    emit pointerLeft();
  }
  QWidget::leaveEvent(Event);
}

// --- text alternative ---

QString TPlotWidget::spokenValue(Axis Which, double Value) const {
  const AxisLook& Look = Looks[static_cast<int>(Which)];
  if (!Look.LabelsVisible) return {};
  if (Look.Formatter) return Look.Formatter(Value, 2);
  QLocale Spoken = locale();
  Spoken.setNumberOptions(QLocale::OmitGroupSeparator);
  return Spoken.toString(Value, 'g', 5);
}

QString TPlotWidget::pictureName() const {
  const QString& X = Looks[0].Title;
  const QString& Y = Looks[1].Title;
  if (X.isEmpty() || Y.isEmpty()) return tr("Plot");
  return tr("%1 against %2").arg(Y, X);
}

QString TPlotWidget::pictureDescription() const {
  QStringList Sentences;
  for (const Axis Which : {Axis::X, Axis::Y}) {
    const PlotAxis& View = axis(Which);
    const QString From = spokenValue(Which, View.viewMin()), To = spokenValue(Which, View.viewMax());
    const QString& Title = Looks[static_cast<int>(Which)].Title;
    if (!Title.isEmpty() && !From.isEmpty()) Sentences << tr("%1 from %2 to %3").arg(Title, From, To);
  }
  QStringList Names;
  for (const Series& S : AllSeries)
    if (!S.Name.isEmpty()) Names << S.Name;
  for (const auto& Entry : ExtraLegend) Names << Entry.first;
  if (!Names.isEmpty()) Sentences << Names.join(QStringLiteral(", "));
  // The marks, each with where it lies as far as the axes tell it.
  const auto Mark = [&](const QString& Label, QStringList At) {
    if (Label.isEmpty()) return;
    At.removeAll(QString());
    Sentences << (At.isEmpty() ? Label : tr("%1 at %2").arg(Label, At.join(QStringLiteral(", "))));
  };
  for (const PointMarker& M : PointMarkers)
    Mark(M.Label, {spokenValue(Axis::X, M.At.x()), spokenValue(Axis::Y, M.At.y())});
  for (const VerticalLine& L : VerticalLines) Mark(L.Label, {spokenValue(Axis::X, L.X)});
  for (const HorizontalLine& L : HorizontalLines) Mark(L.Label, {spokenValue(Axis::Y, L.Y)});
  for (const HorizontalBand& B : HorizontalBands)
    Mark(B.Label, {spokenValue(Axis::Y, B.Y1), spokenValue(Axis::Y, B.Y2)});
  if (Sentences.isEmpty()) return tr("Nothing shown");
  return Sentences.join(QStringLiteral(". ")) + QStringLiteral(".");
}
