// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchJob.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/testkit/OrdinaryUser.h"
#include "tests/testkit/ReadOnlyFolder.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/SmallDisk.h"
#include "tests/testkit/TestHome.h"
#include "tests/batch/WaveFileCheck.h"
#include "settings/Options.h"
#include "support/Locale.h"
#include "support/Random.h"
#include "support/UsableCores.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

TEST(BatchFileCount, CountsStepsRoundedToEvenPlusOne) {
  const struct {
    double Start, End, Step;
    int32_t Count, Width;
  } Cases[] = {
      {1, 98, 1, 98, 2},      {10, 20, 10, 2, 1},  {1, 6, 2, 3, 1},    // 2.5 rounds to 2
      {1, 8, 2, 5, 1},                                                // 3.5 rounds to 4
      {100, 50, -10, 6, 1},   {50, 50, 0, 1, 1},   {50, 51, 0, 1, 1},  {1, 100, 1, 100, 3},
      {0, 1, 1e-300, std::numeric_limits<int32_t>::max(), 10},       // capped, no overflow
  };
  for (const auto& Case : Cases) {
    const int32_t Count = BatchFileCount(Case.Start, Case.End, Case.Step);
    EXPECT_EQ(Count, Case.Count) << Case.Start << " to " << Case.End << " step " << Case.Step;
    EXPECT_EQ(BatchNumberWidth(Count), Case.Width) << Count;
  }
}

TEST(BatchFileName, NumberFrequencyWithLocaleSeparatorAndPostfix) {
  EXPECT_EQ(BatchFileName(1, 2, 1, "Test"), "01. 1.00 Hz Test.wav");
  EXPECT_EQ(BatchFileName(98, 2, 98, "Test"), "98. 98.00 Hz Test.wav");
  EXPECT_EQ(BatchFileName(7, 3, 47.3, "Test"), "007. 47.30 Hz Test.wav");
  EXPECT_EQ(BatchFileName(1, 1, 5, ""), "1. 5.00 Hz .wav");
  LocaleFormats Comma;
  Comma.DecimalSeparator = ',';
  SetLocale(Comma);
  EXPECT_EQ(BatchFileName(1, 2, 1, "Test"), "01. 1,00 Hz Test.wav");
}

TEST(BatchProgressPercent, RoundsHalfToEven) {
  EXPECT_EQ(BatchProgressPercent(1, 3), 33);
  EXPECT_EQ(BatchProgressPercent(2, 3), 67);
  EXPECT_EQ(BatchProgressPercent(3, 3), 100);
  EXPECT_EQ(BatchProgressPercent(1, 8), 12);  // 12.5
  EXPECT_EQ(BatchProgressPercent(3, 8), 38);  // 37.5
}

// A batch job into a fresh folder, one-second files (44100 samples at whole hertz),
// envelope off; records the progress it reports.
class BatchJobRun : public testing::Test {
 protected:
  void SetUp() override {
    Folder = TestHomeFolder() + "/out";
    std::filesystem::create_directory(Folder);
    Settings.BatchFolder = Folder;
    Settings.BatchDuration = 1;
    Settings.BatchTransitionTime = 0.2;
    Settings.EnvOn = false;
    Events.Starting = [this] { ++Starts; };
    Events.Progress = [this](int32_t Percent, int32_t Done, int32_t Count) {
      Progress.push_back(Percent);
      EXPECT_EQ(Done, static_cast<int32_t>(Progress.size()));
      EXPECT_EQ(Count, BatchFileCount(Settings.BatchStartFrequency, Settings.BatchEndFrequency,
                                      Settings.BatchFrequencyStep));
    };
  }

  BatchResult Run(double Start, double End, double Step) {
    Settings.BatchStartFrequency = Start;
    Settings.BatchEndFrequency = End;
    Settings.BatchFrequencyStep = Step;
    return GenerateBatchFiles(Settings, Events, Jobs);
  }

  std::string Folder;
  TOptions Settings;
  BatchEvents Events = EventsOnUserDialogs();
  int32_t Jobs = 0;  // one per core
  int Starts = 0;
  std::vector<int32_t> Progress;
};

