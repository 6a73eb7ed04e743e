#include "report/SpectrumFigure.h"

#include <algorithm>
#include <cmath>

#include "analysis/PeakReport.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"

namespace {

// The mains frequencies and their first harmonics.
constexpr double MainsLines[] = {50, 100, 150, 60, 120, 180};

}  // namespace

namespace SpectrumFigure {

PeakSearch HumBandSearch() {
  PeakSearch Search;
  Search.FromHz = FromHz;
  Search.ToHz = ToHz;
  return Search;
}

void SetUp(TPlotWidget& Plot) {
  Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Log, FromHz, ToHz, "Frequency (Hz)");
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, -120, 0, "Level (dBFS)");
  Plot.setLegendVisible(false);
}

BandCurve CurveOf(const PowerSpectrum& Spectrum) {
  BandCurve Curve;
  const double Top = std::min(ToHz, Spectrum.BinHz * static_cast<double>(Spectrum.LevelDb.size() - 1));
  double Highest = -300;
  const size_t First = static_cast<size_t>(FromHz / Spectrum.BinHz);
  if (First < Spectrum.LevelDb.size()) Curve.Points.reserve(static_cast<qsizetype>(Spectrum.LevelDb.size() - First));
  for (size_t K = First; K < Spectrum.LevelDb.size(); ++K) {
    const double Hz = Spectrum.FrequencyOf(static_cast<double>(K));
    if (Hz > Top) break;
    if (Hz < FromHz) continue;
    Curve.Points.append({Hz, Spectrum.LevelDb[K]});
    Highest = std::max(Highest, static_cast<double>(Spectrum.LevelDb[K]));
  }
  // The level axis: from 10 dB above the highest point down 100 dB, in steps of 10 dB.
  Curve.AxisTop = std::min(10.0, std::ceil((Highest + 5) / 10) * 10);
  return Curve;
}

int Draw(TPlotWidget& Plot, const PowerSpectrum& Spectrum, bool Live, bool Hidden) {
  const BandCurve Curve = CurveOf(Spectrum);
  const double AxisTop = Curve.AxisTop;
  if (!Live) {
    Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, AxisTop - 100, AxisTop, "Level (dBFS)");
    Plot.resetZoom();
  } else if (Plot.axis(TPlotWidget::Axis::Y).homeMax() != AxisTop) {
    // A live picture keeps the user's zoom.
    const double ViewMin = Plot.axis(TPlotWidget::Axis::X).viewMin();
    const double ViewMax = Plot.axis(TPlotWidget::Axis::X).viewMax();
    Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, AxisTop - 100, AxisTop, "Level (dBFS)");
    Plot.zoomX(ViewMin, ViewMax);
  }
  Plot.clearSeries();
  Plot.clearAnnotations();
  Plot.setTickLabelsVisible(TPlotWidget::Axis::X, !Hidden);
  const int Series = Plot.addLineSeries(Live ? "Live spectrum" : "Spectrum", Curve.Points);
  // The mains lines would tell where 50 Hz lies, so they go with "Hide".
  if (!Hidden)
    for (const double Hz : MainsLines)
      Plot.addVerticalLine(Hz, QStringLiteral("%1 Hz").arg(Hz), TPlotWidget::MarkerStyle::Faint);
  return Series;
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

}  // namespace SpectrumFigure
