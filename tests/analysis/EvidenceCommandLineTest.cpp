// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real veltrone-analyse for band levels, levels over time and the spectrogram.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis/RecordingWriter.h"
#include "analysis/SoundFile.h"
#include "analysis/ThirdOctaveBands.h"
#include "diary/DiaryEntry.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;
using testing::ContainsRegex;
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
  EXPECT_THAT(Run.Out, testing::StartsWith("file\tband_hz\tleq_db\tlmax_db\tlfmax_db\tlsmax_db\tl10_db\tl50_db\tl90_db\tl95_db\tunder_range\toverload_s\treference_db\texcess_db\n" +
                                           Hum + "\t10\t"));
  EXPECT_THAT(Run.Out, HasSubstr("\n" + Hum + "\t31.5\t80.0\t80."));
  EXPECT_THAT(Run.Out, MatchesRegex("(.|\n)*\t31\\.5\t80\\.0\t80\\.[0-9](\t[0-9.]+){6}\t0\t0\t56\\.0\t24\\.0\n(.|\n)*"));
  EXPECT_THAT(Run.Out, MatchesRegex("(.|\n)*\t200(\t[-0-9.]+){8}\t0\t0\t\t\n"));  // no curve at 200 Hz
  EXPECT_EQ(std::count(Run.Out.begin(), Run.Out.end(), '\n'), 15);
}

