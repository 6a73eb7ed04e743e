// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real veltrone-batch on a fresh home folder.

#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/testkit/ReadOnlyFolder.h"
#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"
#include "tests/batch/WaveFileCheck.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

ProgramOutcome RunBatch(const std::vector<std::string>& Args) {
  return RunProgram(VELTRONE_BATCH_PROGRAM, Args);
}

class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    Folder = TestHomeFolder() + "/out";
    std::filesystem::create_directory(Folder);
  }

  // Three one-second files, 1, 3 and 5 Hz, into Folder, plus Extra.
  std::vector<std::string> ThreeFiles(std::vector<std::string> Extra = {}) {
    std::vector<std::string> Args{"--start", "1",  "--end",        "6",   "--step",
                                  "2",       "--duration", "1", "--transition", "0.2",
                                  "--folder", Folder, "--postfix", "Test"};
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    return Args;
  }

  std::string Folder;
};

// A postfix cannot lead the files out of the batch folder.
TEST_F(CommandLine, APostfixWithAFolderSeparatorIsRefused) {
  std::vector<std::string> Args = ThreeFiles();
  Args.back() = "/../../escaped";
  const ProgramOutcome Run = RunBatch(Args);
  EXPECT_NE(Run.ExitCode, 0);
  EXPECT_THAT(Run.Err, HasSubstr("The filename postfix must not contain \"..\"."));
  EXPECT_TRUE(NamesInFolder(Folder).empty());
  EXPECT_FALSE(std::filesystem::exists(TestHomeFolder() + "/escaped.wav"));
}

// Another user's link at the name of the next file in a shared sticky folder (like /tmp)
// does not redirect the write onto the file it points to.
TEST_F(CommandLine, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a planted link another owner";
  ASSERT_EQ(chmod(Folder.c_str(), 01777), 0);
  const std::string Victim = TestHomeFolder() + "/notes.txt";
  WriteWholeFile(Victim, "19 bytes of my own.");
  const std::string Link = Folder + "/2. 3.00 Hz Test.wav";
  std::filesystem::create_symlink(Victim, Link);
  ASSERT_EQ(lchown(Link.c_str(), 54321, 54321), 0);
  const ProgramOutcome Run = RunBatch(ThreeFiles({"--envelope", "off"}));
  EXPECT_NE(Run.ExitCode, 0);
  EXPECT_THAT(Run.Err, HasSubstr(Link));
  EXPECT_THAT(Run.Err, HasSubstr("File acess denied"));
  EXPECT_EQ(ReadWholeFile(Victim), "19 bytes of my own.");
  EXPECT_TRUE(std::filesystem::is_symlink(Link));
}

TEST_F(CommandLine, WritesTheFilesItIsGiven) {
  const ProgramOutcome Run = RunBatch(ThreeFiles({"--envelope", "off"}));
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Out, "3 files written into " + Folder + "\n");
  EXPECT_EQ(Run.Err, "");  // no progress bar when standard error is not a terminal
  EXPECT_THAT(NamesInFolder(Folder),
              ElementsAre("1. 1.00 Hz Test.wav", "2. 3.00 Hz Test.wav", "3. 5.00 Hz Test.wav"));
  for (const std::string& Name : NamesInFolder(Folder)) {
    ExpectWaveFile(Folder + "/" + Name, 44100);
    EXPECT_EQ(PeakSample(Folder + "/" + Name), 16384);
  }
}

TEST_F(CommandLine, DefaultsAreTheSettingsOfVeltroneIniWhichStaysUntouched) {
  const std::string ConfigFolder = TestHomeFolder() + "/config";
  std::filesystem::create_directory(ConfigFolder);
  const std::string Ini =
      "[Paths]\nBatch Folder=" + Folder +
      "\n[Batch]\nStart Frequency=30\nEnd Frequency=10\nFrequency Step=-10\nDuration=1\n"
      "Transition Time=0.1\nFilename Postfix=Ini\n[Envelope]\nOn=0\n";
  WriteWholeFile(ConfigFolder + "/Veltrone.ini", Ini);
  const ProgramOutcome Run = RunBatch({});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(NamesInFolder(Folder),
              ElementsAre("1. 30.00 Hz Ini.wav", "2. 20.00 Hz Ini.wav", "3. 10.00 Hz Ini.wav"));
  EXPECT_EQ(ReadWholeFile(ConfigFolder + "/Veltrone.ini"), Ini);
  EXPECT_THAT(NamesInFolder(ConfigFolder), ElementsAre("Veltrone.ini"));
}

