// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a spectrum in the plot widget: one iteration renders a 1000 x 400 picture of a
// line series with the given number of points over a log frequency axis, once showing the
// whole band and once zoomed to a tenth of it. Offscreen.

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

#include "widgets/PlotWidget.h"

namespace {

void RenderSpectrum(benchmark::State& State, bool Zoomed) {
  TPlotWidget Plot;
  Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Log, 10, 500, QStringLiteral("Frequency (Hz)"));
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, -120, 0, QStringLiteral("Level (dBFS)"));
  const int Count = static_cast<int>(State.range(0));
  QList<QPointF> Points;
  Points.reserve(Count);
  for (int I = 0; I < Count; ++I) {
    const double Frequency = 10 + 490.0 * I / (Count - 1);
    Points.append({Frequency, -90 + 10 * std::sin(I * 0.7) + 5 * std::sin(I * 0.013)});
  }
  Plot.addLineSeries(QStringLiteral("Spectrum"), Points);
  for (double Mains : {50.0, 60.0, 100.0, 120.0, 150.0, 180.0})
    Plot.addVerticalLine(Mains, QStringLiteral("mains"), TPlotWidget::MarkerStyle::Faint);
  if (Zoomed) Plot.zoomX(40, 40 * std::pow(50.0, 0.1));
  for (auto _ : State) benchmark::DoNotOptimize(Plot.renderImage(QSize(1000, 400)));
  State.counters["points"] = Count;
}

void WholeBand(benchmark::State& State) { RenderSpectrum(State, false); }
void ZoomedToATenth(benchmark::State& State) { RenderSpectrum(State, true); }

// 24 500 points: 10..500 Hz at 0.02 Hz; 1 000 000 for a long fine spectrum.
BENCHMARK(WholeBand)->Arg(24500)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ZoomedToATenth)->Arg(24500)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication Application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
