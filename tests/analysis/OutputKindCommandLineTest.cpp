// SPDX-License-Identifier: GPL-3.0-or-later
// veltrone-analyse given a device or a pipe as its picture's output: refused, and named for
// what it is, not as a matter of permissions.

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;
using testing::Not;

namespace {

TEST(AnalyseOutputKind, ADeviceOrAPipeIsNamedForWhatItIs) {
  const std::string Hum = TestHomeFolder() + "/hum.wav";
  ASSERT_TRUE(WriteRecording(Hum, {3, 8000, {{{50, 0.1}}}}, Wav16()));
  const std::string Pipe = TestHomeFolder() + "/pipe.png";
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
  const std::pair<std::string, std::string> Cases[] = {
      {"/dev/null", "It is a device, not a file"},
      {"/dev/full", "It is a device, not a file"},
      {Pipe, "It is a pipe (FIFO), not a file"},
  };
  for (const auto& [Output, Kind] : Cases) {
    const ProgramOutcome Run = RunProgram(VELTRONE_ANALYSE_PROGRAM, {"--spectrogram", Output, Hum});
    EXPECT_NE(Run.ExitCode, 0) << Output;
    EXPECT_THAT(Run.Err, HasSubstr(Output + ": cannot be written (" + Kind + ")")) << Output;
    EXPECT_THAT(Run.Err, Not(HasSubstr("Permission denied"))) << Output;
  }
}

}  // namespace
