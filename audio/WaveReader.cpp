/*
 * Turns the bytes of a WAV file into 16-bit mono samples at the output rate, or into a phrase
 * saying why it cannot. ReadFile loads the file and hands it to ReadBytes, which walks the chunks
 * in file order: the format chunk must pass FormatProblem before the data chunk is converted,
 * since the conversion divides by its fields. Every refusal goes through Refuse, so no samples
 * remain beside a reason. The helpers index the bytes without range checks and rely on the walk
 * having checked the sizes first.
 */
#include "audio/WaveReader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <new>
#include <optional>

namespace {

// The caller guarantees that At + Count lies within Bytes and that Count is at most 4. The bytes
// 0x44 0xAC give 0x44 + (0xAC << 8) = 44100.
uint32_t LittleEndian(std::string_view Bytes, size_t At, size_t Count) {
  uint32_t Value = 0;
  for (size_t I = 0; I < Count; ++I)
    Value |= uint32_t(static_cast<unsigned char>(Bytes[At + I])) << (8 * I);
  return Value;
}

struct WaveFormat {
  uint16_t Tag = 0;
  uint16_t Channels = 0;
  uint32_t Rate = 0;
  uint32_t ByteRate = 0;
  uint16_t BlockAlign = 0;
  uint16_t Bits = 0;
};

constexpr uint16_t Pcm = 1;
constexpr uint16_t Extensible = 0xFFFE;

// The problem with a format, empty when it can be played.
std::string FormatProblem(const WaveFormat& F) {
  if (F.Tag != Pcm) return "it is not PCM (format tag " + std::to_string(F.Tag) + ")";
  if (F.Channels != 1 && F.Channels != 2)
    return "it has " + std::to_string(F.Channels) + " channels; only 1 or 2 can be played";
  if (F.Bits != 8 && F.Bits != 16)
    return "it has " + std::to_string(F.Bits) + " bits per sample; only 8 or 16 can be played";
  if (F.Rate < WaveReader::MinRate || F.Rate > WaveReader::MaxRate)
    return "its sample rate of " + std::to_string(F.Rate) + " Hz is outside " +
           std::to_string(WaveReader::MinRate) + " to " + std::to_string(WaveReader::MaxRate) +
           " Hz";
  // Channels and Bits are already restricted here, so a match means 1, 2 or 4 bytes: never zero,
  // which ReadBytes needs when it divides by BlockAlign.
  if (F.BlockAlign != F.Channels * F.Bits / 8)
    return "its block align of " + std::to_string(F.BlockAlign) + " bytes does not match " +
           std::to_string(F.Channels) + " channels of " + std::to_string(F.Bits) + " bits";
  // The product cannot overflow 32 bits: rate and block align have passed, so it is at most 192000
  // * 4 = 768000.
  if (F.ByteRate != F.Rate * F.BlockAlign)
    return "its byte rate of " + std::to_string(F.ByteRate) +
           " does not match its sample rate and block align";
  return {};
}

// One frame of the data as a mono sample: 8-bit samples are unsigned, channels averaged.
int16_t MonoFrame(std::string_view Data, size_t Frame, const WaveFormat& F) {
  int32_t Sum = 0;
  for (size_t Channel = 0; Channel < F.Channels; ++Channel) {
    const size_t At = Frame * F.BlockAlign + Channel * (F.Bits / 8);
    // Moves the unsigned 8-bit middle to zero and scales to 16 bits: 128 becomes 0, 0 becomes
    // -32768 and 255 becomes 32512.
    Sum += F.Bits == 8 ? (int32_t(static_cast<unsigned char>(Data[At])) - 128) * 256
                       : int32_t(static_cast<int16_t>(LittleEndian(Data, At, 2)));
  }
  return static_cast<int16_t>(Sum / F.Channels);
}

}  // namespace

WaveReader::Outcome WaveReader::Refuse(std::string Why) {
  Samples.clear();
  Reason = std::move(Why);
  return Outcome::Refused;
}

