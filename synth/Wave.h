// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One short PCM sound in memory and its generator: a sine trimmed to whole periods with
// linear fade-in and fade-out ramps. Always mono, 44100 samples per second, 16 bits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/Failure.h"
#include "support/ReplacingFile.h"

class TWave {
 public:
  std::vector<int16_t> Left;
  std::vector<int16_t> Right;
  int32_t DataSize = 0;
  int32_t SampleCount = 0;
  int16_t Channels = 1;
  int32_t SampleRate = 44100;
  int32_t ByteRate = 0;
  int16_t BitsPerSample = 16;

  TWave();  // Create
  void UpdateByteRate();

  // Fills the buffer; a failure leaves it unchanged.
  [[nodiscard]] Outcome GenerateSinus(double Frequency, double Duration, double Amplitude,
                                      double Transition);

  // Writes the buffer as a RIFF/WAVE file, replacing FileName only once the whole file
  // is written; the failure is an "IOError" naming the file and the reason.
  [[nodiscard]] Outcome SaveToFile(const std::string& FileName,
                                   FileDurability Durability = FileDurability::Synced) const;
  // The first step of SaveToFile: the file written beside FileName, which replaces it
  // once committed (alone, or in a ReplacingFileGroup).
  Result<ReplacingFile> WriteReplacement(const std::string& FileName) const;

  // The samples of the first channel, SampleCount of them.
  std::vector<int16_t> Samples() const;
};
