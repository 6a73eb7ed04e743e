// SPDX-License-Identifier: GPL-3.0-or-later
// A night recording cut short (its writer killed) made whole at the next start: its
// sample count written into its header, every sample kept; a file the user only opens
// is never changed.

#include "analysis/CutShortRecording.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "analysis/AnalysisError.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingWriter.h"
#include "analysis/SoundFile.h"
#include "tests/testkit/FlacHeader.h"
#include "tests/testkit/TestHome.h"

namespace {

const ClockTime Start{2026, 12, 16, 23, 0, 0};
constexpr double Rate = 8000;
constexpr size_t Sent = 20 * 4000;  // samples the killed writer was given

float Sample(size_t I) { return static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(I)) + 0.001 * static_cast<double>(I % 7)); }

std::string Marks() { return TestHomeFolder() + "/marks"; }

// Records Sent samples in a child process and kills it (SIGKILL) while its file is open.
std::string RecordAndKill() {
  int Ready[2];
  if (pipe(Ready) != 0) return {};
  const pid_t Child = fork();
  if (Child == 0) {
    RecordingWriter Writer(TestHomeFolder(), Start, Rate, "", Marks());
    std::vector<float> Block(4000);
    for (size_t First = 0; Writer.Writing() && First < Sent; First += Block.size()) {
      for (size_t I = 0; I < Block.size(); ++I) Block[I] = Sample(First + I);
      Writer.Append(Block.data(), Block.size());
    }
    const char Done = Writer.Writing() ? 'y' : 'n';
    (void)!write(Ready[1], &Done, 1);
    for (;;) pause();
  }
  close(Ready[1]);
  char Done = 0;
  (void)!read(Ready[0], &Done, 1);
  close(Ready[0]);
  kill(Child, SIGKILL);
  int Status = 0;
  waitpid(Child, &Status, 0);
  return Done == 'y' ? TestHomeFolder() + "/" + RecordingFileName(Start) : std::string();
}

std::vector<float> ReadAll(const std::string& Path) {
  SoundFileReader Reader(Path);
  std::vector<float> All, Part(1 << 14);
  EXPECT_EQ(Reader.Channels(), 1);
  for (size_t Count; (Count = Reader.Read(Part.data(), Part.size())) > 0;)
    All.insert(All.end(), Part.begin(), Part.begin() + static_cast<std::ptrdiff_t>(Count));
  return All;
}

TEST(CutShortRecording, AKilledRecordingGetsItsLengthAndKeepsEverySample) {
  const std::string Path = RecordAndKill();
  ASSERT_FALSE(Path.empty());
  ASSERT_EQ(FlacHeaderSamples(Path), 0);  // what the killed writer leaves
  const std::string Before = ReadWholeFile(Path);
  // The user's own copy of such a file, which only the user's choice may change.
  const std::string Copy = TestHomeFolder() + "/copy.flac";
  WriteWholeFile(Copy, Before);

  EXPECT_TRUE(CompleteUnfinishedRecordings(Marks()).empty());
  EXPECT_TRUE(std::filesystem::is_empty(Marks()));  // the mark is gone
  const int64_t Header = FlacHeaderSamples(Path);
  const std::vector<float> Read = ReadAll(Path);
  EXPECT_GT(Header, static_cast<int64_t>(Sent / 2));
  EXPECT_LE(Header, static_cast<int64_t>(Sent));
  EXPECT_EQ(static_cast<int64_t>(Read.size()), Header);
  for (size_t I = 0; I < Read.size(); I += 97) ASSERT_NEAR(Read[I], Sample(I), 1e-6) << I;
  // Only the count changed: the same bytes before and after STREAMINFO's sample count.
  const std::string After = ReadWholeFile(Path);
  ASSERT_EQ(After.size(), Before.size());
  EXPECT_EQ(After.substr(0, 21), Before.substr(0, 21));
  EXPECT_EQ(After.substr(26), Before.substr(26));

  // Read, measured and counted again by the user: the copy is never changed.
  try {
    (void)AnalyseFile(Copy, {});
  } catch (const AnalysisError&) {
  }
  EXPECT_TRUE(CompleteUnfinishedRecordings(Marks()).empty());
  EXPECT_EQ(ReadWholeFile(Copy), Before);
}

