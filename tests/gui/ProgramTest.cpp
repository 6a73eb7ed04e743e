// The real program, started offscreen in the test's fresh home folder.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/testkit/TestHome.h"

extern char** environ;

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

struct SignalCase {
  const char* Name;
  int Signal;
  bool FirstStart;  // the program then waits in the about box, before its main loop runs
};

class TerminationSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(TerminationSignal, EndsTheProgramAndSavesTheSettings) {
  const std::string Settings = TestHomeFolder() + "/config/Veltrone.ini";
  if (!GetParam().FirstStart) {
    std::filesystem::create_directories(TestHomeFolder() + "/config");
    WriteWholeFile(Settings, "[Sound]\nFrequency=77\n[General]\nAbout Box Showed=1\nVersion=0.65\n");
  }
  char* Arguments[] = {const_cast<char*>(VELTRONE_PROGRAM), nullptr};
  pid_t Child = 0;
  ASSERT_EQ(posix_spawn(&Child, VELTRONE_PROGRAM, nullptr, nullptr, Arguments, environ), 0);
  // The program has its signal handlers once it has read the settings, which makes the
  // temporary folder.
  const std::string TempFolder = TestHomeFolder() + "/cache/Veltrone";
  for (int Tries = 0; Tries < 400 && !std::filesystem::exists(TempFolder); ++Tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!std::filesystem::exists(TempFolder)) {
    kill(Child, SIGKILL), waitpid(Child, nullptr, 0);
    FAIL() << "the program did not start";
  }
  EXPECT_EQ(ReadWholeFile(Settings).find("Auto Sound Duration"), std::string::npos)
      << "the settings are written only when the program ends";

  kill(Child, GetParam().Signal);
  const int Status = WaitForExit(Child, 20);
  if (Status == -1) kill(Child, SIGKILL), waitpid(Child, nullptr, 0);
  ASSERT_NE(Status, -1) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(Status));
  EXPECT_EQ(WEXITSTATUS(Status), 0);
  const std::string Saved = ReadWholeFile(Settings);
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

}  // namespace