TEST_F(BatchJobRun, WritesOneWholeFilePerFrequency) {
  const struct {
    double Start, End, Step;
    std::vector<std::string> Names;
  } Cases[] = {
      {1, 6, 2, {"1. 1.00 Hz Test.wav", "2. 3.00 Hz Test.wav", "3. 5.00 Hz Test.wav"}},
      {1, 8, 2,
       {"1. 1.00 Hz Test.wav", "2. 3.00 Hz Test.wav", "3. 5.00 Hz Test.wav",
        "4. 7.00 Hz Test.wav", "5. 9.00 Hz Test.wav"}},
      {100, 50, -10,
       {"1. 100.00 Hz Test.wav", "2. 90.00 Hz Test.wav", "3. 80.00 Hz Test.wav",
        "4. 70.00 Hz Test.wav", "5. 60.00 Hz Test.wav", "6. 50.00 Hz Test.wav"}},
      {50, 50, 0, {"1. 50.00 Hz Test.wav"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Names.back());
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directory(Folder);
    const BatchResult Result = Run(Case.Start, Case.End, Case.Step);
    EXPECT_EQ(Result.End, BatchEnd::Finished);
    EXPECT_EQ(Result.FilesWritten, static_cast<int32_t>(Case.Names.size()));
    EXPECT_EQ(Result.FilesFailed, 0);
    std::vector<std::string> Sorted = Case.Names;
    std::sort(Sorted.begin(), Sorted.end());
    EXPECT_THAT(NamesInFolder(Folder), ElementsAreArray(Sorted));
    for (const std::string& Name : Case.Names) {
      ExpectWaveFile(Folder + "/" + Name, 44100);
      // Amplitude 0.5 of full scale, whatever the main window's volume.
      EXPECT_EQ(PeakSample(Folder + "/" + Name), 16384) << Name;
    }
    Progress.clear();
  }
}

TEST_F(BatchJobRun, ReportsProgressRoundedAndStartsOnce) {
  Run(1, 6, 2);
  EXPECT_EQ(Starts, 1);
  EXPECT_THAT(Progress, ElementsAre(33, 67, 100));
}

TEST_F(BatchJobRun, HundredFilesGetThreeDigitNumbersAndAnEmptyPostfixIsKept) {
  Settings.BatchDuration = 0.1;
  Settings.BatchTransitionTime = 0;
  Settings.BatchFilenamePostfix = "";
  const BatchResult Result = Run(10, 109, 1);
  EXPECT_EQ(Result.FilesWritten, 100);
  const std::vector<std::string> Names = NamesInFolder(Folder);
  ASSERT_EQ(Names.size(), 100u);
  EXPECT_EQ(Names.front(), "001. 10.00 Hz .wav");
  EXPECT_EQ(Names.back(), "100. 109.00 Hz .wav");
}

// With one worker, the file after the reported one may already be in progress when the
// cancel comes; it is finished whole, and no further file starts.
TEST_F(BatchJobRun, CancelStopsAfterTheFileInProgress) {
  Jobs = 1;
  Events.CancelRequested = [this] { return Progress.size() == 1; };
  const BatchResult Result = Run(1, 6, 2);
  EXPECT_EQ(Result.End, BatchEnd::Canceled);
  const std::vector<std::string> Names = NamesInFolder(Folder);
  ASSERT_GE(Names.size(), 1u);
  ASSERT_LE(Names.size(), 2u);
  EXPECT_EQ(Names[0], "1. 1.00 Hz Test.wav");
  if (Names.size() == 2) {
    EXPECT_EQ(Names[1], "2. 3.00 Hz Test.wav");
  }
  for (const std::string& Name : Names) ExpectWaveFile(Folder + "/" + Name, 44100);
  EXPECT_EQ(Result.FilesWritten, static_cast<int32_t>(Names.size()));
  EXPECT_THAT(Progress, ElementsAre(33));
}

TEST_F(BatchJobRun, EnvelopeQuestionAnsweredNoWritesNothing) {
  ScriptedUserDialogs Dialogs;
  Dialogs.AnswerNext(BoxAnswer::No);
  Settings.EnvOn = true;
  const BatchResult Result = Run(1, 6, 2);
  EXPECT_EQ(Result.End, BatchEnd::Declined);
  EXPECT_EQ(Starts, 0);
  EXPECT_TRUE(NamesInFolder(Folder).empty());
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "Envelope is switched on.\r\rProceed?");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Question");
}

TEST_F(BatchJobRun, EnvelopeShapesEveryFileWhenConfirmed) {
  ScriptedUserDialogs Dialogs;
  Dialogs.AnswerNext(BoxAnswer::Yes);
  SetFixedRandomSeed(5);
  Settings.EnvOn = true;
  const BatchResult Result = Run(1, 6, 2);
  EXPECT_EQ(Result.End, BatchEnd::Finished);
  ASSERT_EQ(Result.FilesWritten, 3);
  for (const std::string& Name : NamesInFolder(Folder)) {
    ExpectWaveFile(Folder + "/" + Name, 44100);
    EXPECT_LT(PeakSample(Folder + "/" + Name), 16384) << Name;  // gains below 1
  }
}

