// Runs the real veltrone-analyse for band levels, levels over time and the spectrogram.

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis/ThirdOctaveBands.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;
using testing::MatchesRegex;

namespace {

ProgramOutcome RunAnalyse(const std::vector<std::string>& Args) {
  return RunProgram(VELTRONE_ANALYSE_PROGRAM, Args);
}

class AnalyseBands : public testing::Test {
 protected:
  void SetUp() override {
    // A 31.5 Hz band sine at -20 dBFS: 80 dB SPL with --calibration 100. (Its start, a
    // click, and the filters settling weigh little in 20 seconds.)
    Hum = TestHomeFolder() + "/hum.wav";
    ASSERT_TRUE(WriteRecording(Hum, {20, 8000, {{{HumBands()[5].MidHz, 0.1}}}}, Wav16()));
  }
  std::string Hum;
};

TEST_F(AnalyseBands, TsvWithCalibrationComparesWithTheReferenceCurve) {
  const ProgramOutcome Run = RunAnalyse({"--bands", "--calibration", "100", "--format", "tsv", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, testing::StartsWith("file\tband_hz\tleq_db\tlmax_db\tl90_db\treference_db\texcess_db\n" +
                                           Hum + "\t10\t"));
  EXPECT_THAT(Run.Out, HasSubstr("\n" + Hum + "\t31.5\t80.0\t80."));
  EXPECT_THAT(Run.Out, MatchesRegex("(.|\n)*\t31\\.5\t80\\.0\t80\\.[0-9]\t[0-9.]+\t56\\.0\t24\\.0\n(.|\n)*"));
  EXPECT_THAT(Run.Out, MatchesRegex("(.|\n)*\t200\t[-0-9.]+\t[-0-9.]+\t[-0-9.]+\t\t\n"));  // no curve at 200 Hz
  EXPECT_EQ(std::count(Run.Out.begin(), Run.Out.end(), '\n'), 15);
}

TEST_F(AnalyseBands, WithoutCalibrationLevelsAreInDbfsAndNothingIsCompared) {
  const ProgramOutcome Run = RunAnalyse({"--bands", "--format", "tsv", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr("\n" + Hum + "\t31.5\t-20.0\t-20."));
  EXPECT_THAT(Run.Out, MatchesRegex("(.|\n)*\t31\\.5\t-20\\.0\t[-0-9.]+\t[-0-9.]+\t\t\n(.|\n)*"));
}

TEST_F(AnalyseBands, TextMarksTheBandsAboveTheCurves) {
  const ProgramOutcome Run = RunAnalyse({"--bands", "--calibration", "100", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr(Hum + ": 20.0 s at 8000 Hz, levels in dB SPL (a 0 dBFS sine is 100.0 dB SPL)\n"));
  EXPECT_THAT(Run.Out, MatchesRegex("(.|\n)*\n      31\\.5    80\\.0 .*  56\\.0   \\+24\\.0        59\\.5   \\+20\\.5\n(.|\n)*"));
}

TEST_F(AnalyseBands, JsonCarriesBothCriteria) {
  const ProgramOutcome Run = RunAnalyse({"--bands", "--calibration", "100", "--format", "json", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr("\"unit\": \"dB SPL\", \"calibration_db\": 100.0, \"start\": null, \"bands\": [{\"band_hz\": 10, "));
  EXPECT_THAT(Run.Out, HasSubstr("{\"band_hz\": 31.5, \"leq_db\": 80.0, "));
  EXPECT_THAT(Run.Out, HasSubstr("\"reference_db\": 56.0, \"excess_db\": 24.0, \"threshold_db\": 59.5, \"above_threshold_db\": 20.5}"));
}

TEST_F(AnalyseBands, IntervalsGiveEachBandsLevelFromTheirStart) {
  const ProgramOutcome Run = RunAnalyse({"--interval", "3", "--format", "tsv", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, testing::StartsWith("file\tstart_s\tband_hz\tleq_db\n" + Hum + "\t0\t10\t"));
  EXPECT_THAT(Run.Out, HasSubstr(Hum + "\t3\t31.5\t-20.0\n"));
  EXPECT_THAT(Run.Out, HasSubstr(Hum + "\t18\t31.5\t-20.0\n"));  // the last two seconds
  EXPECT_EQ(std::count(Run.Out.begin(), Run.Out.end(), '\n'), 1 + 7 * 14);
}

TEST_F(AnalyseBands, SpectrogramIsWrittenAsPng) {
  const std::string Picture = TestHomeFolder() + "/hum.png";
  const ProgramOutcome Run = RunAnalyse({"--spectrogram", Picture, Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Out, "");
  EXPECT_EQ(ReadWholeFile(Picture).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(AnalyseBands, AFileThatFailsIsNamedAndTheNextOneGoesOn) {
  const std::string Bad = TestHomeFolder() + "/notes.txt";
  WriteWholeFile(Bad, "no sound here");
  const ProgramOutcome Run = RunAnalyse({"--bands", "--format", "tsv", Bad, Hum});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr("veltrone-analyse: " + Bad + ": not a readable recording"));
  EXPECT_THAT(Run.Out, HasSubstr(Hum + "\t31.5\t-20.0\t"));
}

TEST_F(AnalyseBands, WrongCommandLinesExitWith2) {
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{"--calibration", "100", Hum}, {"--bands", "--calibration", "nan", Hum},
        {"--bands", "--calibration", "inf", Hum}, {"--interval", "0", Hum}, {"--interval", "-1", Hum},
        {"--spectrogram", "x.png", Hum, Hum}}) {
    const ProgramOutcome Run = RunAnalyse(Args);
    EXPECT_EQ(Run.ExitCode, 2) << testing::PrintToString(Args);
    EXPECT_NE(Run.Err, "");
    EXPECT_EQ(Run.Out, "");
  }
}

}  // namespace