WaveReader::Outcome WaveReader::ReadFile(const std::string& FileName) {
  std::string Bytes;
  {
    // One block read: copying through stream iterators costs milliseconds per sound.
    std::ifstream In(FileName, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so the position is the file size; -1 also stands for a
    // file that did not open.
    const std::streamoff Size = In ? static_cast<std::streamoff>(In.tellg()) : -1;
    if (Size < 0) {
      Reason = "it cannot be opened";
      return Outcome::Missing;
    }
    if (static_cast<uint64_t>(Size) > MaxFileBytes)
      return Refuse("it is larger than " + std::to_string(MaxFileBytes >> 20) + " MB");
    try {
      Bytes.resize(static_cast<size_t>(Size));
    } catch (const std::bad_alloc&) {
      return Refuse("it does not fit in memory");
    }
    if (!In.seekg(0) || !In.read(Bytes.data(), Size)) {
      Reason = "it cannot be read";
      return Outcome::Missing;
    }
  }
  return ReadBytes(Bytes);
}

WaveReader::Outcome WaveReader::ReadBytes(std::string_view Bytes) {
  Samples.clear();
  Reason.clear();
  if (Bytes.size() > MaxFileBytes)
    return Refuse("it is larger than " + std::to_string(MaxFileBytes >> 20) + " MB");
  // The length test comes first, so that the two tags and the size field at byte 4 are there to be
  // read.
  if (Bytes.size() < 12 || Bytes.substr(0, 4) != "RIFF" || Bytes.substr(8, 4) != "WAVE")
    return Refuse("it is not a RIFF/WAVE file");
  // Writers that stream often leave the RIFF size wrong; the chunks must lie in the file.
  const uint64_t RiffEnd = std::min<uint64_t>(8 + uint64_t{LittleEndian(Bytes, 4, 4)}, Bytes.size());

  std::optional<WaveFormat> Format;
  for (uint64_t At = 12; At < RiffEnd;) {
    if (At + 8 > RiffEnd) return Refuse("a chunk header reaches beyond the end of the file");
    const std::string_view Id = Bytes.substr(At, 4);
    const uint64_t Size = LittleEndian(Bytes, At + 4, 4);
    const uint64_t Body = At + 8;
    // The sum is made in 64 bits, so a size near 4 GiB cannot wrap round and pass.
    if (Body + Size > RiffEnd) {
      return Refuse(Id == "data" ? "its data reaches beyond the end of the file"
                                 : "a chunk reaches beyond the end of the file");
    }
    if (Id == "fmt ") {
      if (Format) return Refuse("it has two format chunks");
      if (Size < 16) return Refuse("its format chunk is too short");
      WaveFormat F;
      F.Tag = LittleEndian(Bytes, Body, 2);
      F.Channels = LittleEndian(Bytes, Body + 2, 2);
      F.Rate = LittleEndian(Bytes, Body + 4, 4);
      F.ByteRate = LittleEndian(Bytes, Body + 8, 4);
      F.BlockAlign = LittleEndian(Bytes, Body + 12, 2);
      F.Bits = LittleEndian(Bytes, Body + 14, 2);
      // The extensible form names its real format in the first two bytes of a GUID.
      if (F.Tag == Extensible) {
        // The real tag is at bytes 24 and 25 of the chunk body, beyond the 16 bytes checked above.
        if (Size < 40) return Refuse("its extensible format chunk is too short");
        F.Tag = LittleEndian(Bytes, Body + 24, 2);
      }
      if (std::string Problem = FormatProblem(F); !Problem.empty()) return Refuse(Problem);
      Format = F;
    } else if (Id == "data") {
      if (!Format) return Refuse("its data comes before its format chunk");
      if (Size % Format->BlockAlign != 0)
        return Refuse("its data is not a whole number of sample frames");
      const uint64_t Frames = Size / Format->BlockAlign;
      // Rounds down, which keeps every output position before the end of the input: 3 frames at
      // 48000 Hz give 2 samples. Empty data gives none and still counts as read.
      const uint64_t OutputFrames = Frames * OutputRate / Format->Rate;
      if (OutputFrames > MaxOutputSamples)
        return Refuse("it is too long: more than " +
                      std::to_string(MaxOutputSamples / OutputRate) + " seconds");
      const std::string_view Data = Bytes.substr(Body, Size);
      try {
        Samples.resize(OutputFrames);
      } catch (const std::bad_alloc&) {
        return Refuse("it does not fit in memory");
      }
      if (Format->Rate == OutputRate && Format->Channels == 1 && Format->Bits == 16) {
        // The program's own files: a plain copy, the common case on every key press.
        for (size_t I = 0; I < Samples.size(); ++I)
          Samples[I] = static_cast<int16_t>(LittleEndian(Data, 2 * I, 2));
      } else if (Format->Rate == OutputRate) {
        for (size_t I = 0; I < Samples.size(); ++I) Samples[I] = MonoFrame(Data, I, *Format);
      } else {
        // Linear interpolation between the two frames around each output position.
        for (size_t I = 0; I < Samples.size(); ++I) {
          const uint64_t Scaled = uint64_t{I} * Format->Rate;
          const size_t Left = Scaled / OutputRate;
          const double Fraction = double(Scaled % OutputRate) / OutputRate;
          const int16_t A = MonoFrame(Data, Left, *Format);
          // The last frame has no right neighbour, so it is held instead of reading past the data.
          const int16_t B = Left + 1 < Frames ? MonoFrame(Data, Left + 1, *Format) : A;
          Samples[I] = static_cast<int16_t>(std::lround(A + (B - A) * Fraction));
        }
      }
      return Outcome::Read;
    }
    // Chunks start at even offsets, so an odd size is followed by a pad byte: a size of 5 moves on
    // by 6. If the last chunk lacks its pad byte, the loop simply ends.
    At = Body + Size + Size % 2;
  }
  return Refuse(Format ? "it has no data chunk" : "it has no format chunk");
}
