// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A random amplitude envelope: a base level with randomly placed, randomly high and long
// peaks whose bell-shaped flanks wrap around the end of the sound, so that the looped
// sound has no seam. One 32-bit gain per sample.

#include <cstdint>
#include <vector>

#include "support/Failure.h"
#include "synth/EnvelopeParams.h"

class TWave;

class TEnvelope {
 public:
  std::vector<float> Left;
  std::vector<float> Right;
  int32_t SampleCount = 0;
  int32_t SampleRate = 0;
  double Duration = 0;
  double LastDuration = 0;
  int32_t PeakCount = 0;
  EnvelopeParams Params{0, 0, 0, 0, 0, 0, 0, 0};  // those of the last course generated
  bool Generated = false;

  void AdaptToWave(const TWave& Wave);
  // Generate, unless a course was generated with these parameters for this duration.
  [[nodiscard]] Outcome GenerateIfChanged(const EnvelopeParams& Params);
  // A new random course; a failure when there are no samples or no memory for them.
  [[nodiscard]] Outcome Generate(const EnvelopeParams& Params);
  // Multiplies the gains into the samples of Wave.
  void DeformWave(TWave& Wave) const;
};