TEST_F(CommandLine, RefusedSettingsPrintTheDialogsMessages) {
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } Cases[] = {
      {{"--start", "-5"}, "Error: The start frequency must be a positive floating point number\n"},
      {{"--start", "50", "--end", "51", "--step", "0"}, "Error: Frequency Step = 0\n"},
      {{"--end", "99999"},
       "Error: The end frequency must be below 22050 Hz,\nhalf the sample rate of 44100 Hz.\n"},
      {{"--start", "100", "--end", "50", "--step", "10"},
       "Error: \"End frequency\" must be greater or equal than \"start frequency\",\n\n"
       "when using positive steps.\n"},
      {{"--duration", "0"},
       "Error: The duration must be a floating point number\nbigger than zero.\n"},
      {{"--envelope", "on", "--min-height", "2", "--yes"},
       "Error: Envelope min height must be a floating point number\n\nbetween 0 and 1\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Message);
    std::vector<std::string> Args = ThreeFiles({"--envelope", "off"});
    Args.insert(Args.end(), Case.Args.begin(), Case.Args.end());
    const ProgramOutcome Run = RunBatch(Args);
    EXPECT_EQ(Run.ExitCode, 1);
    EXPECT_EQ(Run.Err, Case.Message);
    EXPECT_TRUE(NamesInFolder(Folder).empty());
  }
}

TEST_F(CommandLine, MissingFolderIsCreatedOnlyWithYes) {
  Folder = TestHomeFolder() + "/new/batch";
  ProgramOutcome Run = RunBatch(ThreeFiles({"--envelope", "off"}));
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr("Would you like it to be created?"));
  EXPECT_THAT(Run.Err, HasSubstr("Pass --yes to answer yes."));
  EXPECT_FALSE(std::filesystem::exists(Folder));

  Run = RunBatch(ThreeFiles({"--envelope", "off", "--yes"}));
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(NamesInFolder(Folder).size(), 3u);
}

// A link to a folder that is gone: the folder check's box, then the reason.
TEST_F(CommandLine, AFolderThatIsADanglingLinkIsNamedWithTheReason) {
  const std::string Gone = TestHomeFolder() + "/gone";
  Folder = TestHomeFolder() + "/link";
  std::filesystem::create_symlink(Gone, Folder);
  const ProgramOutcome Run = RunBatch(ThreeFiles({"--envelope", "off", "--yes"}));
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr("Error: The folder could not be created!\n"));
  EXPECT_THAT(Run.Err, HasSubstr("veltrone-batch: " + Folder + ": it is a symbolic link to " +
                                 Gone + ", which does not exist; remove the link or create the "
                                        "folder it names.\n"));
  EXPECT_FALSE(std::filesystem::exists(Gone));
}

// A folder that cannot be made below a file, below a link to nothing, or on a disk that
// takes nothing: after the folder check's box, the reason, naming what stands in the way.
TEST_F(CommandLine, AFolderThatCannotBeMadeIsNamedWithTheReason) {
  const std::string Home = TestHomeFolder();
  WriteWholeFile(Home + "/notes.txt", "a file");
  std::filesystem::create_symlink(Home + "/gone", Home + "/link");
  const std::string ReadOnly = Home + "/readonly";
  const ReadOnlyFolder Locked(ReadOnly, {});
  const struct {
    std::string Folder, Reason;
  } Cases[] = {
      {Home + "/notes.txt/batch",
       Home + "/notes.txt is a file, not a folder; choose a folder elsewhere"},
      {Home + "/link/batch", Home + "/link is a symbolic link to " + Home +
                                 "/gone, which does not exist; remove the link or create the "
                                 "folder it names"},
      {ReadOnly + "/batch",
       "no folder can be made in " + ReadOnly + " (Read-only file system); choose a folder you may write to"},
  };
  for (const auto& Case : Cases) {
    if (Case.Folder.starts_with(ReadOnly) && !Locked.Mounted()) continue;  // needs root
    Folder = Case.Folder;
    const ProgramOutcome Run = RunBatch(ThreeFiles({"--envelope", "off", "--yes"}));
    EXPECT_EQ(Run.ExitCode, 1) << Case.Folder;
    EXPECT_THAT(Run.Err, HasSubstr("Error: The folder could not be created!\n")) << Case.Folder;
    EXPECT_THAT(Run.Err, HasSubstr("veltrone-batch: " + Case.Folder + ": " + Case.Reason + ".\n"));
  }
  EXPECT_FALSE(std::filesystem::exists(Home + "/gone"));
}

