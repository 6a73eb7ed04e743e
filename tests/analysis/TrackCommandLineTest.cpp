// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real veltrone-analyse for the frequency track of a hum and its presence.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;

namespace {

ProgramOutcome RunAnalyse(const std::vector<std::string>& Args) {
  return RunProgram(VELTRONE_ANALYSE_PROGRAM, Args);
}

class AnalyseTrack : public testing::Test {
 protected:
  void SetUp() override {
    // 30 s at 1000 Hz: a steady 50 Hz mains line and a hum at 100 Hz, -20 dBFS.
    Hum = TestHomeFolder() + "/hum.wav";
    SyntheticRecording Recording{30, 1000, {{{50, 0.02}, {100, 0.1}}}, 0.001};
    ASSERT_TRUE(WriteRecording(Hum, Recording, Wav16()));
  }
  std::string Hum;
};

TEST_F(AnalyseTrack, TsvGivesEveryStepWithTheGridFrequency) {
  const ProgramOutcome Run = RunAnalyse({"--track", "100", "--format", "tsv", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, testing::StartsWith("file\ttime\tfrequency_hz\tlevel_db\tmains_hz\n"));
  // Both lines to within 0.0005 Hz.
  const std::string Row =
      "\t(99\\.999[5-9]|100\\.000[0-4])\t-20\\.0\t(49\\.999[5-9]|50\\.000[0-4])\n";
  EXPECT_THAT(Run.Out, testing::MatchesRegex("file.*\n" + Hum + "\t0\\.0" + Row + Hum + "\t10\\.0" +
                                             Row + Hum + "\t20\\.0" + Row));
}

TEST_F(AnalyseTrack, TextSaysWhyASteadyGridGivesNoVerdictAndCalibrationGivesSoundLevels) {
  const ProgramOutcome Run =
      RunAnalyse({"--track", "100", "--step", "5", "--calibration", "100", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(
      Run.Out,
      HasSubstr(Hum +
                ": the line near 100.00 Hz found in 6 of 6 steps of 5.0 s, median 100.000 Hz\n"));
  EXPECT_THAT(
      Run.Out,
      HasSubstr("  the mains line held too still to compare with (±0.000 Hz); 2.00 × the grid "
                "frequency (mains line at 50 Hz)\n"
                "  lines held through the recording: 100.00, 50.00 Hz\n"));
  EXPECT_THAT(
      Run.Out,
      testing::MatchesRegex(
          "(.|\n)*\n  25\\.0  (99\\.99|100\\.00)[0-9]*  80\\.0  (49\\.99|50\\.00)[0-9]*\n"));
}

TEST_F(AnalyseTrack, PresenceGivesThePeriods) {
  const ProgramOutcome Run = RunAnalyse({"--track", "100", "--presence", "--format", "tsv", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Out, "file\tstart_s\tstop_s\n" + Hum + "\t0.0\t30.0\n");
  const ProgramOutcome Never = RunAnalyse({"--track", "77", "--presence", Hum});
  EXPECT_THAT(Never.Out, HasSubstr("  present 0.00 h, never (from the start of the recording)\n"));
}

TEST_F(AnalyseTrack, WrongCommandLinesAndUnreadableFilesAreRefused) {
  for (const std::vector<std::string>& Args : {std::vector<std::string>{"--presence", Hum},
                                               {"--step", "5", Hum},
                                               {"--track", "100", "--format", "json", Hum},
                                               {"--track", "100", "--bands", Hum},
                                               {"--track", "100", "--mains", "55", Hum},
                                               {"--track", "100", "--prominence", "12", Hum}}) {
    const ProgramOutcome Run = RunAnalyse(Args);
    EXPECT_EQ(Run.ExitCode, 2) << Args.front() << " " << Args[1];
    EXPECT_TRUE(Run.Out.empty());
  }
  const ProgramOutcome Missing = RunAnalyse({"--track", "100", "missing.wav", Hum});
  EXPECT_EQ(Missing.ExitCode, 1);
  EXPECT_THAT(Missing.Err, HasSubstr("veltrone-analyse: missing.wav: "));
  EXPECT_THAT(Missing.Out, HasSubstr(Hum + ": the line near 100.00 Hz"));
  const std::string Short = TestHomeFolder() + "/short.wav";
  ASSERT_TRUE(WriteRecording(Short, {2, 1000, {{{100, 0.1}}}}, Wav16()));
  const ProgramOutcome TooShort = RunAnalyse({"--track", "100", Short});
  EXPECT_EQ(TooShort.ExitCode, 1);
  EXPECT_THAT(TooShort.Err,
              HasSubstr(Short + ": the recording is shorter than half a step of 10.0 s"));
}

}  // namespace
