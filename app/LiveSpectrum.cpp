// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LiveSpectrum.h"

#include <cmath>

#include "analysis/SpectrumAnalyser.h"
#include "report/SpectrumFigure.h"
#include "widgets/PlotWidget.h"

TLiveSpectrum::TLiveSpectrum(TPlotWidget& Plot, double InputRate, double ExpectedSeconds, const PeakSearch& Band)
    : Plot(Plot),
      Band(Band),
      Analyser(std::make_unique<SpectrumAnalyser>(InputRate, Band.ToHz, ExpectedSeconds, ResolutionHz)),
      SamplesPerPicture(static_cast<size_t>(std::lround(InputRate / PicturesPerSecond))) {}

TLiveSpectrum::~TLiveSpectrum() = default;

void TLiveSpectrum::Push(const float* Samples, size_t Count) {
  Analyser->Push(Samples, Count);
  SinceLastPicture += Count;
}

bool TLiveSpectrum::Refresh(bool Hidden) {
  if (SinceLastPicture < SamplesPerPicture) return false;
  const PowerSpectrum Live = Analyser->Live(Band.ToHz);
  if (Live.LevelDb.empty()) return false;
  SinceLastPicture = 0;
  SpectrumFigure::BandCurve Curve = SpectrumFigure::CurveOf(Live, Band);
  if (Series >= 0 && Curve.AxisTop == ShownAxisTop && Hidden == ShownHidden) {
    // Only the curve changed: the axes, the grid and the mains lines stay as drawn.
    Plot.setSeriesPoints(Series, std::move(Curve.Points));
    return true;
  }
  Series = SpectrumFigure::Draw(Plot, Live, true, Hidden, Band);
  ShownAxisTop = Curve.AxisTop;
  ShownHidden = Hidden;
  return true;
}
