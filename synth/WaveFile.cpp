// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "support/ReplacingFile.h"
#include "synth/IOError.h"
#include "synth/Wave.h"

namespace {

constexpr size_t HeaderSize = 44;

class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::byte* Out) : Out(Out) {}
  void Text(const char (&Id)[5]) {
    std::memcpy(Out, Id, 4);
    Out += 4;
  }
  void Number(uint32_t Value, int Bytes) {
    for (int B = 0; B < Bytes; ++B) *Out++ = static_cast<std::byte>((Value >> (8 * B)) & 255);
  }

 private:
  std::byte* Out;
};

std::array<std::byte, HeaderSize> Header(const TWave& Wave) {
  std::array<std::byte, HeaderSize> Bytes;
  LittleEndianWriter Out(Bytes.data());
  Out.Text("RIFF");
  Out.Number(static_cast<uint32_t>(Wave.DataSize) + 36, 4);
  Out.Text("WAVE");
  Out.Text("fmt ");
  Out.Number(16, 4);
  Out.Number(1, 2);
  Out.Number(static_cast<uint16_t>(Wave.Channels), 2);
  Out.Number(static_cast<uint32_t>(Wave.SampleRate), 4);
  Out.Number(static_cast<uint32_t>(Wave.ByteRate), 4);
  Out.Number(static_cast<uint16_t>(Wave.Channels * (Wave.BitsPerSample / 8)), 2);
  Out.Number(static_cast<uint16_t>(Wave.BitsPerSample), 2);
  Out.Text("data");
  Out.Number(static_cast<uint32_t>(Wave.DataSize), 4);
  return Bytes;
}

// The sample data frame by frame (left, then right with two channels): 16 bits as
// little-endian two's complement, 8 bits as the high byte offset by 128.
std::vector<std::byte> EncodedSamples(const TWave& Wave) {
  const bool TwoChannels = Wave.Channels == 2;
  const bool EightBits = Wave.BitsPerSample == 8;
  std::vector<std::byte> Bytes;
  Bytes.reserve(static_cast<size_t>(Wave.SampleCount) * (TwoChannels ? 2 : 1) *
                (EightBits ? 1 : 2));
  const auto Put = [&](int16_t Sample) {
    const auto Bits = static_cast<uint16_t>(Sample);
    if (EightBits) {
      Bytes.push_back(static_cast<std::byte>((Bits >> 8) ^ 0x80));
    } else {
      Bytes.push_back(static_cast<std::byte>(Bits & 255));
      Bytes.push_back(static_cast<std::byte>(Bits >> 8));
    }
  };
  for (int32_t I = 0; I < Wave.SampleCount; ++I) {
    Put(Wave.Left[I]);
    if (TwoChannels) Put(Wave.Right[I]);
  }
  return Bytes;
}

}  // namespace

Result<ReplacingFile> TWave::WriteReplacement(const std::string& FileName) const {
  ReplacingFile File;
  if (const int Error = File.Open(FileName))
    return IOFailure("Writing  " + FileName + "  failed.\r\rMaybe this file is opened by another program.",
                     IOCodeOfWrite(Error, FileName));

  const auto HeaderBytes = Header(*this);
  // A mono 16-bit buffer on a little-endian machine already holds the bytes of the file.
  const bool StoredAsInFile =
      Channels == 1 && BitsPerSample == 16 && std::endian::native == std::endian::little;
  std::vector<std::byte> Encoded;
  std::span<const std::byte> Data;
  if (StoredAsInFile) {
    Data = std::as_bytes(std::span(Left.data(), static_cast<size_t>(SampleCount)));
  } else {
    Encoded = EncodedSamples(*this);
    Data = Encoded;
  }
  if (Outcome Problem = WriteFailure(File.Write({HeaderBytes, Data}), FileName)) return *Problem;
  return File;
}

Outcome TWave::SaveToFile(const std::string& FileName, FileDurability Durability) const {
  Result<ReplacingFile> File = WriteReplacement(FileName);
  if (!File.Ok()) return File.Problem();
  return WriteFailure(File.Value().Commit(Durability), FileName);
}