TEST_F(BatchJobRun, GeneratorRefusalStopsAndKeepsTheFilesWritten) {
  ScriptedUserDialogs Dialogs;
  const BatchResult Result = Run(10, 0, -10);  // the second frequency is 0 Hz
  EXPECT_EQ(Result.End, BatchEnd::Stopped);
  EXPECT_THAT(NamesInFolder(Folder), ElementsAre("1. 10.00 Hz Test.wav"));
  ASSERT_EQ(Dialogs.Boxes.size(), 2u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
            "The sound duration or the frequency\r\ris too small to generate at least ONE "
            "Sinuswave.");
  EXPECT_EQ(Dialogs.Boxes[1].Request.Text, "Job canceled.");
  EXPECT_EQ(Dialogs.Boxes[1].Request.Caption, "Stop");
  EXPECT_EQ(Dialogs.Boxes[1].Request.Icon, BoxIcon::Error);
}

TEST_F(BatchJobRun, FileThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  ScriptedUserDialogs Dialogs;
  std::filesystem::create_directory(Folder + "/2. 3.00 Hz Test.wav");  // blocks file 2
  WriteWholeFile(Folder + "/3. 5.00 Hz Test.wav", "old");                 // is replaced
  const BatchResult Result = Run(1, 6, 2);
  EXPECT_EQ(Result.End, BatchEnd::Finished);
  EXPECT_EQ(Result.FilesWritten, 2);
  EXPECT_EQ(Result.FilesFailed, 1);
  EXPECT_THAT(Progress, ElementsAre(33, 67, 100));
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
  EXPECT_THAT(NamesInFolder(Folder), ElementsAre("1. 1.00 Hz Test.wav", "2. 3.00 Hz Test.wav",
                                               "3. 5.00 Hz Test.wav"));
  ExpectWaveFile(Folder + "/1. 1.00 Hz Test.wav", 44100);
  ExpectWaveFile(Folder + "/3. 5.00 Hz Test.wav", 44100);
}

// The three files wait under hidden names until the end, when their group commits; the
// name of the second becomes a folder meanwhile, so that it cannot replace its target.
TEST_F(BatchJobRun, FileThatCannotReplaceItsTargetIsReportedAndCountedAsFailed) {
  ScriptedUserDialogs Dialogs;
  const std::string Blocked = Folder + "/2. 3.00 Hz Test.wav";
  Events.Progress = [&, Record = Events.Progress](int32_t Percent, int32_t Done, int32_t Count) {
    Record(Percent, Done, Count);
    if (Done < 3) return;
    EXPECT_THAT(NamesInFolder(Folder), testing::Each(testing::StartsWith(".veltrone-")));
    EXPECT_EQ(NamesInFolder(Folder).size(), 3u);
    std::filesystem::create_directory(Blocked);
  };
  const BatchResult Result = Run(1, 6, 2);
  EXPECT_EQ(Result.End, BatchEnd::Finished);
  EXPECT_EQ(Result.FilesWritten, 2);
  EXPECT_EQ(Result.FilesFailed, 1);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "Writing " + Blocked + "\r\rFile acess denied.");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "IOError");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
  EXPECT_THAT(NamesInFolder(Folder), ElementsAre("1. 1.00 Hz Test.wav", "2. 3.00 Hz Test.wav",
                                               "3. 5.00 Hz Test.wav"));
  EXPECT_TRUE(std::filesystem::is_empty(Blocked));
  ExpectWaveFile(Folder + "/1. 1.00 Hz Test.wav", 44100);
  ExpectWaveFile(Folder + "/3. 5.00 Hz Test.wav", 44100);
}

