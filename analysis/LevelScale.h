// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Levels from mean squares, in the convention of the spectrum: a sine of peak amplitude
// A (full scale 1) has the mean square A^2 / 2 and reads 20 log10(A) dBFS, so a
// full-scale sine reads 0 dBFS. A calibration offset X says "a 0 dBFS sine is X dB SPL";
// with it a sine reads its sound pressure level (its RMS pressure re 20 uPa), which is
// what a calibrator's "94 dB" and a sound level meter mean.

#include <optional>
#include <string>

// Below this level no converter records a sound (the step of 24 bits lies at -144 dBFS):
// digital silence, whose "level" tells nothing.
inline constexpr double DigitalSilenceDbfs = -150;

struct LevelScale {
  std::optional<double> OffsetDb;  // dB SPL of a 0 dBFS sine; none: levels in dBFS

  // True when Level, read on this scale, lies below DigitalSilenceDbfs.
  bool Silent(double Level) const { return Level - OffsetDb.value_or(0) < DigitalSilenceDbfs; }

  bool Calibrated() const { return OffsetDb.has_value(); }
  // 10 log10(MeanSquare / 0.5) + offset; digital silence reads -300 dBFS, never -inf.
  double Level(double MeanSquare) const;
  // "dB SPL" or "dBFS".
  std::string Unit() const;
};
