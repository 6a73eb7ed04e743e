// SPDX-License-Identifier: GPL-3.0-or-later
// A night's recording written to FLAC as it comes in, and what happens when the disk fills.

#include <cmath>
#include <filesystem>
#include <numbers>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis/AnalysisError.h"
#include "analysis/RecordingWriter.h"
#include "analysis/SoundFile.h"
#include "tests/testkit/FlacHeader.h"
#include "tests/testkit/SmallDisk.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;

namespace {

const ClockTime Start{2026, 12, 16, 23, 0, 0};

std::vector<float> Block(size_t Count, size_t First) {
  std::vector<float> Samples(Count);
  // A tone with noise in it, which FLAC cannot squeeze much.
  uint32_t Seed = static_cast<uint32_t>(First) * 2654435761u + 1;
  for (size_t I = 0; I < Count; ++I) {
    Seed = Seed * 1664525u + 1013904223u;
    Samples[I] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 50 * static_cast<double>(First + I) / 48000) +
                                    0.2 * (static_cast<double>(Seed >> 8) / (1 << 24) - 0.5));
  }
  return Samples;
}

// Reads the whole file back.
std::vector<float> ReadBack(const std::string& Path) {
  SoundFileReader Reader(Path);
  EXPECT_EQ(Reader.Channels(), 1);
  std::vector<float> All, Part(1 << 16);
  for (size_t Count; (Count = Reader.Read(Part.data(), Part.size())) > 0;) All.insert(All.end(), Part.begin(), Part.begin() + static_cast<std::ptrdiff_t>(Count));
  return All;
}

TEST(RecordingWriter, WritesTheSamplesToAFileNamedAfterTheStart) {
  RecordingWriter Writer(TestHomeFolder(), Start, 48000);
  ASSERT_TRUE(Writer.Writing()) << Writer.Error();
  EXPECT_EQ(Writer.Path(), TestHomeFolder() + "/Recording_2026-12-16_23-00-00.flac");
  std::vector<float> Sent;
  for (size_t First = 0; First < 3 * 48000; First += 4800) {
    const std::vector<float> Samples = Block(4800, First);
    ASSERT_TRUE(Writer.Append(Samples.data(), Samples.size()));
    Sent.insert(Sent.end(), Samples.begin(), Samples.end());
  }
  EXPECT_TRUE(Writer.Close());
  EXPECT_EQ(Writer.Error(), "");
  EXPECT_DOUBLE_EQ(Writer.SecondsWritten(), 3);
  const std::vector<float> Read = ReadBack(Writer.Path());
  ASSERT_EQ(Read.size(), Sent.size());
  double Worst = 0;
  for (size_t I = 0; I < Read.size(); ++I) Worst = std::max(Worst, std::abs(double{Read[I]} - Sent[I]));
  EXPECT_LT(Worst, 1e-6);  // 24 bits
}

TEST(RecordingWriter, NamesTheInputDeviceInItsTags) {
  std::string Path;
  {
    RecordingWriter Writer(TestHomeFolder(), Start, 48000, "UMIK-1: USB Audio (hw:2,0)");
    ASSERT_TRUE(Writer.Writing()) << Writer.Error();
    const std::vector<float> Samples = Block(4800, 0);
    ASSERT_TRUE(Writer.Append(Samples.data(), Samples.size()));
    ASSERT_TRUE(Writer.Close());
    Path = Writer.Path();
  }
  EXPECT_EQ(RecordedInputDevice(Path), "UMIK-1: USB Audio (hw:2,0)");
  EXPECT_EQ(ReadBack(Path).size(), 4800u);
  // A recording without the tag, and a file that is no recording, name none.
  const std::string Wav = TestHomeFolder() + "/plain.wav";
  WriteMonoWav(Wav, Block(4800, 0), 48000);
  EXPECT_EQ(RecordedInputDevice(Wav), "");
  EXPECT_EQ(RecordedInputDevice(TestHomeFolder() + "/none.flac"), "");
}

TEST(RecordingWriter, NeverOverwritesAnEarlierRecordingAndSaysWhy) {
  const std::string Path = TestHomeFolder() + "/" + RecordingFileName(Start);
  WriteWholeFile(Path, "an earlier night");
  RecordingWriter Writer(TestHomeFolder(), Start, 48000);
  EXPECT_FALSE(Writer.Writing());
  EXPECT_EQ(Writer.Error(), Path + ": cannot be made (File exists).");
  EXPECT_EQ(ReadWholeFile(Path), "an earlier night");
  RecordingWriter Nowhere(TestHomeFolder() + "/missing", Start, 48000);
  EXPECT_THAT(Nowhere.Error(), HasSubstr("(No such file or directory)"));
}

// A real full disk: the writer stops, says so, and the file holds a readable recording
// of what was written before.
TEST(RecordingWriter, AFullDiskStopsTheRecordingAndKeepsWhatWasWritten) {
  const std::string Folder = TestHomeFolder() + "/small";
  const SmallDisk Disk(Folder, 256 * 1024);
  if (!Disk.Mounted()) GTEST_SKIP() << Disk.Reason();
  RecordingWriter Writer(Folder, Start, 48000);
  ASSERT_TRUE(Writer.Writing()) << Writer.Error();
  size_t First = 0;
  for (; First < 600 * 48000; First += 4800) {
    const std::vector<float> Samples = Block(4800, First);
    if (!Writer.Append(Samples.data(), Samples.size())) break;
  }
  EXPECT_FALSE(Writer.Writing());
  EXPECT_THAT(Writer.Error(), HasSubstr(Writer.Path() + ": recording stopped after 0:00:"));
  EXPECT_THAT(Writer.Error(), HasSubstr("(the disk is full); the file keeps what was written."));
  EXPECT_FALSE(Writer.Close());  // the problem stays said
  const std::vector<float> Read = ReadBack(Writer.Path());
  EXPECT_GT(Read.size(), 48000u);  // more than a second survives
  EXPECT_LE(static_cast<int64_t>(Read.size()), Writer.FramesWritten());
  EXPECT_EQ(FlacHeaderSamples(Writer.Path()), static_cast<int64_t>(Read.size()));  // its length in its header
  const std::vector<float> Expected = Block(4800, 0);
  EXPECT_NEAR(Read[100], Expected[100], 1e-6);
}

}  // namespace