// The disk filled or the power went in the middle of a frame: the count ends with the
// last whole frame, and every sample before it reads as it was recorded.
TEST(CutShortRecording, AFrameCutInTheMiddleEndsTheCount) {
  const std::string Path = RecordAndKill();
  ASSERT_FALSE(Path.empty());
  std::filesystem::resize_file(Path, std::filesystem::file_size(Path) - 100);
  const Result<int64_t> Counted = CompleteSampleCount(Path);
  ASSERT_TRUE(Counted.Ok()) << Counted.Problem().Text;
  EXPECT_EQ(FlacHeaderSamples(Path), Counted.Value());
  EXPECT_GT(Counted.Value(), 0);
  EXPECT_LT(Counted.Value(), static_cast<int64_t>(Sent));
  const std::vector<float> Read = ReadAll(Path);  // to its end: the piece of a frame is gone
  ASSERT_EQ(static_cast<int64_t>(Read.size()), Counted.Value());
  for (size_t I = 0; I < Read.size(); I += 97) ASSERT_NEAR(Read[I], Sample(I), 1e-6) << I;
}

// Damage inside (not at the end): no count keeps every sample, so the file stays as it is.
TEST(CutShortRecording, DamageBeforeTheEndLeavesTheFileAsItIs) {
  const std::string Path = RecordAndKill();
  ASSERT_FALSE(Path.empty());
  std::string Bytes = ReadWholeFile(Path);
  for (size_t I = Bytes.size() / 2; I < Bytes.size() / 2 + 40; ++I) Bytes[I] = static_cast<char>(Bytes[I] ^ 0x5A);
  WriteWholeFile(Path, Bytes);
  const Result<int64_t> Counted = CompleteSampleCount(Path);
  ASSERT_FALSE(Counted.Ok());
  EXPECT_NE(Counted.Problem().Text.find(Path), std::string::npos);
  EXPECT_EQ(ReadWholeFile(Path), Bytes);
}

TEST(CutShortRecording, ARecordingStillBeingWrittenIsLeftAlone) {
  RecordingWriter Writer(TestHomeFolder(), Start, Rate, "", Marks());
  ASSERT_TRUE(Writer.Writing()) << Writer.Error();
  const std::vector<float> Block(20000, 0.25f);
  ASSERT_TRUE(Writer.Append(Block.data(), Block.size()));
  const std::string Before = ReadWholeFile(Writer.Path());
  EXPECT_TRUE(CompleteUnfinishedRecordings(Marks()).empty());
  EXPECT_EQ(ReadWholeFile(Writer.Path()), Before);
  EXPECT_FALSE(std::filesystem::is_empty(Marks()));
  EXPECT_TRUE(Writer.Close());
  EXPECT_TRUE(std::filesystem::is_empty(Marks()));  // a whole recording leaves no mark
  EXPECT_EQ(FlacHeaderSamples(Writer.Path()), 20000);
}

TEST(CutShortRecording, AFileThatIsNoFlacOrHasACountIsNotChanged) {
  const std::string Text = TestHomeFolder() + "/Recording_2026-12-16_23-00-00.flac";
  WriteWholeFile(Text, "not a recording at all");
  const Result<int64_t> Refused = CompleteSampleCount(Text);
  ASSERT_FALSE(Refused.Ok());
  EXPECT_NE(Refused.Problem().Text.find(Text), std::string::npos);
  EXPECT_EQ(ReadWholeFile(Text), "not a recording at all");

  // A mark whose recording cannot be made whole stays for the next start.
  {
    UnfinishedRecordingMark Mark(Marks(), Text);
  }
  EXPECT_EQ(CompleteUnfinishedRecordings(Marks()).size(), 1u);
  EXPECT_FALSE(std::filesystem::is_empty(Marks()));
}

}  // namespace
