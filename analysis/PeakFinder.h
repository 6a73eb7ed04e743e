// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The peaks of a spectrum: located between the bins, with their level and how far they
// stand above the local noise floor.

#include <cstddef>
#include <optional>
#include <vector>

#include "analysis/WelchSpectrum.h"

struct SpectrumPeak {
  double FrequencyHz = 0;
  double LevelDbfs = 0;     // level of a sine's peak amplitude
  double ProminenceDb = 0;  // above the median level around the peak
};

struct PeakSearch {
  double FromHz = 10;
  double ToHz = 500;
  size_t MaxCount = 10;
  // The spectrum's resolution (sample rate / window length) wanted; 0: as fine as the
  // recording allows while still averaging AveragedWindows windows.
  double ResolutionHz = 0;
  // With ResolutionHz 0: the half-overlapping windows the recording is cut into and
  // averaged (more give a smoother floor at a coarser resolution).
  size_t AveragedWindows = 5;
  // When given, the prominence a peak needs instead of the significance rule below: for a
  // caller that sets its own (a frequency track of single-window steps).
  std::optional<double> MinProminenceDb;
};

// The strongest peaks between FromHz and ToHz, strongest first. A peak is the highest
// point within 2.5 resolution bins on either side, which keeps the side lobes of a
// strong tone out while two tones four bins apart are both found; its frequency and
// level come from a parabola through the three highest values of the dB spectrum. Only
// peaks that stand out of the noise are listed: their prominence at least the
// SignificantProminenceDb of the spectrum's averaged windows and the band's bins
// (analysis/PeakSignificance.h).
std::vector<SpectrumPeak> FindPeaks(const PowerSpectrum& Spectrum, const PeakSearch& Search);
