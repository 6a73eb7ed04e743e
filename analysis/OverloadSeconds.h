// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seconds of a stream in which a sample reaches full scale: such a second is
// overloaded (IEC 61672-1:2013, 5.11, asks a meter to indicate it), its levels are not
// those of the sound. Memory: one bit per second (22 kB for 48 hours).

#include <cstddef>
#include <cstdint>
#include <vector>

class OverloadSeconds {
 public:
  // SampleRate in Hz; FullScale: the magnitude at which a sample is at full scale (1 for
  // float samples, (2^(N-1) - 1) / 2^(N-1) for N-bit integers, whose negative limit is -1).
  OverloadSeconds(double SampleRate, float FullScale);

  // The next Count samples of the stream.
  void Push(const float* Samples, size_t Count);
  // Takes in the seconds of the stretch that follows this one (from its first second on).
  void Join(const OverloadSeconds& Later);

  float FullScale() const { return Limit; }
  // Second is counted from the stream's start (second 0 covers its first SampleRate samples).
  bool Overloaded(size_t Second) const { return Second < Flags.size() && Flags[Second]; }
  size_t Count() const { return Total; }
  // One flag per second pushed (a last second cut short included).
  const std::vector<bool>& Marks() const { return Flags; }

 private:
  double Rate;
  float Limit;
  uint64_t Frames = 0;
  std::vector<bool> Flags;
  size_t Total = 0;
};
