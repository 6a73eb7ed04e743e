// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, started offscreen in the test's fresh home folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/testkit/TestHome.h"

extern char** environ;

using testing::HasSubstr;
using testing::Not;

namespace {

// Waits up to Seconds for Child to end; its exit status, or -1 when it is still running.
int WaitForExit(pid_t Child, int Seconds) {
  for (int Tries = 0; Tries < Seconds * 20; ++Tries) {
    int Status = 0;
    if (waitpid(Child, &Status, WNOHANG) == Child) return Status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

std::string SettingsFile() { return TestHomeFolder() + "/config/Veltrone.ini"; }

// Settings of a program that has run before: no about box, the main frequency 77 Hz.
void WriteKnownSettings() {
  std::filesystem::create_directories(TestHomeFolder() + "/config");
  WriteWholeFile(SettingsFile(),
                 "[Sound]\nFrequency=77\n[General]\nAbout Box Showed=1\nVersion=0.65\n");
}

// Starts the program with Arguments and waits until it has its signal handlers, which
// it has once it has read the settings and so made the temporary folder (removed here
// first); 0 (after a failure) when it did not start.
pid_t StartProgram(std::vector<std::string> Arguments = {}) {
  const std::string TempFolder = TestHomeFolder() + "/cache/Veltrone";
  std::filesystem::remove_all(TempFolder);
  std::vector<char*> Argv{const_cast<char*>(VELTRONE_PROGRAM)};
  for (std::string& Argument : Arguments) Argv.push_back(Argument.data());
  Argv.push_back(nullptr);
  pid_t Child = 0;
  EXPECT_EQ(posix_spawn(&Child, VELTRONE_PROGRAM, nullptr, nullptr, Argv.data(), environ), 0);
  for (int Tries = 0; Tries < 400 && !std::filesystem::exists(TempFolder); ++Tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (std::filesystem::exists(TempFolder)) return Child;
  kill(Child, SIGKILL), waitpid(Child, nullptr, 0);
  ADD_FAILURE() << "the program did not start";
  return 0;
}

// Sends Signal and expects the program to end with exit code 0.
void EndProgram(pid_t Child, int Signal) {
  kill(Child, Signal);
  const int Status = WaitForExit(Child, 20);
  if (Status == -1) kill(Child, SIGKILL), waitpid(Child, nullptr, 0);
  ASSERT_NE(Status, -1) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0);
}

struct SignalCase {
  const char* Name;
  int Signal;
  bool FirstStart;  // the program then waits in the about box, before its main loop runs
};

class TerminationSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(TerminationSignal, EndsTheProgramAndSavesTheSettings) {
  if (!GetParam().FirstStart) WriteKnownSettings();
  const pid_t Child = StartProgram();
  ASSERT_NE(Child, 0);
  EXPECT_EQ(ReadWholeFile(SettingsFile()).find("Auto Sound Duration"), std::string::npos)
      << "the settings are written only when the program ends";

  EndProgram(Child, GetParam().Signal);
  const std::string Saved = ReadWholeFile(SettingsFile());
  EXPECT_NE(Saved.find("Auto Sound Duration=1"), std::string::npos);
  EXPECT_NE(Saved.find(GetParam().FirstStart ? "Frequency=60" : "Frequency=77"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal,
                         testing::Values(SignalCase{"TermInAboutBox", SIGTERM, true},
                                         SignalCase{"TermInMainLoop", SIGTERM, false},
                                         SignalCase{"InterruptInMainLoop", SIGINT, false}),
                         [](const testing::TestParamInfo<SignalCase>& Info) {
                           return std::string(Info.param.Name);
                         });

struct Outcome {
  int ExitCode;
  std::string Out;
  std::string Err;
};

// Runs the program to its end with Arguments and the environment changed by EnvPrefix
// (arguments of env(1)).
Outcome RunProgram(const std::string& EnvPrefix, const std::string& Arguments) {
  const std::string Out = TestHomeFolder() + "/stdout.txt";
  const std::string Err = TestHomeFolder() + "/stderr.txt";
  const std::string Command = "env " + EnvPrefix + " '" VELTRONE_PROGRAM "' " + Arguments +
                              " </dev/null >'" + Out + "' 2>'" + Err + "'";
  const int Status = std::system(Command.c_str());
  EXPECT_TRUE(WIFEXITED(Status)) << Command;
  return {WEXITSTATUS(Status), ReadWholeFile(Out), ReadWholeFile(Err)};
}

TEST(ProgramCommandLine, HelpAndVersionPrintAndEndWithoutADisplay) {
  // Without a display or a platform plugin, creating a window would abort the program.
  const std::string NoDisplay = "-u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY";
  for (const char* Help : {"--help", "-h"}) {
    const Outcome Run = RunProgram(NoDisplay, Help);
    EXPECT_EQ(Run.ExitCode, 0) << Help << Run.Err;
    EXPECT_THAT(Run.Out, HasSubstr("[options] [profile.vt]")) << Help;
    EXPECT_THAT(Run.Out, HasSubstr("--version")) << Help;
  }
  for (const char* Version : {"--version", "-v"}) {
    const Outcome Run = RunProgram(NoDisplay, Version);
    EXPECT_EQ(Run.ExitCode, 0) << Version << Run.Err;
    EXPECT_EQ(Run.Out, "Veltrone 0.65\n") << Version;
  }
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST(ProgramCommandLine, AWrongOptionEndsTheProgramBeforeItStartsWithOrWithoutADisplay) {
  for (const char* Environment : {"", "-u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY"}) {
    for (const char* Wrong : {"--bogus", "-bogus", "--platform"}) {
      const Outcome Run = RunProgram(Environment, Wrong);
      EXPECT_EQ(Run.ExitCode, 2) << Wrong << " " << Environment << Run.Err;
      EXPECT_THAT(Run.Err, HasSubstr("veltrone: ")) << Wrong;
      EXPECT_THAT(Run.Err, HasSubstr("Try 'veltrone --help'")) << Wrong;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST(ProgramCommandLine, ASecondStartHandsItsProfileToTheRunningProgramAndEnds) {
  WriteKnownSettings();
  const std::string Profile = TestHomeFolder() + "/Second start.vt";
  WriteWholeFile(Profile, "[Sound]\nSound Duration=0.5\nFrequency=41.25\n[Envelope]\nOn=0\n");
  const std::string HumFile = TestHomeFolder() + "/cache/Veltrone/Veltrone.wav";
  const pid_t First = StartProgram();
  ASSERT_NE(First, 0);

  const Outcome Second = RunProgram("", "-platform offscreen '" + Profile + "'");
  EXPECT_EQ(Second.ExitCode, 0) << Second.Err;
  for (int Tries = 0; Tries < 200 && !std::filesystem::exists(HumFile); ++Tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(std::filesystem::exists(HumFile)) << "the running program loaded the profile";
  EndProgram(First, SIGTERM);
  const std::string Saved = ReadWholeFile(SettingsFile());
  EXPECT_THAT(Saved, HasSubstr("\nFrequency=41.25"));
  EXPECT_THAT(Saved, HasSubstr("Last Profile Path=" + Profile));
}

TEST(ProgramCommandLine, AProfileIsLoadedAtStartAndAWrongOneChangesNothing) {
  WriteKnownSettings();
  const std::string Profile = TestHomeFolder() + "/Hum.vt";
  WriteWholeFile(Profile,
                 "[Sound]\nSound Duration=0.5\nFrequency=123.5\n[Envelope]\nOn=0\nSpeed=2\n");
  const std::string HumFile = TestHomeFolder() + "/cache/Veltrone/Veltrone.wav";

  // A missing file: its error box, then the program goes on with its settings.
  pid_t Child = StartProgram({TestHomeFolder() + "/Missing.vt"});
  ASSERT_NE(Child, 0);
  EndProgram(Child, SIGTERM);
  std::string Saved = ReadWholeFile(SettingsFile());
  EXPECT_THAT(Saved, HasSubstr("\nFrequency=77"));
  EXPECT_THAT(Saved, Not(HasSubstr("Missing.vt")));
  EXPECT_FALSE(std::filesystem::exists(HumFile));

  Child = StartProgram({Profile});
  ASSERT_NE(Child, 0);
  EndProgram(Child, SIGTERM);
  Saved = ReadWholeFile(SettingsFile());
  EXPECT_THAT(Saved, HasSubstr("\nFrequency=123.5"));
  EXPECT_THAT(Saved, HasSubstr("Last Profile Path=" + Profile));
  EXPECT_THAT(Saved, HasSubstr("\nSpeed=2"));
  EXPECT_TRUE(std::filesystem::exists(HumFile)) << "the hum started";
}

}  // namespace
