// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real veltrone-results on protocol files in a fresh home folder.

#include <sys/wait.h>

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;

namespace {

ProgramOutcome RunResults(const std::vector<std::string>& Args) {
  return RunProgram(VELTRONE_RESULTS_PROGRAM, Args);
}

class ResultsCommandLine : public testing::Test {
 protected:
  void SetUp() override {
    WriteWholeFile(TestHomeFolder() + "/a.txt",
                   "Veltrone protocol on 14.12.2024\r\n\r\nTime\tFrequency / Hz\r\n"
                   "14:03:27\t63.00\r\n14:04:01\t61.50\r\n14:05:13\t126.00\r\n");
    WriteWholeFile(TestHomeFolder() + "/b.txt", "20:00:00\t62,5\nnot a match\n20:01:00\t31.00\n");
  }
};

TEST_F(ResultsCommandLine, TsvOfTwoFiles) {
  const ProgramOutcome Run = RunResults({"--format", "tsv", "a.txt", "b.txt"});
  EXPECT_EQ(Run.ExitCode, 0);
  EXPECT_EQ(Run.Out,
            "file\tcount\tmean_hz\tmedian_hz\tsd_hz\tmin_hz\tmax_hz\toctave_up\toctave_down\n"
            "a.txt\t3\t83.50\t63.00\t36.81\t61.50\t126.00\t1\t0\n"
            "b.txt\t2\t46.75\t46.75\t22.27\t31.00\t62.50\t0\t0\n"
            "ALL\t5\t68.80\t62.50\t34.74\t31.00\t126.00\t1\t1\n");
  EXPECT_EQ(Run.Err, "veltrone-results: b.txt: 1 line(s) not understood and skipped: 2\n");
}

// The notes of a beat finder between the matches are passed over: same rows, no complaint.
TEST_F(ResultsCommandLine, BeatFinderLinesAreNotes) {
  WriteWholeFile(TestHomeFolder() + "/c.txt",
                 "Veltrone protocol on 14.12.2024\r\n\r\nTime\tFrequency / Hz\r\n"
                 "14:03:27\t63.00\r\n"
                 "# Beat finder\t14:03:50\tcentre 63.00 Hz (saved match)\tbeats stopped at 63.25 Hz\t"
                 "offset +0.25 Hz\r\n"
                 "14:04:01\t61.50\r\n"
                 "# Beat finder\t14:04:20\tcentre 61.50 Hz (saved match)\tno beats at any offset\t"
                 "offsets tried -0.50 to +0.75 Hz\r\n"
                 "14:05:13\t126.00\r\n");
  const ProgramOutcome Plain = RunResults({"--format", "tsv", "a.txt"});
  const ProgramOutcome WithNotes = RunResults({"--format", "tsv", "c.txt"});
  EXPECT_EQ(WithNotes.ExitCode, 0);
  EXPECT_EQ(WithNotes.Err, "");
  std::string Expected = Plain.Out;
  for (size_t At = Expected.find("a.txt"); At != std::string::npos; At = Expected.find("a.txt")) Expected[At] = 'c';
  EXPECT_EQ(WithNotes.Out, Expected);
}

TEST_F(ResultsCommandLine, AnUnreadableFileIsNamedAndTheOthersGoOn) {
  const ProgramOutcome Run = RunResults({"missing.txt", "a.txt"});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(Run.Err, "veltrone-results: missing.txt: No such file or directory\n");
  EXPECT_THAT(Run.Out, HasSubstr("\na.txt "));
  EXPECT_THAT(Run.Out, HasSubstr("\nALL "));
  EXPECT_THAT(Run.Out, testing::Not(HasSubstr("missing")));
}

// An endless input and a protocol of extreme matches: named or skipped, nothing aborts.
TEST_F(ResultsCommandLine, EndlessAndExtremeInputs) {
  WriteWholeFile(TestHomeFolder() + "/extreme.txt",
                 "14:00:00\t1e-300\n14:01:00\t1e300\n14:02:00\t60.00\n");
  const ProgramOutcome Run = RunResults({"--format", "tsv", "/dev/urandom", "extreme.txt"});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(Run.Err,
            "veltrone-results: /dev/urandom: More than 16 MiB, too large for a protocol file\n"
            "veltrone-results: extreme.txt: 2 line(s) not understood and skipped: 1 2\n");
  EXPECT_THAT(Run.Out, HasSubstr("\nextreme.txt\t1\t60.00\t60.00\t"));
}

TEST_F(ResultsCommandLine, AMinusReadsAProtocolFromStandardInput) {
  const ProgramOutcome Run =
      RunProgram(VELTRONE_RESULTS_PROGRAM, {"--format", "tsv", "-", "b.txt"}, TestHomeFolder() + "/a.txt");
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr("\n-\t3\t83.50\t63.00\t36.81\t61.50\t126.00\t1\t0\nb.txt\t2\t"));
}

TEST_F(ResultsCommandLine, JsonForm) {
  const ProgramOutcome Run = RunResults({"--format=json", "a.txt"});
  EXPECT_EQ(Run.ExitCode, 0);
  EXPECT_THAT(Run.Out, HasSubstr("\"files\": [\n    {\"file\": \"a.txt\", \"count\": 3, \"mean_hz\": 83.50,"));
}

TEST_F(ResultsCommandLine, WrongCommandLines) {
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{}, {"--format", "xml", "a.txt"}, {"--unknown", "a.txt"}}) {
    const ProgramOutcome Run = RunResults(Args);
    EXPECT_EQ(Run.ExitCode, 2) << testing::PrintToString(Args);
    EXPECT_EQ(Run.Out, "");
    EXPECT_NE(Run.Err, "");
  }
}

}  // namespace
