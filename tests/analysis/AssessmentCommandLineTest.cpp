// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real veltrone-analyse for the assessment by a procedure: the periods from a
// file and from the diary, the procedure's figures, and its refusals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cmath>

#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;
using testing::MatchesRegex;

namespace {

ProgramOutcome RunAnalyse(const std::vector<std::string>& Args) {
  return RunProgram(VELTRONE_ANALYSE_PROGRAM, Args);
}

// Three minutes from 23:00 (+01:00): a 40 Hz hum of 60 dB SPL (-40 dBFS with calibration
// 100) in the second minute only, over a 40 dB SPL one; the diary notes it at 23:01 and
// its end at 23:02.
class AnalyseAssessment : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<float> Samples;
    for (int I = 0; I < 180 * Rate; ++I) {
      const double Level = I >= 60 * Rate && I < 120 * Rate ? -40 : -60;
      Samples.push_back(static_cast<float>(std::pow(10.0, Level / 20) *
                                           std::sin(2 * M_PI * 40 * I / double(Rate))));
    }
    Night = TestHomeFolder() + "/night.wav";
    WriteFloatWav(Night, Samples, Rate);
    Diary = TestHomeFolder() + "/HumDiary.tsv";
    WriteWholeFile(Diary,
                   "time\theard\tplace\tnote\n2026-12-16T23:01:00+01:00\t3\tbedroom\t\n"
                   "2026-12-16T23:02:00+01:00\t0\tbedroom\t\n");
    Periods = TestHomeFolder() + "/night.periods.tsv";
  }
  std::vector<std::string> Args(std::vector<std::string> More) const {
    std::vector<std::string> All = {"--bands", "--calibration", "100", "--start",
                                    "2026-12-16T23:00:00+01:00"};
    All.insert(All.end(), More.begin(), More.end());
    All.push_back(Night);
    return All;
  }
  static constexpr int Rate = 1000;
  std::string Night, Diary, Periods;
};

TEST_F(AnalyseAssessment, TheHeardMinuteIsAssessedAgainstTheNightCurve) {
  ProgramOutcome Run =
      RunAnalyse(Args({"--diary", Diary, "--heard", "--band", "40", "--format", "tsv"}));
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out,
              testing::StartsWith(
                  "file\tband_hz\tleq_db\tassessed_s\tperiod\tcriterion_db\texcess_db\tl10_db\t"
                  "l90_db\trate_db_s\tfluctuating\ttonal\n"));
  EXPECT_THAT(Run.Out, MatchesRegex("(.|\n)*night.wav\t40\t(59\\.9|60\\.0)\t60\tnight\t49\\.0\t1["
                                    "01]\\.[0-9](\t[-0-9.]+){3}\t0\t1\n(.|\n)*"));

  Run = RunAnalyse(Args({"--diary", Diary, "--heard", "--band", "40"}));
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(
      Run.Out,
      HasSubstr(
          "In the 40 Hz band, which holds the hum at 40.00 Hz (the peak you chose), the Leq over "
          "1 min 0 s in 1 period (23:01\u201323:02) is "));
  EXPECT_THAT(Run.Out, HasSubstr("above the night-time limit of the UK procedure (49.0 dB)"));
  EXPECT_THAT(Run.Out, HasSubstr("Caution: the time assessed is shorter than the 5 minutes"));
}

TEST_F(AnalyseAssessment, APeriodsFileAssessesItsPeriodsLessItsExclusions) {
  WriteWholeFile(
      Periods,
      "start\tend\tkind\tlabel\n2026-12-16T23:00:00+01:00\t2026-12-16T23:03:00+01:00\tassess\t\n"
      "2026-12-16T23:02:30+01:00\t2026-12-16T23:02:40+01:00\texclude\tpeople\n");
  const ProgramOutcome Run = RunAnalyse(Args({"--periods", Periods, "--format", "tsv"}));
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  // Seconds 3 to 179 once the filters settle, less the 10 excluded.
  EXPECT_THAT(Run.Out, HasSubstr("night.wav\t40\t"));
  EXPECT_THAT(Run.Out, MatchesRegex("(.|\n)*night.wav\t40\t[0-9.]+\t167\tnight\t(.|\n)*"));
}

TEST_F(AnalyseAssessment, DenmarkGivesItsWeightedTotals) {
  const ProgramOutcome Run = RunAnalyse(Args({"--procedure", "denmark", "--format", "tsv"}));
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(
      Run.Out,
      MatchesRegex(
          "(.|\n)*night.wav\tLpA,LF\t[0-9.]+\t177\tnight\t20\\.0\t[-0-9.]+\t\t\t\t\t\n(.|\n)*"));
  EXPECT_THAT(Run.Out, HasSubstr("night.wav\tLpG\t"));
}

TEST_F(AnalyseAssessment, BadPeriodsShortRecordingsAndWrongCommandLinesAreRefused) {
  WriteWholeFile(
      Periods,
      "start\tend\tkind\tlabel\n2026-12-16T23:00:00\t2026-12-16T23:03:00+01:00\tassess\t\n");
  ProgramOutcome Run = RunAnalyse(Args({"--periods", Periods}));
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr("Could not read the periods: " + Periods +
                                 ": Line 2: a time is not ISO 8601 with its offset."));

  const std::string Short = TestHomeFolder() + "/short.wav";
  ASSERT_TRUE(WriteRecording(Short, {30, 1000, {{{40, 0.01}}}}, Wav16()));
  Run = RunAnalyse({"--bands", "--calibration", "100", "--start", "2026-12-16T23:00:00+01:00",
                    "--control", Short});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr("No verdict: the recording is shorter than 60 s."));

  for (const std::vector<std::string>& Wrong :
       {std::vector<std::string>{"--bands", "--heard", Night},
        {"--procedure", "uk", Night},
        {"--bands", "--procedure", "germany", Night},
        {"--bands", "--control", "--format", "json", Night},
        {"--bands", "--band", "300", Night},
        {"--bands", "--interval", "60", "--control", Night}})
    EXPECT_EQ(RunAnalyse(Wrong).ExitCode, 2) << testing::PrintToString(Wrong);
}

}  // namespace