TEST_F(AnalyseBands, WithoutCalibrationLevelsAreInDbfsAndNothingIsCompared) {
  const ProgramOutcome Run = RunAnalyse({"--bands", "--format", "tsv", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr("\n" + Hum + "\t31.5\t-20.0\t-20."));
  EXPECT_THAT(Run.Out, MatchesRegex("(.|\n)*\t31\\.5\t-20\\.0(\t[-0-9.]+){7}\t0\t0\t\t\n(.|\n)*"));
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
  EXPECT_THAT(Run.Out, HasSubstr("\"unit\": \"dB SPL\", \"calibration_db\": 100.0, \"start\": null, \"overload_s\": 0, \"overload_kept\": false, \"no_figures_reason\": null, \"bands\": [{\"band_hz\": 10, "));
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

TEST_F(AnalyseBands, IntervalStartsHaveAtMostMillisecondDigits) {
  const ProgramOutcome Run = RunAnalyse({"--interval", "0.1", "--format", "tsv", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  // (Checked without printing the 2800 lines when they fail.)
  EXPECT_TRUE(Run.Out.find("\n" + Hum + "\t19.7\t31.5\t") != std::string::npos);
  EXPECT_FALSE(testing::Value(Run.Out, ContainsRegex("\t[0-9]+\\.[0-9]{4}")));
  EXPECT_EQ(std::count(Run.Out.begin(), Run.Out.end(), '\n'), 1 + 200 * 14);
}

// A 16-bit recording of a full-scale tone reaches full scale in every second: without
// --keep-overload nothing is left to measure; with it the table says so.
TEST_F(AnalyseBands, OverloadedSecondsAreNamedAndLeftOut) {
  const std::string Loud = TestHomeFolder() + "/loud.wav";
  ASSERT_TRUE(WriteRecording(Loud, {8, 8000, {{{100, 1.0}}}}, Wav16()));
  ProgramOutcome Run = RunAnalyse({"--bands", Loud});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr("veltrone-analyse: " + Loud + ": 8 s overloaded (a sample at full scale), left out\n"));
  EXPECT_THAT(Run.Err, HasSubstr(Loud + ": no band levels: every second after the filters settled is overloaded"));
  EXPECT_EQ(Run.Out, "");

  Run = RunAnalyse({"--bands", "--keep-overload", Loud});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr(Loud + ": 8.0 s at 8000 Hz, levels in dBFS (not calibrated), 8 s overloaded, kept\n"));
  EXPECT_THAT(Run.Err, HasSubstr("8 s overloaded (a sample at full scale), kept\n"));
  Run = RunAnalyse({"--bands", "--keep-overload", "--format", "tsv", Loud});
  EXPECT_THAT(Run.Out, ContainsRegex("\t100(\t[-0-9.]+){8}\t0\t8\t"));
}

TEST_F(AnalyseBands, ARecordingTooShortForTheFiltersGetsNoBandLevels) {
  const std::string Short = TestHomeFolder() + "/short.wav";
  ASSERT_TRUE(WriteRecording(Short, {2, 8000, {{{100, 0.1}}}}, Wav16()));
  const ProgramOutcome Run = RunAnalyse({"--bands", "--format", "tsv", Short, Hum});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr(Short + ": no band levels: the recording is shorter than 4 s: the band filters "
                                 "take the first 2.1 s to settle, and no whole second follows\n"));
  EXPECT_THAT(Run.Out, testing::Not(HasSubstr(Short)));
  EXPECT_THAT(Run.Out, HasSubstr(Hum + "\t31.5\t-20.0\t"));
}

TEST_F(AnalyseBands, SpectrogramIsWrittenAsPng) {
  const std::string Picture = TestHomeFolder() + "/hum.png";
  const ProgramOutcome Run = RunAnalyse({"--spectrogram", Picture, Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Out, "");
  EXPECT_EQ(ReadWholeFile(Picture).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(AnalyseBands, AMinusWritesTheSpectrogramToStandardOutputWhenNoTableGoesThere) {
  const ProgramOutcome Run = RunAnalyse({"--spectrogram", "-", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Out.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_FALSE(std::filesystem::exists(TestHomeFolder() + "/-"));
  for (const char* Table : {"--bands", "--interval=5"}) {
    const ProgramOutcome Both = RunAnalyse({Table, "--spectrogram", "-", Hum});
    EXPECT_EQ(Both.ExitCode, 2) << Table;
    EXPECT_THAT(Both.Err, HasSubstr("--spectrogram")) << Table;
    EXPECT_EQ(Both.Out, "") << Table;
  }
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
        {"--bands", "--calibration", "inf", Hum}, {"--bands", "--calibration", "1e70", Hum},
        {"--bands", "--calibration", "19", Hum}, {"--interval", "0", Hum}, {"--interval", "-1", Hum},
        {"--spectrogram", "x.png", Hum, Hum}, {"--diary", "d.tsv", Hum},
        {"--bands", "--interval", "60", "--diary", "d.tsv", Hum},
        {"--bands", "--start", "2026-12-16T23:00:00", Hum},
        {"--bands", "--diary", "d.tsv", "--start", "16.12.2026 23:00", Hum}}) {
    const ProgramOutcome Run = RunAnalyse(Args);
    EXPECT_EQ(Run.ExitCode, 2) << testing::PrintToString(Args);
    EXPECT_NE(Run.Err, "");
    EXPECT_EQ(Run.Out, "");
  }
}

// The spectrogram at the name of the recording it shows (or through a link to it) would
// replace the recording: refused before anything is read.
TEST_F(AnalyseBands, TheSpectrogramNeverReplacesTheRecording) {
  const std::string Before = ReadWholeFile(Hum);
  const std::string Link = TestHomeFolder() + "/link.png";
  std::filesystem::create_symlink(Hum, Link);
  for (const std::string& Out : {Hum, Link, TestHomeFolder() + "/./hum.wav"}) {
    const ProgramOutcome Run = RunAnalyse({"--bands", "--spectrogram", Out, Hum});
    EXPECT_EQ(Run.ExitCode, 1) << Out;
    EXPECT_THAT(Run.Err, HasSubstr(Out + ": not written: it is the file " + Hum + ", which is read here.")) << Out;
    EXPECT_EQ(ReadWholeFile(Hum), Before) << Out;
  }
}

// A night of six minutes: a 40 Hz hum whose level rises and falls with the diary noted
// 5 s into minutes 1 to 5 (not heard, 2, 4, not heard, 2): r = 1, heard -24.2 dBFS (the
// energy mean of -26, -22 and -26 dB), not heard -30 dBFS.
class AnalyseWithDiary : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<float> Samples;
    for (const double Level : {-30.0, -30.0, -26.0, -22.0, -30.0, -26.0})
      for (int I = 0; I < 60 * Rate; ++I)
        Samples.push_back(static_cast<float>(std::pow(10.0, Level / 20) *
                                             std::sin(2 * M_PI * 40 * static_cast<double>(Samples.size()) / Rate)));
    Night = TestHomeFolder() + "/Recording_2026-12-16_23-00-00.wav";
    WriteFloatWav(Night, Samples, Rate);
    Diary = TestHomeFolder() + "/HumDiary.tsv";
  }
  // The diary with entries at 23:0M:05 in the offset given, M from First on.
  void WriteDiaryAt(const std::string& Offset, const std::vector<int>& Loudness, size_t First = 1) {
    std::string Text = "time\theard\tplace\tnote\n";
    for (size_t M = 0; M < Loudness.size(); ++M)
      Text += "2026-12-16T23:0" + std::to_string(M + First) + ":05" + Offset + "\t" + std::to_string(Loudness[M]) + "\tbedroom\t\n";
    WriteWholeFile(Diary, Text);
  }
  static constexpr int Rate = 1000;
  std::string Night, Diary;
};

TEST_F(AnalyseWithDiary, TsvAddsRAndTheLevelsHeardAndNotHeard) {
  WriteDiaryAt("+01:00", {0, 2, 4, 0, 2});
  const ProgramOutcome Run =
      RunAnalyse({"--bands", "--format", "tsv", "--diary", Diary, "--start", "2026-12-16T23:00:00+01:00", Night});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, testing::StartsWith("file\tband_hz\tleq_db\tlmax_db\tlfmax_db\tlsmax_db\tl10_db\tl50_db\tl90_db\tl95_db\tunder_range\toverload_s\treference_db\texcess_db"
                                           "\tr\tleq_heard_db\tleq_not_heard_db\n"));
  EXPECT_THAT(Run.Out, MatchesRegex("(.|\n)*\t40(\t[-0-9.]+){8}\t0\t0\t\t\t1\\.00\t-24\\.[23]\t-(29\\.9|30\\.[01])\n(.|\n)*"));
}

TEST_F(AnalyseWithDiary, AMinusReadsTheDiaryFromStandardInput) {
  WriteDiaryAt("+01:00", {0, 2, 4, 0, 2});
  const std::vector<std::string> Args = {"--bands", "--format", "tsv", "--start", "2026-12-16T23:00:00+01:00",
                                         "--diary"};
  std::vector<std::string> FromFile = Args, Piped = Args;
  FromFile.insert(FromFile.end(), {Diary, Night});
  Piped.insert(Piped.end(), {"-", Night});
  const ProgramOutcome Named = RunAnalyse(FromFile);
  const ProgramOutcome Read = RunProgram(VELTRONE_ANALYSE_PROGRAM, Piped, Diary);
  EXPECT_EQ(Read.ExitCode, 0) << Read.Err;
  EXPECT_EQ(Read.Out, Named.Out);
  EXPECT_THAT(Read.Out, HasSubstr("\t1.00\t"));
}

// Without --start the file's name tells the start, in local time.
TEST_F(AnalyseWithDiary, TheFileTellsItsStartAndTooFewPointsLeaveTheFiguresEmpty) {
  const DiaryTime Start = LocalTimeToUtc(2026, 12, 16, 23, 0, 0);
  const int Hours = Start.UtcOffsetMinutes / 60;
  const std::string Offset = (Hours < 0 ? "-" : "+") + std::string(std::abs(Hours) < 10 ? "0" : "") +
                             std::to_string(std::abs(Hours)) + ":00";
  ASSERT_EQ(Start.UtcOffsetMinutes % 60, 0) << "a time zone of whole hours";
  WriteDiaryAt(Offset, {0, 2, 4, 0, 2});
  ProgramOutcome Run = RunAnalyse({"--bands", "--diary", Diary, Night});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr("diary: 5 entries inside the recording; follows the diary best: "));

  WriteDiaryAt(Offset, {0, 2}, 4);  // minutes 4 and 5 only
  Run = RunAnalyse({"--bands", "--format", "tsv", "--diary", Diary, Night});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, MatchesRegex("(.|\n)*\t40(\t[-0-9.]+){8}\t0\t0\t\t\t\t\t\n(.|\n)*"));
  EXPECT_THAT(Run.Err, HasSubstr(": diary figures missing for 10, 12.5, 16, 20, 25, 31.5, 40, 50, 63, 80, "
                                 "100, 125, 160, 200 Hz: fewer than 3 minutes with a diary entry in force\n"));
}

