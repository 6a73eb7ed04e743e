#pragma once
// Reads a RIFF/WAVE file for the player: checks every header field before it is used
// and turns the samples into 16-bit mono at the output rate. Anything outside what it
// can play safely is refused with a reason the user can read: PCM only, 1 or 2 channels,
// 8 or 16 bits, a sample rate from MinRate to MaxRate, block align and byte rate that
// match, every chunk inside the file, and bounded sizes, so that no file can make it
// divide by zero or ask for an absurd amount of memory.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class WaveReader {
 public:
  static constexpr uint32_t OutputRate = 44100;
  static constexpr uint32_t MinRate = 4000;
  static constexpr uint32_t MaxRate = 192000;
  // About 3.4 hours of output, 1 GiB in memory; the file itself may not be larger.
  static constexpr uint64_t MaxOutputSamples = uint64_t{1} << 29;
  static constexpr uint64_t MaxFileBytes = uint64_t{1} << 30;

  enum class Outcome { Read, Missing, Refused };

  // Reads FileName whole; Missing when it cannot be opened or read.
  Outcome ReadFile(const std::string& FileName);
  // Reads a file's bytes held in memory.
  Outcome ReadBytes(std::string_view Bytes);

  // After Read: the samples, mono at OutputRate.
  std::vector<int16_t> TakeSamples() { return std::move(Samples); }
  // After Refused or Missing: why, as a phrase ("it has 3 channels").
  const std::string& Problem() const { return Reason; }

 private:
  Outcome Refuse(std::string Why);
  std::vector<int16_t> Samples;
  std::string Reason;
};
