// The checked WAV reader: what it plays, what it refuses and why, and a seeded fuzz run
// of random and mutated files that must never crash it or make it allocate beyond the
// file's worth of samples.
#include "audio/WaveReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "../testkit/TestHome.h"
#include "WaveFixture.h"

namespace {

using Outcome = WaveReader::Outcome;

std::vector<int16_t> Read(const std::string& Bytes) {
  WaveReader Reader;
  EXPECT_EQ(Reader.ReadBytes(Bytes), Outcome::Read) << Reader.Problem();
  return Reader.TakeSamples();
}

TEST(WaveReaderTest, PlaysMonoSixteenBitAtTheOutputRateUnchanged) {
  const std::vector<int16_t> Samples{0, 1, -1, 32767, -32768, 1234};
  EXPECT_EQ(Read(WaveBytes(PcmFields(1, 44100, 16), SampleBytes(Samples))), Samples);
  EXPECT_TRUE(Read(WaveBytes(PcmFields(1, 44100, 16), "")).empty());
}

TEST(WaveReaderTest, ConvertsStereoEightBitsAndOtherRates) {
  // Stereo: the channels' mean.
  EXPECT_EQ(Read(WaveBytes(PcmFields(2, 44100, 16), SampleBytes({100, 300, -5, -7}))),
            (std::vector<int16_t>{200, -6}));
  // 8 bits are unsigned around 128.
  EXPECT_EQ(Read(WaveBytes(PcmFields(1, 44100, 8), std::string("\x80\xFF\x00", 3))),
            (std::vector<int16_t>{0, 127 * 256, -128 * 256}));
  // Half the rate: twice the samples, the new ones halfway between.
  EXPECT_EQ(Read(WaveBytes(PcmFields(1, 22050, 16), SampleBytes({0, 1000, -1000}))),
            (std::vector<int16_t>{0, 500, 1000, 0, -1000, -1000}));
  // The extensible form of PCM.
  std::string Extensible = WaveBytes(PcmFields(1, 44100, 16), SampleBytes({5, 6}));
  Extensible[20] = '\xFE';
  Extensible[21] = '\xFF';
  Extensible.replace(16, 4, std::string("\x28\0\0\0", 4));  // a 40-byte format chunk
  std::string Tail(24, '\0');
  Tail[0] = 22;    // cbSize
  Tail[8] = 1;     // the GUID of PCM begins with 1
  Extensible.insert(36, Tail);
  Extensible.replace(4, 4, std::string(1, char(Extensible.size() - 8)) + std::string(3, '\0'));
  EXPECT_EQ(Read(Extensible), (std::vector<int16_t>{5, 6}));
}

struct RefusedCase {
  const char* Name;
  std::string Bytes;
  const char* Reason;
};

WaveFields With(void (*Change)(WaveFields&)) {
  WaveFields F;
  Change(F);
  return F;
}

TEST(WaveReaderTest, RefusesEveryFieldItCannotUseSafely) {
  const std::string Data = SampleBytes({1, 2, 3, 4});
  const std::string Good = WaveBytes(WaveFields{}, Data);
  std::string DataBeyond = Good;
  DataBeyond[40] = 100;  // data size 100 in a file with 8 bytes of data
  std::string DataFirst = "RIFF" + Good.substr(4, 8) + Good.substr(36) + Good.substr(12, 24);
  std::string NoData = Good.substr(0, 36);
  NoData[4] = 28;
  std::string ShortFormat = Good;
  ShortFormat[16] = 14;
  const std::vector<RefusedCase> Cases{
      {"Text", "RIFF....WAVEnothing useful here", "chunk reaches beyond the end"},
      {"NotRiff", "RIFX" + Good.substr(4), "not a RIFF/WAVE file"},
      {"Empty", "", "not a RIFF/WAVE file"},
      {"Float", WaveBytes(With([](WaveFields& F) { F.Tag = 3; F.Bits = 32; F.BlockAlign = 4; F.ByteRate = 176400; }), Data), "not PCM"},
      {"NoChannels", WaveBytes(With([](WaveFields& F) { F.Channels = 0; F.BlockAlign = 0; F.ByteRate = 0; }), Data), "0 channels"},
      {"ThreeChannels", WaveBytes(PcmFields(3, 44100, 16), Data), "3 channels"},
      // Passed the old check (0 = 1 x 4 / 8) and divided by zero.
      {"FourBitsBlockAlignZero", WaveBytes(With([](WaveFields& F) { F.Bits = 4; F.BlockAlign = 0; F.ByteRate = 0; }), Data), "4 bits per sample"},
      {"TwentyFourBits", WaveBytes(PcmFields(1, 44100, 24), Data + "xx"), "24 bits per sample"},
      // Asked for tens of gigabytes to convert to 44100 Hz.
      {"OneSamplePerSecond", WaveBytes(PcmFields(1, 1, 16), Data), "sample rate of 1 Hz"},
      {"RateTooHigh", WaveBytes(PcmFields(1, 384000, 16), Data), "sample rate of 384000 Hz"},
      {"BlockAlign", WaveBytes(With([](WaveFields& F) { F.BlockAlign = 4; }), Data), "block align of 4 bytes"},
      {"ByteRate", WaveBytes(With([](WaveFields& F) { F.ByteRate = 1; }), Data), "byte rate of 1"},
      {"DataBeyondTheFile", DataBeyond, "data reaches beyond the end"},
      {"HalfAFrame", WaveBytes(PcmFields(1, 44100, 16), "abc"), "whole number of sample frames"},
      {"DataBeforeFormat", DataFirst, "data comes before its format"},
      {"NoData", NoData, "no data chunk"},
      {"ShortFormat", ShortFormat, "format chunk is too short"},
  };
  for (const RefusedCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    WaveReader Reader;
    EXPECT_EQ(Reader.ReadBytes(C.Bytes), Outcome::Refused);
    EXPECT_NE(Reader.Problem().find(C.Reason), std::string::npos) << Reader.Problem();
    EXPECT_TRUE(Reader.TakeSamples().empty());
  }
}

TEST(WaveReaderTest, TellsAMissingFileFromARefusedOne) {
  WaveReader Reader;
  EXPECT_EQ(Reader.ReadFile(TestHomeFolder() + "/missing.wav"), Outcome::Missing);
  // A file beyond the size limit is refused before it is read (sparse, so it costs nothing).
  const std::string Huge = TestHomeFolder() + "/huge.wav";
  std::ofstream(Huge) << WaveBytes(WaveFields{}, "");
  std::filesystem::resize_file(Huge, WaveReader::MaxFileBytes + 1);
  EXPECT_EQ(Reader.ReadFile(Huge), Outcome::Refused);
  EXPECT_NE(Reader.Problem().find("larger than 1024 MB"), std::string::npos) << Reader.Problem();
  const std::string Good = TestHomeFolder() + "/good.wav";
  WriteWaveFile(Good, {3, 2, 1});
  EXPECT_EQ(Reader.ReadFile(Good), Outcome::Read);
  EXPECT_EQ(Reader.TakeSamples(), (std::vector<int16_t>{3, 2, 1}));
}

// Random files and valid files with random header bytes, sizes and fields: each is read
// or refused with a reason, and never yields more samples than its data can make at the
// lowest rate. The sanitizers of the test build catch any bad access on the way.
TEST(WaveReaderTest, FuzzedHeadersAreReadOrRefusedSafely) {
  std::mt19937 Random(20261216);
  auto Below = [&Random](size_t Limit) { return std::uniform_int_distribution<size_t>(0, Limit - 1)(Random); };
  const std::string Valid = WaveBytes(PcmFields(2, 22050, 16), SampleBytes(std::vector<int16_t>(64, 1000)));
  const uint32_t Interesting[] = {0, 1, 2, 3, 4, 7, 8, 16, 255, 4000, 44100, 65535, 0x7FFFFFFF, 0xFFFFFFFF};
  int ReadCount = 0, Refused = 0;
  for (int Input = 0; Input < 20000; ++Input) {
    std::string Bytes;
    switch (Input % 3) {
      case 0:  // random bytes behind a RIFF/WAVE start
        Bytes = "RIFF    WAVE";
        Bytes.resize(12 + Below(80));
        for (size_t I = 4; I < Bytes.size(); ++I)
          if (I < 8 || I >= 12) Bytes[I] = static_cast<char>(Below(256));
        break;
      case 1:  // random header bytes of a valid file
        Bytes = Valid;
        for (size_t Flips = 1 + Below(4); Flips > 0; --Flips)
          Bytes[4 + Below(40)] = static_cast<char>(Below(256));
        break;
      default: {  // a chosen value in one of the header's size and format fields
        Bytes = Valid;
        const size_t Fields[][2] = {{4, 4}, {16, 4}, {20, 2}, {22, 2}, {24, 4}, {28, 4}, {32, 2}, {34, 2}, {40, 4}};
        const auto& Field = Fields[Below(std::size(Fields))];
        const uint32_t Value = Interesting[Below(std::size(Interesting))];
        for (size_t I = 0; I < Field[1]; ++I) Bytes[Field[0] + I] = static_cast<char>(Value >> (8 * I));
        if (Below(4) == 0) Bytes.resize(Bytes.size() - Below(8));
      }
    }
    WaveReader Reader;
    const Outcome Result = Reader.ReadBytes(Bytes);
    const std::vector<int16_t> Samples = Reader.TakeSamples();
    if (Result == Outcome::Read) {
      ++ReadCount;
      ASSERT_LE(Samples.size(), Bytes.size() * WaveReader::OutputRate / WaveReader::MinRate)
          << "input " << Input;
    } else {
      ++Refused;
      ASSERT_EQ(Result, Outcome::Refused) << "input " << Input;
      ASSERT_FALSE(Reader.Problem().empty()) << "input " << Input;
      ASSERT_TRUE(Samples.empty());
    }
  }
  // Both ways were taken often enough for the run to mean something.
  EXPECT_GT(ReadCount, 500);
  EXPECT_GT(Refused, 5000);
}

}  // namespace
