#pragma once
// Writes small WAV files for the player tests: a 44-byte RIFF/WAVE header and the samples.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

inline void WriteWaveFile(const std::string& Path, const std::vector<int16_t>& Samples,
                          uint16_t Channels = 1, uint32_t Rate = 44100) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  auto Put = [&Out](uint32_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I) Out.put(static_cast<char>((Value >> (8 * I)) & 0xFF));
  };
  const uint32_t DataSize = static_cast<uint32_t>(Samples.size() * 2);
  Out.write("RIFF", 4);
  Put(36 + DataSize, 4);
  Out.write("WAVEfmt ", 8);
  Put(16, 4);
  Put(1, 2);  // PCM
  Put(Channels, 2);
  Put(Rate, 4);
  Put(Rate * Channels * 2, 4);
  Put(Channels * 2, 2);
  Put(16, 2);
  Out.write("data", 4);
  Put(DataSize, 4);
  for (int16_t Sample : Samples) Put(static_cast<uint16_t>(Sample), 2);
}
