#pragma once
// One short PCM sound in memory and its generator: a sine trimmed to whole periods with
// linear fade-in and fade-out ramps. Always mono, 44100 samples per second, 16 bits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

  // Fills the buffer; Status 0 when filled, -1 after an error box (buffer unchanged).
  void GenerateSinus(double Frequency, double Duration, double Amplitude, double Transition,
                     int32_t& Status);

  // Writes the buffer as a RIFF/WAVE file, replacing FileName only once the whole file
  // is written; Status 0 when written, -1 after an IOError box.
  void SaveToFile(const std::string& FileName, int32_t& Status,
                  FileDurability Durability = FileDurability::Synced) const;
  // The first step of SaveToFile: the file written beside FileName, which replaces it
  // once committed (alone, or in a ReplacingFileGroup); nothing after an IOError box.
  std::optional<ReplacingFile> WriteReplacement(const std::string& FileName) const;
};
