#pragma once
// Writes small WAV files for the player and reader tests: a RIFF/WAVE file with a 16-byte
// format chunk whose every field a test may set, and the data.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The format chunk's fields; the defaults are 16-bit mono at 44100 Hz.
struct WaveFields {
  uint16_t Tag = 1;  // PCM
  uint16_t Channels = 1;
  uint32_t Rate = 44100;
  uint32_t ByteRate = 88200;
  uint16_t BlockAlign = 2;
  uint16_t Bits = 16;
};

// The fields of a consistent PCM format.
inline WaveFields PcmFields(uint16_t Channels, uint32_t Rate, uint16_t Bits) {
  const uint16_t BlockAlign = static_cast<uint16_t>(Channels * Bits / 8);
  return {1, Channels, Rate, Rate * BlockAlign, BlockAlign, Bits};
}

// A whole file: RIFF header, format chunk, data chunk holding Data.
inline std::string WaveBytes(const WaveFields& F, const std::string& Data) {
  std::string Bytes;
  auto Put = [&Bytes](uint32_t Value, int Count) {
    for (int I = 0; I < Count; ++I) Bytes.push_back(static_cast<char>((Value >> (8 * I)) & 0xFF));
  };
  Bytes += "RIFF";
  Put(static_cast<uint32_t>(36 + Data.size() + Data.size() % 2), 4);
  Bytes += "WAVEfmt ";
  Put(16, 4);
  Put(F.Tag, 2);
  Put(F.Channels, 2);
  Put(F.Rate, 4);
  Put(F.ByteRate, 4);
  Put(F.BlockAlign, 2);
  Put(F.Bits, 2);
  Bytes += "data";
  Put(static_cast<uint32_t>(Data.size()), 4);
  Bytes += Data;
  if (Data.size() % 2) Bytes.push_back('\0');
  return Bytes;
}

// 16-bit samples as little-endian data bytes.
inline std::string SampleBytes(const std::vector<int16_t>& Samples) {
  std::string Data;
  for (int16_t Sample : Samples) {
    Data.push_back(static_cast<char>(static_cast<uint16_t>(Sample) & 0xFF));
    Data.push_back(static_cast<char>(static_cast<uint16_t>(Sample) >> 8));
  }
  return Data;
}

inline void WriteWaveFile(const std::string& Path, const std::vector<int16_t>& Samples,
                          uint16_t Channels = 1, uint32_t Rate = 44100) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc)
      << WaveBytes(PcmFields(Channels, Rate, 16), SampleBytes(Samples));
}
