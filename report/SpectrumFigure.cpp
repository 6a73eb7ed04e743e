// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/SpectrumFigure.h"

#include <QPalette>
#include <algorithm>
#include <cmath>

#include "analysis/PeakNames.h"
#include "analysis/PeakReport.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"

namespace {

// The mains frequencies and their first harmonics.
constexpr double MainsLines[] = {50, 100, 150, 60, 120, 180};
const char* const LevelTitle = "Level (dBFS)";

// The points of Spectrum within Band; Highest rises to their highest level.
QList<QPointF> PointsInBand(const PowerSpectrum& Spectrum, const PeakSearch& Band, double& Highest) {
  QList<QPointF> Points;
  if (Spectrum.BinHz <= 0 || Spectrum.LevelDb.empty()) return Points;
  const double Top = std::min(Band.ToHz, Spectrum.BinHz * static_cast<double>(Spectrum.LevelDb.size() - 1));
  const size_t First = static_cast<size_t>(Band.FromHz / Spectrum.BinHz);
  if (First < Spectrum.LevelDb.size()) Points.reserve(static_cast<qsizetype>(Spectrum.LevelDb.size() - First));
  for (size_t K = First; K < Spectrum.LevelDb.size(); ++K) {
    const double Hz = Spectrum.FrequencyOf(static_cast<double>(K));
    if (Hz > Top) break;
    if (Hz < Band.FromHz) continue;
    Points.append({Hz, Spectrum.LevelDb[K]});
    Highest = std::max(Highest, static_cast<double>(Spectrum.LevelDb[K]));
  }
  return Points;
}

// The level axis: from 10 dB above the highest point down 100 dB, in steps of 10 dB.
double LevelAxisTop(double Highest) { return std::min(10.0, std::ceil((Highest + 5) / 10) * 10); }

void StartAgain(TPlotWidget& Plot, bool Hidden) {
  Plot.clearSeries();
  Plot.clearAnnotations();
  Plot.setTickLabelsVisible(TPlotWidget::Axis::X, !Hidden);
}

}  // namespace

namespace SpectrumFigure {

PeakSearch HumBandSearch() {
  PeakSearch Search;
  Search.FromHz = FromHz;
  Search.ToHz = ToHz;
  return Search;
}

void SetUp(TPlotWidget& Plot, const PeakSearch& Band) {
  Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Log, Band.FromHz, Band.ToHz, "Frequency (Hz)");
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, -120, 0, LevelTitle);
  Plot.setLegendVisible(false);
}

BandCurve CurveOf(const PowerSpectrum& Spectrum, const PeakSearch& Band) {
  BandCurve Curve;
  double Highest = -300;
  Curve.Points = PointsInBand(Spectrum, Band, Highest);
  Curve.AxisTop = LevelAxisTop(Highest);
  return Curve;
}

int Draw(TPlotWidget& Plot, const PowerSpectrum& Spectrum, bool Live, bool Hidden, const PeakSearch& Band) {
  if (!Live) {
    DrawOverlay(Plot, {{QStringLiteral("Spectrum"), &Spectrum}}, Hidden, Band);
    return 0;
  }
  const BandCurve Curve = CurveOf(Spectrum, Band);
  const double AxisTop = Curve.AxisTop;
  if (Plot.axis(TPlotWidget::Axis::Y).homeMax() != AxisTop) {
    // A live picture keeps the user's zoom.
    const double ViewMin = Plot.axis(TPlotWidget::Axis::X).viewMin();
    const double ViewMax = Plot.axis(TPlotWidget::Axis::X).viewMax();
    Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, AxisTop - 100, AxisTop, LevelTitle);
    Plot.zoomX(ViewMin, ViewMax);
  }
  StartAgain(Plot, Hidden);
  Plot.setLegendVisible(false);
  const int Series = Plot.addLineSeries("Live spectrum", Curve.Points);
  MarkMains(Plot, Hidden);
  return Series;
}

void DrawOverlay(TPlotWidget& Plot, const std::vector<NamedSpectrum>& Spectra, bool Hidden,
                 const PeakSearch& Band) {
  double Highest = -300;
  std::vector<QList<QPointF>> Points;
  for (const NamedSpectrum& Shown : Spectra) Points.push_back(PointsInBand(*Shown.Spectrum, Band, Highest));
  const double AxisTop = LevelAxisTop(Highest);
  Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Log, Band.FromHz, Band.ToHz, "Frequency (Hz)");
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, AxisTop - 100, AxisTop, LevelTitle);
  Plot.resetZoom();
  StartAgain(Plot, Hidden);
  for (size_t I = 0; I < Spectra.size(); ++I) Plot.addLineSeries(Spectra[I].Name, Points[I]);
  Plot.setLegendVisible(Spectra.size() > 1);
  MarkMains(Plot, Hidden);
}

void MarkMains(TPlotWidget& Plot, bool Hidden) {
  // The mains lines would tell where 50 Hz lies, so they go with "Hide".
  if (Hidden) return;
  for (const double Hz : MainsLines)
    Plot.addVerticalLine(Hz, QStringLiteral("%1 Hz").arg(Hz), TPlotWidget::MarkerStyle::Faint);
}

QString PeakName(const SpectrumPeak& Peak, int Row, bool Hidden) {
  return Hidden ? QStringLiteral("Peak %1").arg(Row + 1) : QtText(FixedPoint(Peak.FrequencyHz, 2)) + " Hz";
}

void MarkPeaks(TPlotWidget& Plot, const std::vector<SpectrumPeak>& Peaks, bool Hidden) {
  for (size_t I = 0; I < Peaks.size(); ++I) {
    const int Row = static_cast<int>(I);
    Plot.addPointMarker(Row, {Peaks[I].FrequencyHz, Peaks[I].LevelDbfs},
                        Hidden ? QString::number(Row + 1) : PeakName(Peaks[I], Row, Hidden));
  }
}

void MarkTone(TPlotWidget& Plot, double Hz, const QString& What, const PeakSearch& Band) {
  if (!(Hz > 0)) return;
  // Violet: apart from the series' colours and the peaks' red.
  const QColor Violet(150, 40, 200);
  const QColor Colour = Plot.palette().color(QPalette::Base).lightness() < 128 ? Violet.lighter(160) : Violet;
  // Labelled at the bottom, clear of the mains lines' labels and the peaks.
  Plot.addVerticalLine(Hz, What + " " + QtText(FixedPoint(Hz, 2)) + " Hz", TPlotWidget::MarkerStyle::Strong, Colour, true);
  for (int Order = 2; Order <= HighestNamedHarmonic && Order * Hz <= Band.ToHz; ++Order)
    Plot.addVerticalLine(Order * Hz, QStringLiteral("%1 ×").arg(Order), TPlotWidget::MarkerStyle::Faint, Colour, true);
}

}  // namespace SpectrumFigure
