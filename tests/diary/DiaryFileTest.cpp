// SPDX-License-Identifier: GPL-3.0-or-later
// The diary file: appends of whole lines (also when the writer is killed or the disk is
// full), lines not understood skipped and counted, tabs and line ends in the text kept,
// edits saved whole.

#include "diary/DiaryFile.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "support/FileLock.h"
#include "support/MessageBoxes.h"
#include "tests/testkit/FileSizeLimit.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/SmallDisk.h"
#include "tests/testkit/TestHome.h"

namespace {

using namespace std::string_literals;

constexpr std::int64_t Night = 1797458700;  // 2026-12-16T22:05:00Z

DiaryEntry Entry(int Index, int Loudness = 2, std::string Place = "bedroom", std::string Note = "") {
  return {Night + 60 * Index, 60, Loudness, std::move(Place), std::move(Note)};
}

std::string DiaryPath() { return TestHomeFolder() + "/HumDiary.tsv"; }

TEST(DiaryFile, AppendWritesTheHeaderOnceAndOneLinePerEntry) {
  const std::string Path = DiaryPath();
  ASSERT_FALSE(AppendDiaryEntry(Path, Entry(0, 3, "bedroom", "after the heating stopped")));
  ASSERT_FALSE(AppendDiaryEntry(Path, Entry(1, 0, "kitchen")));
  EXPECT_EQ(ReadWholeFile(Path),
            "time\theard\tplace\tnote\n"
            "2026-12-16T23:05:00+01:00\t3\tbedroom\tafter the heating stopped\n"
            "2026-12-16T23:06:00+01:00\t0\tkitchen\t\n");
  const Result<DiaryContents> Read = ReadDiary(Path);
  ASSERT_TRUE(Read.Ok()) << Read.Problem().Text;
  EXPECT_EQ(Read.Value().Entries,
            (std::vector<DiaryEntry>{Entry(0, 3, "bedroom", "after the heating stopped"), Entry(1, 0, "kitchen")}));
  EXPECT_EQ(Read.Value().SkippedLines, 0u);
}

// Tabs, line ends and backslashes in the place or the note stay inside their field, by
// an append and by a save of the table alike.
TEST(DiaryFile, TabsAndLineEndsInTheTextSurviveARoundTrip) {
  const std::vector<DiaryEntry> Entries = {
      Entry(0, 5, "flat\t2", "line one\nline two\r\nend"),
      Entry(1, 1, "C:\\home\\n", "a\\tb \\ \t"),
      Entry(2, 0, "", "")};
  const std::string Appended = DiaryPath();
  for (const DiaryEntry& Each : Entries) ASSERT_FALSE(AppendDiaryEntry(Appended, Each));
  const std::string Saved = TestHomeFolder() + "/Saved.tsv";
  ASSERT_FALSE(WriteDiary(Saved, Entries));
  EXPECT_EQ(ReadWholeFile(Saved), ReadWholeFile(Appended));
  for (const std::string& Path : {Appended, Saved}) {
    const Result<DiaryContents> Read = ReadDiary(Path);
    ASSERT_TRUE(Read.Ok());
    EXPECT_EQ(Read.Value().Entries, Entries);
    EXPECT_EQ(Read.Value().SkippedLines, 0u);
  }
}

TEST(DiaryFile, SkipsAndCountsTheLinesItDoesNotUnderstand) {
  const std::string Text =
      "\xEF\xBB\xBFtime\theard\tplace\tnote\r\n"s +
      "2026-12-16T23:05:00+01:00\t3\tbedroom\tclear\r\n"        // an entry, CR LF
      "\n   \n"                                                   // blank: not counted
      "2026-12-16 23:06+01:00\t0\r"                              // typed by hand, CR, no place
      "2026-12-16T23:07:00+01:00\t6\tbedroom\t\n"                 // loudness out of range
      "2026-12-16T23:07:00+01:00\tloud\tbedroom\t\n"              // loudness not a number
      "yesterday\t2\tbedroom\t\n"                                 // no time
      "2026-12-16T23:08:00+01:00\n" +                             // no loudness
      "\x7f" "ELF\x02\x01\x01\x00\x00\x00\xff\xfe\n"s +            // binary junk
      "2026-12-16T23:09:00+01:00\t2\t" + std::string(5000, 'x') + "\n"  // far too long
      "2026-12-16T23:10:00+01:00\t4\tbedroom\tstill being wr";   // no line end
  const DiaryContents Contents = ParseDiary(Text);
  ASSERT_EQ(Contents.Entries.size(), 2u);
  EXPECT_EQ(Contents.Entries[0], Entry(0, 3, "bedroom", "clear"));
  EXPECT_EQ(Contents.Entries[1], Entry(1, 0, "", ""));
  EXPECT_EQ(Contents.SkippedLines, 7u);
}

TEST(DiaryFile, ReadingRefusesWhatIsNoDiary) {
  const std::string Home = TestHomeFolder();
  WriteWholeFile(Home + "/Song.wav", "RIFF\x10\0\0\0WAVEfmt junk\nmore junk\n"s);
  for (const auto& [Path, Reason] :
       std::vector<std::pair<std::string, std::string>>{{Home + "/Missing.tsv", "No such file or directory."},
                                                        {Home, "Is a folder."},
                                                        {Home + "/Song.wav", "Not a Veltrone diary."}}) {
    const Result<DiaryContents> Read = ReadDiary(Path);
    ASSERT_FALSE(Read.Ok()) << Path;
    EXPECT_EQ(Read.Problem().Text, "Could not read the diary\r\r" + Path + "\r\r" + Reason);
  }
}

// A writer killed at any moment leaves every entry it had finished and nothing broken
// but at most one cut last line, which the next append keeps apart from its own entry.
TEST(DiaryFile, AWriterKilledMidWayLosesNoFinishedEntry) {
  const std::string Path = DiaryPath();
  int Pipe[2];
  ASSERT_EQ(pipe(Pipe), 0);
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    close(Pipe[0]);
    for (int Index = 0;; ++Index) {
      if (AppendDiaryEntry(Path, Entry(Index, Index % 6, "bedroom", std::string(300, 'n')))) _exit(1);
      if (write(Pipe[1], "+", 1) != 1) _exit(1);
    }
  }
  close(Pipe[1]);
  size_t Finished = 0;
  char Byte;
  while (Finished < 40 && read(Pipe[0], &Byte, 1) == 1) ++Finished;
  kill(Child, SIGKILL);
  int Status = 0;
  waitpid(Child, &Status, 0);
  close(Pipe[0]);
  ASSERT_TRUE(WIFSIGNALED(Status)) << "the writer failed on its own";

