// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ear against the measurement: does the median of the blind matches lie on a peak of
// a recording's spectrum, or on a harmonic or subharmonic of one, within the spectrum's
// resolution? A hum heard as a sound in the air should match a peak; an octave error of
// the ear matches a harmonic or subharmonic of it.

#include <string>
#include <vector>

#include "analysis/PeakFinder.h"

enum class EarVerdictKind {
  Peak,         // within the resolution of a peak
  Harmonic,     // within Order x resolution of Order x a peak
  Subharmonic,  // within the resolution of a peak / Order
  NoPeak,       // none of these (or the recording has no peak)
  NoMatches,    // no median to compare
};

struct EarVerdict {
  EarVerdictKind Kind = EarVerdictKind::NoMatches;
  double MedianHz = 0;
  double ToleranceHz = 0;  // how close it had to lie
  double PeakHz = 0;       // the peak it lies on; for NoPeak the nearest peak, 0 without one
  int Order = 1;           // of the harmonic or subharmonic
  // "The median 38.60 Hz lies within 0.05 Hz of the peak at 38.62 Hz.", "... of 2 × 19.31
  // Hz, a harmonic of the peak at 19.31 Hz.", "... of 38.62 Hz / 2, a subharmonic of the
  // peak at 38.62 Hz.", or "No peak ..." with the nearest one. Where the uncertainty of the
  // median sets the tolerance, the text says so and names the resolution.
  std::string Text;
};

// The verdict for MedianHz (NaN when there are no matches), known to within
// MedianUncertaintyHz (0 when unknown), against Peaks of a spectrum of ResolutionHz. A
// median lies on a peak within the larger of the resolution and its uncertainty; on the
// Order-th harmonic of a peak within the larger of Order x the resolution and the
// uncertainty; on a subharmonic (a peak / Order) within the larger of the resolution and
// the uncertainty. A peak itself comes first (the nearest); then the lowest order, 2 to
// HighestNamedHarmonic, at which the median is a harmonic or a subharmonic of a peak (a
// harmonic before a subharmonic of the same order, the nearest peak of the kind).
EarVerdict JudgeMedian(double MedianHz, double MedianUncertaintyHz, const std::vector<SpectrumPeak>& Peaks,
                       double ResolutionHz);