// The values are checked before the folder, which is made only for a run that can start.
TEST_F(CommandLine, RefusedValuesLeaveNoNewFolder) {
  Folder = TestHomeFolder() + "/new/batch";
  for (const std::vector<std::string>& Refused :
       {std::vector<std::string>{"--step", "0"},
        std::vector<std::string>{"--start", "100", "--end", "50", "--step", "10"}}) {
    SCOPED_TRACE(Refused[1]);
    std::vector<std::string> Args = ThreeFiles({"--envelope", "off", "--yes"});
    Args.insert(Args.end(), Refused.begin(), Refused.end());
    const ProgramOutcome Run = RunBatch(Args);
    EXPECT_EQ(Run.ExitCode, 1);
    EXPECT_THAT(Run.Err, Not(HasSubstr("Would you like it to be created?")));
    EXPECT_FALSE(std::filesystem::exists(TestHomeFolder() + "/new"));
  }
}

TEST_F(CommandLine, EnvelopeNeedsYesAndASeedMakesItReproducible) {
  ProgramOutcome Run = RunBatch(ThreeFiles({"--envelope", "on"}));
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr("Question: Envelope is switched on.\n\nProceed?"));
  EXPECT_THAT(Run.Err, HasSubstr("No files written."));
  EXPECT_TRUE(NamesInFolder(Folder).empty());

  const std::string Second = TestHomeFolder() + "/second";
  std::filesystem::create_directory(Second);
  Run = RunBatch(ThreeFiles({"--envelope", "on", "--yes", "--seed", "42"}));
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  Run = RunBatch(ThreeFiles({"--envelope", "on", "--yes", "--seed", "42", "--folder", Second}));
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  for (const std::string& Name : NamesInFolder(Folder)) {
    EXPECT_LT(PeakSample(Folder + "/" + Name), 16384) << Name;
    EXPECT_TRUE(ReadWholeFile(Folder + "/" + Name) == ReadWholeFile(Second + "/" + Name)) << Name;
  }
}

TEST_F(CommandLine, OnATerminalItAsksAndDrawsAProgressBar) {
  // script(1) runs the program on a pseudo-terminal and types the answers: yes to the
  // folder, Enter (the default, yes) to the envelope.
  Folder = TestHomeFolder() + "/typed";
  std::string Program = ShellQuoted(VELTRONE_BATCH_PROGRAM);
  for (const std::string& Arg : ThreeFiles({"--envelope", "on"})) Program += " " + ShellQuoted(Arg);
  const std::string Shown = TestHomeFolder() + "/terminal.txt";
  const int Status = std::system(("printf 'y\\n\\n' | script -qec " + ShellQuoted(Program) +
                                  " /dev/null >" + ShellQuoted(Shown))
                                     .c_str());
  ASSERT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0) << ReadWholeFile(Shown);
  EXPECT_THAT(ReadWholeFile(Shown), HasSubstr("Would you like it to be created? [Y/n] "));
  EXPECT_THAT(ReadWholeFile(Shown), HasSubstr("Proceed? [Y/n] "));
  EXPECT_THAT(ReadWholeFile(Shown), HasSubstr("\r[" + std::string(40, '#') + "] 100%  3/3"));
  EXPECT_EQ(NamesInFolder(Folder).size(), 3u);
}

TEST_F(CommandLine, FileThatCannotBeWrittenFailsTheRunAfterTheOthers) {
  std::filesystem::create_directory(Folder + "/2. 3.00 Hz Test.wav");
  const ProgramOutcome Run = RunBatch(ThreeFiles({"--envelope", "off"}));
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr("1 of 3 files could not be written."));
  ExpectWaveFile(Folder + "/1. 1.00 Hz Test.wav", 44100);
  ExpectWaveFile(Folder + "/3. 5.00 Hz Test.wav", 44100);
}