  ASSERT_FALSE(AppendDiaryEntry(Path, Entry(-1, 0, "after the kill")));
  const Result<DiaryContents> Read = ReadDiary(Path);
  ASSERT_TRUE(Read.Ok());
  const std::vector<DiaryEntry>& Entries = Read.Value().Entries;
  ASSERT_GT(Entries.size(), Finished);
  for (size_t Index = 0; Index + 1 < Entries.size(); ++Index)
    EXPECT_EQ(Entries[Index], Entry(static_cast<int>(Index), static_cast<int>(Index % 6), "bedroom",
                                     std::string(300, 'n')));
  EXPECT_EQ(Entries.back(), Entry(-1, 0, "after the kill"));
  EXPECT_LE(Read.Value().SkippedLines, 1u);
}

// The entry that no longer fits is cut off again and reported; the diary keeps every
// whole line before it, and the next entry that fits is whole.
void FillUntilFailure(const std::string& Path, const std::string& Reason) {
  std::vector<DiaryEntry> Written;
  Outcome Problem;
  for (int Index = 0; Index < 10000 && !Problem; ++Index) {
    Problem = AppendDiaryEntry(Path, Entry(Index, 1, "bedroom", std::string(100, 'n')));
    if (!Problem) Written.push_back(Entry(Index, 1, "bedroom", std::string(100, 'n')));
  }
  ASSERT_TRUE(Problem);
  EXPECT_EQ(Problem->Text, "Could not write into the diary\r\r" + Path + "\r\r" + Reason);
  const Result<DiaryContents> Read = ReadDiary(Path);
  ASSERT_TRUE(Read.Ok());
  EXPECT_EQ(Read.Value().Entries, Written);
  EXPECT_EQ(Read.Value().SkippedLines, 0u);
  EXPECT_EQ(ReadWholeFile(Path).back(), '\n');
}

TEST(DiaryFile, AFullDiskLeavesNoFragment) {
  const std::string Folder = TestHomeFolder() + "/disk";
  const SmallDisk Disk(Folder, 8192);
  if (!Disk.Mounted()) GTEST_SKIP() << Disk.Reason();
  FillUntilFailure(Folder + "/HumDiary.tsv", "No space left on device.");
}

TEST(DiaryFile, AFileSizeLimitLeavesNoFragment) {
  const FileSizeLimit Limit(3000);
  FillUntilFailure(DiaryPath(), "File too large.");
}

