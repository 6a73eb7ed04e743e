// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/batch/WaveFileCheck.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t Read32(const std::string& Bytes, size_t At) {
  uint32_t Value = 0;
  std::memcpy(&Value, Bytes.data() + At, 4);
  return Value;
}

uint16_t Read16(const std::string& Bytes, size_t At) {
  uint16_t Value = 0;
  std::memcpy(&Value, Bytes.data() + At, 2);
  return Value;
}

}  // namespace

void ExpectWaveFile(const std::string& Path, int32_t SampleCount) {
  const std::string Bytes = ReadWholeFile(Path);
  ASSERT_EQ(Bytes.size(), 44u + 2u * SampleCount) << Path;
  EXPECT_EQ(Bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(Read32(Bytes, 4), Bytes.size() - 8);
  EXPECT_EQ(Bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Read32(Bytes, 16), 16u);
  EXPECT_EQ(Read16(Bytes, 20), 1u);       // PCM
  EXPECT_EQ(Read16(Bytes, 22), 1u);       // mono
  EXPECT_EQ(Read32(Bytes, 24), 44100u);   // samples per second
  EXPECT_EQ(Read32(Bytes, 28), 88200u);   // bytes per second
  EXPECT_EQ(Read16(Bytes, 32), 2u);       // block align
  EXPECT_EQ(Read16(Bytes, 34), 16u);      // bits per sample
  EXPECT_EQ(Bytes.substr(36, 4), "data");
  EXPECT_EQ(Read32(Bytes, 40), 2u * SampleCount);
}

int32_t PeakSample(const std::string& Path) {
  const std::string Bytes = ReadWholeFile(Path);
  int32_t Peak = 0;
  for (size_t At = 44; At + 1 < Bytes.size(); At += 2)
    Peak = std::max(Peak, std::abs(static_cast<int32_t>(static_cast<int16_t>(Read16(Bytes, At)))));
  return Peak;
}
