// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Samples that hold no sound: not numbers, or far beyond full scale. One cleaner for
// every measurement of a recording, so that the spectrum, the band levels, the
// spectrogram and the calibrator see the same samples and the same note.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Samples beyond this magnitude (60 dB above full scale), and those that are not numbers,
// hold no sound; up to this fraction of a recording's samples they are set to silence
// with a note, beyond it the recording is refused.
constexpr float MaxSampleMagnitude = 1000;
constexpr double MaxUnusableSampleFraction = 0.001;

// Sets unusable samples to silence, counting them and the first one's frame.
class UnusableSamples {
 public:
  // Count interleaved samples of Channels channels (at least 1), the first of them at
  // frame StartFrame of the recording.
  void Clean(float* Samples, size_t Count, int Channels, double StartFrame);

  uint64_t Found() const { return FoundCount; }

  // After the last block: the note on the samples set to silence (empty when there were
  // none); throws AnalysisError naming Name when they are more than
  // MaxUnusableSampleFraction of TotalSamples. Rate in Hz, for the first one's time.
  std::vector<std::string> Notes(double TotalSamples, double Rate, const std::string& Name) const;

 private:
  uint64_t FoundCount = 0;
  double FirstFrame = 0;
};