// A folder that takes no new file (all its inodes used, so no temporary file can be made
// beside the old files, and its space full) is refused before the first file: the old
// files of the same names stay whole, and no file is written in place.
TEST_F(BatchJobRun, AFolderThatTakesNoFilesIsRefusedAndItsOldFilesStay) {
  SmallDisk Disk(Folder, 256 * 1024, 4);
  if (!Disk.Mounted()) GTEST_SKIP() << Disk.Reason();
  const std::vector<std::string> Names = {"1. 1.00 Hz Test.wav", "2. 3.00 Hz Test.wav",
                                          "3. 5.00 Hz Test.wav"};
  for (const std::string& Name : Names) WriteWholeFile(Folder + "/" + Name, "old " + Name);
  ScriptedUserDialogs Dialogs;
  const BatchResult Result = Run(1, 6, 2);
  EXPECT_EQ(Result.End, BatchEnd::Refused);
  EXPECT_EQ(Result.FilesWritten, 0);
  EXPECT_EQ(Starts, 0);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
            "No file can be written into the batch folder\r\r" + Folder +
                "\r\r(No space left on device).\r\rChoose a folder you may write to.");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
  EXPECT_EQ(NamesInFolder(Folder), Names);
  for (const std::string& Name : Names) EXPECT_EQ(ReadWholeFile(Folder + "/" + Name), "old " + Name);
}

// The same for a folder the user may not write, whose old files the user may.
TEST_F(BatchJobRun, ALockedFolderIsRefusedAndItsWritableOldFilesStay) {
  SKIP_UNLESS_ORDINARY_USER();
  WriteWholeFile(Folder + "/1. 1.00 Hz Test.wav", "old");
  std::filesystem::permissions(Folder, std::filesystem::perms(0555));
  ScriptedUserDialogs Dialogs;
  EXPECT_EQ(Run(1, 6, 2).End, BatchEnd::Refused);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, testing::HasSubstr("(Permission denied)"));
  EXPECT_THAT(NamesInFolder(Folder), ElementsAre("1. 1.00 Hz Test.wav"));
  EXPECT_EQ(ReadWholeFile(Folder + "/1. 1.00 Hz Test.wav"), "old");
}

// The same where the permission bits do not stop the user (root): a folder mounted
// read-only whose old files are writable.
TEST_F(BatchJobRun, AReadOnlyFolderIsRefusedAndItsWritableOldFilesStay) {
  std::filesystem::remove(Folder);
  const ReadOnlyFolder Locked(Folder, {{"1. 1.00 Hz Test.wav", "old 1"}, {"3. 5.00 Hz Test.wav", "old 3"}});
  if (!Locked.Mounted()) GTEST_SKIP() << Locked.Reason();
  const int Writable = open((Folder + "/1. 1.00 Hz Test.wav").c_str(), O_WRONLY);
  ASSERT_GE(Writable, 0) << "the old file should be writable";
  close(Writable);
  ScriptedUserDialogs Dialogs;
  const BatchResult Result = Run(1, 6, 2);
  EXPECT_EQ(Result.End, BatchEnd::Refused);
  EXPECT_EQ(Starts, 0);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
            "No file can be written into the batch folder\r\r" + Folder +
                "\r\r(Read-only file system).\r\rChoose a folder you may write to.");
  EXPECT_THAT(NamesInFolder(Folder), ElementsAre("1. 1.00 Hz Test.wav", "3. 5.00 Hz Test.wav"));
  EXPECT_EQ(ReadWholeFile(Folder + "/1. 1.00 Hz Test.wav"), "old 1");
  EXPECT_EQ(ReadWholeFile(Folder + "/3. 5.00 Hz Test.wav"), "old 3");
}

// Where the system makes no thread, the job says so and writes nothing (not even a
// temporary file). RLIMIT_NPROC binds ordinary users only.
TEST_F(BatchJobRun, NoThreadForTheJobIsReported) {
  SKIP_UNLESS_ORDINARY_USER();
  ScriptedUserDialogs Dialogs;
  rlimit Saved{};
  getrlimit(RLIMIT_NPROC, &Saved);
  rlimit None = Saved;
  None.rlim_cur = 1;
  setrlimit(RLIMIT_NPROC, &None);
  Jobs = 4;
  const BatchResult Result = Run(1, 6, 2);
  setrlimit(RLIMIT_NPROC, &Saved);
  EXPECT_EQ(Result.End, BatchEnd::Stopped);
  EXPECT_EQ(Result.FilesWritten, 0);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text,
              testing::StartsWith("The batch could not start: the system made no thread for it ("));
  EXPECT_TRUE(NamesInFolder(Folder).empty());
}

// The tasks (processes and threads) of this user, which RLIMIT_NPROC counts.
rlim_t TasksOfThisUser() {
  rlim_t Count = 0;
  for (const auto& Entry : std::filesystem::directory_iterator("/proc")) {
    const std::string Status = ReadWholeFile(Entry.path().string() + "/status");
    const size_t Uid = Status.find("\nUid:\t");
    const size_t Threads = Status.find("\nThreads:\t");
    if (Uid == std::string::npos || Threads == std::string::npos) continue;
    if (std::stoul(Status.substr(Uid + 6)) == getuid())
      Count += std::stoul(Status.substr(Threads + 10));
  }
  return Count;
}

