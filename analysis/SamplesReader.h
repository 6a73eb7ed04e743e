// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A mono recording in memory (a microphone's) read as a recording: what the measurements
// of a file are also fed with.

#include <algorithm>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/RecordingReader.h"

class SamplesReader : public RecordingReader {
 public:
  // Mono stays the caller's while the reader lives; SampleRate in Hz.
  SamplesReader(const std::vector<float>& Mono, double SampleRate) : Mono(Mono), Rate(SampleRate) {}

  double SampleRate() const override { return Rate; }
  int Channels() const override { return 1; }
  int64_t Frames() const override { return static_cast<int64_t>(Mono.size()); }
  bool Seekable() const override { return true; }
  float FullScale() const override { return 1; }
  bool Lossy() const override { return false; }

  size_t Read(float* Interleaved, size_t Frames) override {
    const size_t Count = std::min(Frames, Mono.size() - Position);
    std::copy_n(Mono.begin() + static_cast<std::ptrdiff_t>(Position), Count, Interleaved);
    Position += Count;
    return Count;
  }
  void Seek(int64_t Frame) override {
    if (Frame < 0 || Frame > Frames()) throw AnalysisError("the recording has no frame " + std::to_string(Frame) + ".");
    Position = static_cast<size_t>(Frame);
  }

 private:
  const std::vector<float>& Mono;
  double Rate;
  size_t Position = 0;
};
