// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The live picture of a recording in progress: the microphone's samples go in as they
// arrive, and the spectrum of what was recorded so far is drawn in the plot, at most
// PicturesPerSecond times per second of sound and only when new samples have come. Between
// changes of the level axis or of "Hide", only the curve is drawn anew.

#include <cstddef>
#include <memory>

#include "analysis/PeakFinder.h"

class SpectrumAnalyser;
class TPlotWidget;

class TLiveSpectrum {
 public:
  // The picture keeps the resolution of an 8 s window whatever the length of the recording
  // (finer than a pixel of the plot from about 25 Hz up), and shows it anew twice per
  // second of sound: so it costs about five times the analysis of the same sound. The
  // analysis of the whole recording afterwards resolves as finely as its length allows.
  static constexpr double ResolutionHz = 0.125;
  static constexpr double PicturesPerSecond = 2;

  // Band: the band shown.
  TLiveSpectrum(TPlotWidget& Plot, double InputRate, double ExpectedSeconds, const PeakSearch& Band);
  ~TLiveSpectrum();

  void Push(const float* Samples, size_t Count);
  // Draws the spectrum again when enough new sound has come since the last picture;
  // Hidden leaves out every frequency as a number. True when it drew.
  bool Refresh(bool Hidden);

 private:
  TPlotWidget& Plot;
  PeakSearch Band;
  std::unique_ptr<SpectrumAnalyser> Analyser;
  size_t SamplesPerPicture;
  size_t SinceLastPicture = 0;
  int Series = -1;  // the curve drawn, none before the first picture
  double ShownAxisTop = 0;
  bool ShownHidden = false;
};