// Where the system makes only one thread for the job (which also needs one to commit a
// group while the next one fills), the job runs on what it has: no abort, every file
// written, no temporary file left. The first group of files is full (64 MiB) while the
// worker still has files to make, at most Jobs ahead.
TEST_F(BatchJobRun, WithOneThreadToSpareEveryFileIsWritten) {
  SKIP_UNLESS_ORDINARY_USER();
  ScriptedUserDialogs Dialogs;
  Settings.BatchDuration = 60;  // 5.3 MB a file: 13 files fill a group
  Jobs = 4;
  rlimit Saved{};
  getrlimit(RLIMIT_NPROC, &Saved);
  rlimit OneMore = Saved;
  OneMore.rlim_cur = TasksOfThisUser() + 1;
  setrlimit(RLIMIT_NPROC, &OneMore);
  const BatchResult Result = Run(1, 20, 1);
  setrlimit(RLIMIT_NPROC, &Saved);
  // Another process of this user that started meanwhile may have taken the one thread.
  if (Result.End == BatchEnd::Stopped && Result.FilesWritten == 0) {
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_THAT(Dialogs.Boxes[0].Request.Text, testing::StartsWith("The batch could not start"));
    EXPECT_TRUE(NamesInFolder(Folder).empty());
    return;
  }
  EXPECT_EQ(Result.End, BatchEnd::Finished);
  EXPECT_EQ(Result.FilesWritten, 20);
  EXPECT_TRUE(Dialogs.Boxes.empty());
  const std::vector<std::string> Names = NamesInFolder(Folder);
  EXPECT_EQ(Names.size(), 20u);
  EXPECT_THAT(Names, testing::Each(testing::Not(testing::StartsWith("."))));
  ExpectWaveFile(Folder + "/20. 20.00 Hz Test.wav", 60 * 44100);
}

// Under a mask of one core (taskset, a batch scheduler) the default is one worker, not one
// per core of the machine.
TEST(BatchWorkerCount, TheDefaultFollowsTheCoresTheProcessMayUse) {
  int32_t UnderOneCore = 0;
  std::thread Masked([&UnderOneCore] {
    cpu_set_t Mask;
    CPU_ZERO(&Mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof Mask, &Mask), 0);
    int First = 0;
    while (!CPU_ISSET(First, &Mask)) ++First;
    CPU_ZERO(&Mask);
    CPU_SET(First, &Mask);
    ASSERT_EQ(sched_setaffinity(0, sizeof Mask, &Mask), 0);
    UnderOneCore = DefaultBatchJobs();
  });
  Masked.join();
  EXPECT_EQ(UnderOneCore, 1);
  EXPECT_GE(DefaultBatchJobs(), 1);
}

TEST(BatchWorkerCount, AtMostOnePerCoreAndFileAndWhatTheMemoryHolds) {
  TOptions Settings;
  Settings.BatchDuration = 20;
  const auto Cores = static_cast<int32_t>(UsableCores());
  EXPECT_EQ(BatchWorkerCount(1000, Settings, 98), Cores);
  EXPECT_EQ(BatchWorkerCount(0, Settings, 98), Cores);
  EXPECT_EQ(BatchWorkerCount(1, Settings, 98), 1);
  EXPECT_EQ(BatchWorkerCount(1000, Settings, 1), 1);
  // Files of a year each: one at a time, whatever was asked.
  Settings.BatchDuration = 365.0 * 24 * 3600;
  Settings.EnvOn = true;
  EXPECT_EQ(BatchWorkerCount(1000, Settings, 98), 1);
}

// A worker's wave holds two buffers of 16-bit samples, and its envelope two of floats:
// files for which a quarter of the memory holds three workers' buffers run on three.
TEST(BatchWorkerCount, CountsEveryBufferAWorkerHolds) {
  const long double Quarter =
      static_cast<long double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 4;
  const auto Cores = static_cast<int32_t>(UsableCores());
  for (const bool EnvelopeOn : {false, true}) {
    TOptions Settings;
    Settings.EnvOn = EnvelopeOn;
    const int BytesPerSample = 2 * (2 + (EnvelopeOn ? 4 : 0));
    Settings.BatchDuration = static_cast<double>(Quarter / 3.5L / BytesPerSample / 44100);
    EXPECT_EQ(BatchWorkerCount(1000, Settings, 98), std::min(3, Cores)) << EnvelopeOn;
  }
}

}  // namespace