TEST_F(CommandLine, HelpVersionAndWrongCommandLines) {
  ProgramOutcome Run = RunBatch({"--help"});
  EXPECT_EQ(Run.ExitCode, 0);
  for (const char* Option : {"--start", "--end", "--step", "--duration", "--transition",
                             "--folder", "--postfix", "--envelope", "--peaks-per-second",
                             "--min-height", "--max-height", "--min-length", "--max-length",
                             "--min-transition", "--max-transition", "--speed", "--seed",
                             "--yes", "--jobs", "--version"})
    EXPECT_THAT(Run.Out, HasSubstr(Option));
  for (const char* NumberOption : {"--start", "--end", "--step", "--duration", "--transition",
                                   "--peaks-per-second", "--min-height", "--max-height",
                                   "--min-length", "--max-length", "--min-transition",
                                   "--max-transition", "--speed"})
    EXPECT_THAT(Run.Out, testing::ContainsRegex(std::string(NumberOption) + " NUMBER"));
  EXPECT_THAT(Run.Out, HasSubstr("a missing folder is not created"));

  Run = RunBatch({"--version"});
  EXPECT_EQ(Run.ExitCode, 0);
  EXPECT_THAT(Run.Out, HasSubstr("veltrone-batch 0.65"));

  for (const std::vector<std::string>& Wrong :
       {std::vector<std::string>{"--envelope", "maybe"}, {"--bogus"}, {"--seed", "x"}}) {
    Run = RunBatch(Wrong);
    EXPECT_EQ(Run.ExitCode, 2) << Wrong[0];
    EXPECT_THAT(Run.Err, Not(testing::IsEmpty()));
  }
  EXPECT_TRUE(NamesInFolder(Folder).empty());
}

TEST_F(CommandLine, SoundTooLongForTheMemoryIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer ends the program on a failed operator new";
#else
  // About 2 GB of address space: the 20000 s sound needs 1.76 GB per channel.
  rlimit Before;
  getrlimit(RLIMIT_AS, &Before);
  rlimit Limited = Before;
  Limited.rlim_cur = rlim_t{2} << 30;
  setrlimit(RLIMIT_AS, &Limited);
  const ProgramOutcome Run = RunBatch(ThreeFiles({"--envelope", "off", "--duration", "20000"}));
  setrlimit(RLIMIT_AS, &Before);
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr("There is not enough memory for a sound of 20000 seconds."));
  EXPECT_THAT(Run.Err, HasSubstr("Stopped after 0 of 3 files."));
  EXPECT_TRUE(NamesInFolder(Folder).empty());
#endif
}

TEST_F(CommandLine, SigtermStopsAfterTheFilesInProgressLeavingNoTemporaryFile) {
  // 200 files of 2 s take seconds; the signal comes once the first files are there, under
  // the hidden names they have until their group commits.
  std::string Command = ShellQuoted(VELTRONE_BATCH_PROGRAM);
  for (const char* Arg : {"--start", "1", "--end", "200", "--step", "1", "--duration",
                                 "2", "--envelope", "off", "--jobs", "2", "--folder"})
    Command += " " + ShellQuoted(Arg);
  const std::string ErrPath = TestHomeFolder() + "/stderr.txt";
  Command += " " + ShellQuoted(Folder) + " </dev/null >/dev/null 2>" + ShellQuoted(ErrPath) + " & echo $!";
  FILE* Started = popen(Command.c_str(), "r");
  ASSERT_NE(Started, nullptr);
  int Pid = 0;
  ASSERT_EQ(fscanf(Started, "%d", &Pid), 1);
  pclose(Started);
  // Whether the program is still running (not ended, nor a zombie waiting to be reaped).
  const auto Running = [Pid] {
    const std::string Stat = ReadWholeFile("/proc/" + std::to_string(Pid) + "/stat");
    const size_t Paren = Stat.rfind(')');
    return Paren != std::string::npos && Paren + 2 < Stat.size() && Stat[Paren + 2] != 'Z';
  };
  for (int Wait = 0; Wait < 3000 && NamesInFolder(Folder).size() < 3; ++Wait) usleep(10'000);
  ASSERT_EQ(kill(Pid, SIGTERM), 0);
  for (int Wait = 0; Wait < 3000 && Running(); ++Wait) usleep(10'000);
  ASSERT_FALSE(Running());
  EXPECT_THAT(ReadWholeFile(ErrPath), HasSubstr("Canceled after "));
  const std::vector<std::string> Names = NamesInFolder(Folder);
  EXPECT_LT(Names.size(), 200u);
  for (const std::string& Name : Names) {
    EXPECT_EQ(Name.find(".tmp"), std::string::npos) << Name;
    if (Name.find(".tmp") == std::string::npos) ExpectWaveFile(Folder + "/" + Name, 88200);
  }
}

}  // namespace