// A night the program recorded in Dhaka (its start "2026-12-16T23:00:00+06:00" in the
// file) gives the same agreement with the diary under any time zone.
TEST_F(AnalyseWithDiary, TheProgramsRecordingAgreesWithTheDiaryUnderAnyTimeZone) {
  const std::string Folder = TestHomeFolder() + "/made";
  std::filesystem::create_directory(Folder);
  SoundFileReader Reader(Night);
  std::vector<float> Samples(static_cast<size_t>(Reader.Frames()));
  ASSERT_EQ(Reader.Channels(), 1);
  ASSERT_EQ(Reader.Read(Samples.data(), Samples.size()), Samples.size());
  std::string Made;
  {
    RecordingWriter Writer(Folder, {2026, 12, 16, 23, 0, 0, 360}, Rate);
    ASSERT_TRUE(Writer.Append(Samples.data(), Samples.size())) << Writer.Error();
    Made = Writer.Path();
  }
  WriteDiaryAt("+06:00", {0, 2, 4, 0, 2});
  const char* Zone = std::getenv("TZ");
  const std::string Before = Zone ? Zone : "";
  for (const char* Place : {"Asia/Dhaka", "Europe/London"}) {
    setenv("TZ", Place, 1);
    const ProgramOutcome Run = RunAnalyse({"--bands", "--diary", Diary, Made});
    EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
    EXPECT_THAT(Run.Out, HasSubstr("started 2026-12-16 23:00:00+06:00, ")) << Place;
    EXPECT_THAT(Run.Out, HasSubstr("diary: 5 entries inside the recording; follows the diary best: 40 Hz, r = 1.00"))
        << Place;
  }
  if (Zone) setenv("TZ", Before.c_str(), 1);
  else unsetenv("TZ");
}

TEST_F(AnalyseWithDiary, AMissingStartOrDiaryIsNamed) {
  const std::string Unnamed = TestHomeFolder() + "/night.wav";
  std::filesystem::copy_file(Night, Unnamed);
  WriteDiaryAt("+01:00", {0, 2, 4});
  ProgramOutcome Run = RunAnalyse({"--bands", "--diary", Diary, Unnamed});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr(Unnamed + ": the recording does not tell when it started; give --start"));

  Run = RunAnalyse({"--bands", "--diary", TestHomeFolder() + "/none.tsv", Night});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr("Could not read the diary: " + TestHomeFolder() + "/none.tsv: No such file or directory."));
}

}  // namespace