TEST(DiaryFile, WritingIntoAMissingFolderFailsWithTheReason) {
  const std::string Path = TestHomeFolder() + "/Missing/HumDiary.tsv";
  const Outcome Appended = AppendDiaryEntry(Path, Entry(0));
  ASSERT_TRUE(Appended);
  EXPECT_EQ(Appended->Text, "Could not open the diary\r\r" + Path + "\r\rNo such file or directory.");
  const Outcome Saved = WriteDiary(Path, {Entry(0)});
  ASSERT_TRUE(Saved);
  EXPECT_EQ(Saved->Text, "Could not save the diary\r\r" + Path + "\r\rNo such file or directory.");
  EXPECT_FALSE(std::filesystem::exists(TestHomeFolder() + "/Missing"));
}

// A device, pipe or folder takes every append without keeping it: refused, nothing written.
TEST(DiaryFile, AppendsGoOnlyIntoARegularFile) {
  const std::string Pipe = TestHomeFolder() + "/pipe.tsv";
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
  for (const std::string& Path : {"/dev/zero"s, "/dev/null"s, "/dev/full"s, Pipe, TestHomeFolder()}) {
    const Outcome Appended = AppendDiaryEntry(Path, Entry(0));
    ASSERT_TRUE(Appended) << Path;
    EXPECT_EQ(Appended->Text, "Could not open the diary\r\r" + Path +
                                  "\r\rIt is not a file but a device, a pipe, a socket or a folder.");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(Pipe));
}

// Two writers: a window corrects an entry it read while another program has appended
// one since; the correction re-reads the diary, so the appended entry stays.
TEST(DiaryFile, ACorrectionKeepsWhatAnotherWriterAppendedMeanwhile) {
  ASSERT_FALSE(AppendDiaryEntry(DiaryPath(), Entry(0)));
  ASSERT_FALSE(AppendDiaryEntry(DiaryPath(), Entry(1)));
  const Result<DiaryContents> Shown = ReadDiary(DiaryPath());  // what the window shows
  ASSERT_TRUE(Shown.Ok());
  ASSERT_FALSE(AppendDiaryEntry(DiaryPath(), Entry(2, 4, "kitchen")));  // the other writer
  DiaryEntry Corrected = Shown.Value().Entries[0];
  Corrected.Note = "fridge off";
  const Result<DiaryContents> Saved = CorrectDiary(DiaryPath(), {Shown.Value().Entries[0], Corrected});
  ASSERT_TRUE(Saved.Ok()) << Saved.Problem().Text;
  const std::vector<DiaryEntry> Expected{Corrected, Entry(1), Entry(2, 4, "kitchen")};
  EXPECT_EQ(Saved.Value().Entries, Expected);
  EXPECT_EQ(ReadDiary(DiaryPath()).Value().Entries, Expected);

  const Result<DiaryContents> Deleted = CorrectDiary(DiaryPath(), {Entry(1), std::nullopt});
  ASSERT_TRUE(Deleted.Ok());
  EXPECT_EQ(ReadDiary(DiaryPath()).Value().Entries, (std::vector<DiaryEntry>{Corrected, Entry(2, 4, "kitchen")}));
  // An entry that is no longer there is not "corrected" into another.
  const Result<DiaryContents> Gone = CorrectDiary(DiaryPath(), {Entry(1), Entry(7)});
  ASSERT_FALSE(Gone.Ok());
  EXPECT_NE(Gone.Problem().Text.find("changed or deleted in the file meanwhile"), std::string::npos);
  EXPECT_EQ(ReadDiary(DiaryPath()).Value().Entries.size(), 2u);
}

// An append that waits for the lock while a correction replaces the file lands in the new
// file, never in the one replaced.
TEST(DiaryFile, AnAppendWaitingForACorrectionGoesIntoTheNewFile) {
  ASSERT_FALSE(AppendDiaryEntry(DiaryPath(), Entry(0)));
  FileLock Correcting;
  ASSERT_EQ(Correcting.Take(DiaryPath()), 0);
  Outcome Appended = Failure{"not yet", ""};
  std::thread Other([&] { Appended = AppendDiaryEntry(DiaryPath(), Entry(1)); });
  // Time for the other writer to wait for the lock; it is right whenever it comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(WriteDiary(DiaryPath(), {Entry(5)}));
  Correcting.Release();
  Other.join();
  ASSERT_FALSE(Appended) << Appended->Text;
  EXPECT_EQ(ReadDiary(DiaryPath()).Value().Entries, (std::vector<DiaryEntry>{Entry(5), Entry(1)}));
}

}  // namespace
