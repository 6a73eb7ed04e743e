// SPDX-License-Identifier: GPL-3.0-or-later
// The assessment of recordings by the published procedures: the weightings and the
// procedures' figures against the published tables, the fluctuation rule and the Annex K
// screening at their edges, the periods, and the night of a hum heard in two periods,
// each against a computation of its own in the test.

#include "analysis/Assessment.h"

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/FluctuationRule.h"
#include "analysis/Tonality.h"

namespace {

constexpr double Rate = 1000;             // Hz: every band up to 200 Hz is measured
constexpr double CalibrationDb = 94;      // a 0 dBFS sine is 94 dB SPL
constexpr size_t Band40 = 6, Band50 = 7;  // in HumBands()

// A sine of a level in dB SPL, switched on over [FromS, ToS) seconds of the recording.
struct Tone {
  double Hz;
  double LevelDb;
  double FromS = 0, ToS = 1e9;
};

double Amplitude(double LevelDb) { return std::pow(10.0, (LevelDb - CalibrationDb) / 20); }

// A recording of Seconds of the tones over white noise of NoiseRms (full scale 1).
BandLevelMeter Recording(double Seconds, const std::vector<Tone>& Tones, double NoiseRms = 0) {
  BandLevelMeter Meter(Rate);
  std::mt19937 Random(7);
  std::normal_distribution<double> Noise(0, NoiseRms > 0 ? NoiseRms : 1);
  std::vector<float> Block(static_cast<size_t>(Rate));
  const auto Total = static_cast<size_t>(Seconds * Rate);
  for (size_t Start = 0; Start < Total; Start += Block.size()) {
    for (size_t I = 0; I < Block.size(); ++I) {
      const double T = static_cast<double>(Start + I) / Rate;
      double Value = NoiseRms > 0 ? Noise(Random) : 0;
      for (const Tone& Each : Tones)
        if (T >= Each.FromS && T < Each.ToS)
          Value += Amplitude(Each.LevelDb) * std::sin(2 * std::numbers::pi * Each.Hz * T);
      Block[I] = static_cast<float>(Value);
    }
    Meter.Push(Block.data(), std::min(Block.size(), Total - Start));
  }
  Meter.Finish();
  return Meter;
}

AssessmentInput Calibrated(double StartUtc, const Procedure* Rules = nullptr) {
  AssessmentInput Input;
  Input.StartUtc = StartUtc;
  Input.Rules = Rules;
  Input.Scale.OffsetDb = CalibrationDb;
  return Input;
}

// 2027-01-04T23:37:00Z and 14:00:00Z.
constexpr std::int64_t NightStart = 1799105820, DayStart = 1799071200;

TEST(Weighting, AAndGFollowTheirPublishedTables) {
  // IEC 61672-1:2013 Table 3 (A) and ISO 7196:1995 Table 1 (G), at the exact base-ten
  // mid-band frequencies 10^(n/10) kHz.
  struct Row {
    int Index;
    double A, G;
  };
  const Row Table[] = {{-30, -148.6, -43.0}, {-27, -124.6, -28.3}, {-23, -93.1, -12.0},
                       {-20, -70.4, 0.0},    {-17, -50.5, 9.0},    {-14, -34.6, -12.0},
                       {-11, -22.5, -36.0},  {-10, -19.1, -44.0},  {-8, -13.4, -60.0}};
  for (const Row& Each : Table) {
    const double Hz = 1000 * std::pow(10.0, Each.Index / 10.0);
    EXPECT_NEAR(AWeightingDb(Hz), Each.A, 0.1) << Hz;
    EXPECT_NEAR(GWeightingDb(Hz), Each.G, 0.35) << Hz;
  }
  EXPECT_NEAR(AWeightingDb(1000), 0, 0.01);
}

TEST(Procedures, EachComparesTheBandsWithItsPublishedTable) {
  // One recording, a 60 dB tone at 40 Hz and a 50 dB tone at 100 Hz, two minutes at night.
  const BandLevelMeter Meter = Recording(120, {{40, 60}, {100, 50}});
  struct Row {
    const char* Id;
    std::optional<double> Limit40, Limit100;
  };
  const Row Table[] = {{"uk", 49, 38},
                       {"sweden", 49, 38},
                       {"netherlands", 46, 22},
                       {"japan", 57, std::nullopt},
                       {"denmark", std::nullopt, std::nullopt}};
  for (const Row& Each : Table) {
    const Procedure* Rules = ProcedureById(Each.Id);
    ASSERT_NE(Rules, nullptr) << Each.Id;
    const Assessment Result = Assess(Meter, Calibrated(NightStart, Rules));
    EXPECT_NEAR(Result.Bands[Band40].LeqDb, 60, 0.1);
    EXPECT_EQ(Result.Bands[Band40].CriterionDb, Each.Limit40) << Each.Id;
    EXPECT_EQ(Result.Bands[10].CriterionDb, Each.Limit100) << Each.Id;
    if (Each.Limit40)
      EXPECT_NEAR(*Result.Bands[Band40].ExcessDb, 60 - *Each.Limit40, 0.1) << Each.Id;
  }
  // Denmark: the A-weighted sum of the bands 10 to 160 Hz, against 20 dB at night.
  const Assessment Danish = Assess(Meter, Calibrated(NightStart, ProcedureById("denmark")));
  ASSERT_EQ(Danish.Totals.size(), 2u);
  const double LpALF =
      10 * std::log10(std::pow(10.0, (60 - 34.6) / 10) + std::pow(10.0, (50 - 19.1) / 10));
  EXPECT_EQ(Danish.Totals[0].Name, "LpA,LF");
  EXPECT_NEAR(Danish.Totals[0].LevelDb, LpALF, 0.2);
  EXPECT_EQ(Danish.Totals[0].LimitDb, 20);
  const double LpG =
      10 * std::log10(std::pow(10.0, (60 - 12.0) / 10) + std::pow(10.0, (50 - 44.0) / 10));
  EXPECT_NEAR(Danish.Totals[1].LevelDb, LpG, 0.4);
  EXPECT_EQ(Danish.Totals[1].LimitDb, 85);
  EXPECT_NE(Danish.Totals[1].Note.find("below 10 Hz"), std::string::npos);
  EXPECT_EQ(ProcedureById("germany"), nullptr);
}

TEST(Procedures, TheUkDayCurveLiesFiveDecibelsAboveTheNightCurve) {
  const Procedure& UK = *ProcedureById("uk");
  for (const CriterionPoint& Point : UK.Night.Points)
    EXPECT_EQ(UK.BandLimit(Point.NominalHz, false), Point.LevelDb + 5) << Point.NominalHz;
  EXPECT_TRUE(UK.IsNight(23 * 3600));
  EXPECT_TRUE(UK.IsNight(7 * 3600 - 1));
  EXPECT_FALSE(UK.IsNight(7 * 3600));
  EXPECT_FALSE(UK.IsNight(23 * 3600 - 1));
  EXPECT_TRUE(ProcedureById("denmark")->IsNight(18 * 3600));
}

TEST(FluctuationRule, NeedsBothTheSpreadAndTheRateBeyondTheirLimits) {
  struct Row {
    double L10, L90, Rate;
    bool Fluctuating;
  };
  const Row Table[] = {{45.0, 40.0, 30, false},  // spread exactly 5 dB
                       {45.1, 40.0, 30, true},
                       {50, 40, 10.0, false},  // rate exactly 10 dB/s
                       {50, 40, 10.1, true},
                       {42, 40, 80, false}};
  for (const Row& Each : Table)
    EXPECT_EQ(Fluctuates({Each.L10, Each.L90, Each.Rate}), Each.Fluctuating)
        << Each.L10 - Each.L90 << " " << Each.Rate;
}

TEST(FluctuationRule, AHumSwitchingOnAndOffLowersTheUkLimitByFiveDecibels) {
  // 55 dB at 40 Hz, on for 2 s and off for 2 s over a 35 dB floor: the Fast level swings by
  // some 20 dB, faster than 10 dB/s.
  std::vector<Tone> Tones = {{40, 35}};
  for (double T = 0; T < 120; T += 4) Tones.push_back({40.0, 55.0, T, T + 2});
  AssessmentInput Input = Calibrated(NightStart);
  Input.Hum.ChosenPeakHz = 40;
  const Assessment Switching = Assess(Recording(120, Tones), Input);
  const BandAssessment& Band = Switching.Bands[Band40];
  ASSERT_TRUE(Band.Fast);
  EXPECT_GT(Band.Fast->SpreadDb(), 15);
  EXPECT_GT(Band.Fast->RateDbPerSecond, 10);
  EXPECT_TRUE(Band.Fluctuating);
  EXPECT_EQ(Band.CriterionDb, 49 - 5);
  EXPECT_NE(Switching.Verdict.find("fluctuates"), std::string::npos);

  const Assessment Steady = Assess(Recording(120, {{40, 55}}), Calibrated(NightStart));
  EXPECT_LT(Steady.Bands[Band40].Fast->SpreadDb(), 0.5);
  EXPECT_FALSE(Steady.Bands[Band40].Fluctuating);
  EXPECT_EQ(Steady.Bands[Band40].CriterionDb, 49);
}

TEST(Tonality, AnnexKDifferencesByFrequencyRange) {
  const std::vector<double> Hz = {16, 20, 25, 31.5, 40, 50, 125, 160, 200};
  struct Row {
    size_t Band;
    double Rise;
    std::optional<bool> Tonal;
  };
  const Row Table[] = {
      {4, 15.0, true},         {4, 14.9, false},        {6, 15.0, true}, {7, 8.0, true},
      {7, 7.9, false},         {1, 30.0, std::nullopt},   // 20 Hz lies below Annex K
      {0, 30.0, std::nullopt}, {8, 30.0, std::nullopt}};  // no neighbour
  for (const Row& Each : Table) {
    std::vector<double> Levels(Hz.size(), 40);
    Levels[Each.Band] += Each.Rise;
    EXPECT_EQ(ScreenTones(Hz, Levels)[Each.Band], Each.Tonal)
        << Hz[Each.Band] << " Hz +" << Each.Rise;
  }
  std::vector<double> Missing(Hz.size(), 40);
  Missing[4] = 60;
  Missing[5] = std::nan("");
  EXPECT_EQ(ScreenTones(Hz, Missing)[4], std::nullopt);
}

TEST(Periods, FileRoundTripsAndNamesTheLineOfAnError) {
  const std::vector<Period> Periods = {
      {{NightStart, 60}, {NightStart + 300, 60}, PeriodKind::Assess, "heard"},
      {{NightStart + 120, 60}, {NightStart + 130, 60}, PeriodKind::Exclude, "traffic, one car"}};
  const std::string Text = FormatPeriods(Periods);
  EXPECT_EQ(Text.substr(0, Text.find('\n')), "start\tend\tkind\tlabel");
  EXPECT_NE(Text.find("2027-01-05T00:37:00+01:00\t2027-01-05T00:42:00+01:00\tassess\theard\n"),
            std::string::npos);
  const Result<std::vector<Period>> Read = ParsePeriods(Text, "night.periods.tsv");
  ASSERT_TRUE(Read.Ok());
  EXPECT_EQ(Read.Value(), Periods);

  struct Row {
    const char* Line;
    const char* Reason;
  };
  const Row Wrong[] = {{"2027-01-05T00:37:00\t2027-01-05T00:42:00+01:00\tassess\t",
                        "Line 2: a time is not ISO 8601 with its offset"},
                       {"2027-01-05T00:42:00+01:00\t2027-01-05T00:37:00+01:00\tassess\t",
                        "Line 2: the end does not lie after the start"},
                       {"2027-01-05T00:37:00+01:00\t2027-01-05T00:42:00+01:00\theard\t",
                        "Line 2: the kind is neither"},
                       {"just words", "Line 2 is not"}};
  for (const Row& Each : Wrong) {
    const Result<std::vector<Period>> Bad =
        ParsePeriods("start\tend\tkind\tlabel\n" + std::string(Each.Line) + "\n", "p.tsv");
    ASSERT_FALSE(Bad.Ok()) << Each.Line;
    EXPECT_NE(Bad.Problem().Text.find(Each.Reason), std::string::npos) << Bad.Problem().Text;
  }
  EXPECT_EQ(PeriodsPathFor("/data/night.flac"), "/data/night.periods.tsv");
  EXPECT_EQ(PeriodsPathFor("/data.d/night"), "/data.d/night.periods.tsv");
}

TEST(Periods, TheDiaryHoldsAHeardEntryUntilTheNextOrThirtyMinutes) {
  auto Entry = [](std::int64_t Minute, int Loudness) {
    return DiaryEntry{NightStart + Minute * 60, 0, Loudness, "", ""};
  };
  // Heard at 5 until "not heard" at 10; at 15 and again at 20 (joined) up to 30 minutes after
  // the last: 50.
  const std::vector<Period> Heard =
      HeardPeriods({Entry(20, 4), Entry(0, 0), Entry(5, 3), Entry(10, 0), Entry(15, 2)});
  ASSERT_EQ(Heard.size(), 2u);
  EXPECT_EQ(Heard[0].Start.UtcSeconds, NightStart + 300);
  EXPECT_EQ(Heard[0].End.UtcSeconds, NightStart + 600);
  EXPECT_EQ(Heard[1].Start.UtcSeconds, NightStart + 900);
  EXPECT_EQ(Heard[1].End.UtcSeconds, NightStart + 50 * 60);
  EXPECT_EQ(Heard[1].Label, "heard");
}

TEST(Periods, SecondsCountedLeaveOutExclusionsOverloadsAndUnsettledSeconds) {
  std::vector<bool> Usable(100, true), Overloaded(100, false);
  Usable[0] = Usable[1] = Usable[2] = false;  // settling
  Usable[50] = false;
  Overloaded[50] = true;
  const std::vector<Period> Periods = {
      {{NightStart + 0, 0}, {NightStart + 80, 0}, PeriodKind::Assess, ""},
      {{NightStart + 20, 0}, {NightStart + 30, 0}, PeriodKind::Exclude, "people"}};
  const ChosenSeconds Chosen = ChooseSeconds(NightStart + 0.5, Usable, Overloaded, Periods);
  // Seconds 3 to 78 lie wholly in the period ([x.5, x+1.5) up to 79.5); 19 to 29 touch the
  // exclusion; 50 is overloaded.
  EXPECT_EQ(Chosen.Seconds, (79 - 3) - 11 - 1u);
  EXPECT_EQ(Chosen.Stretches, 3u);
  EXPECT_EQ(Chosen.Overloaded, 1u);
  EXPECT_EQ(ChooseSeconds(NightStart, Usable, Overloaded, {}).Seconds, 96u);  // no period: all
  EXPECT_EQ(CoverageText(900, 2), "over 15 min 0 s in 2 periods");
  EXPECT_EQ(CoverageText(45, 1), "over 45 s in 1 period");
  EXPECT_EQ(CoverageText(7380, 4), "over 2 h 3 min 0 s in 4 periods");
}

TEST(Assessment, ARecordingUnderAMinuteGetsNoVerdictAndAShortOneACaution) {
  const Assessment Short = Assess(Recording(30, {{40, 60}}), Calibrated(NightStart));
  EXPECT_NE(Short.Verdict.find("No verdict: the recording is shorter than 60 s"), std::string::npos)
      << Short.Verdict;
  AssessmentInput Input = Calibrated(NightStart);
  Input.Hum.StrongestPeakHz = 40;
  const Assessment Brief = Assess(Recording(120, {{40, 60}}), Input);
  EXPECT_TRUE(Brief.NoVerdict.empty());
  EXPECT_NE(Brief.Caution.find("shorter than the 5 minutes"), std::string::npos);
  EXPECT_NE(Brief.Verdict.find("above the night-time limit of the UK procedure"), std::string::npos)
      << Brief.Verdict;
}

// The night of the complaint: 30 minutes from 23:37 (+01:00 on the wall clock: 00:37); a
// 38.5 Hz hum of 52 dB with its 77 Hz harmonic in minutes 5 to 10 and 15 to 25, mains lines
// at 50 and 100 Hz, a fridge at 47.3 Hz in minutes 11 to 14.5, room noise; the diary notes
// the hum at 5 and 15 and its end at 10 and 25.
class TheNight : public ::testing::Test {
 protected:
  // White noise of some 25 dB SPL in the 40 Hz band.
  static constexpr double NoiseRms = 1.85e-3;
  static std::vector<Tone> Room() { return {{50, 30}, {100, 28}, {47.3, 45, 11 * 60, 14.5 * 60}}; }
  static std::vector<Tone> Night() {
    std::vector<Tone> Tones = Room();
    for (const auto& [From, To] : {std::pair{5.0, 10.0}, std::pair{15.0, 25.0}}) {
      Tones.push_back({38.5, 52, From * 60, To * 60});
      Tones.push_back({77, 38, From * 60, To * 60});
    }
    return Tones;
  }
  static std::vector<DiaryEntry> Diary() {
    std::vector<DiaryEntry> Entries;
    for (const auto& [Minute, Loudness] : {std::pair{1, 0}, {5, 3}, {10, 0}, {15, 4}, {25, 0}})
      Entries.push_back({NightStart + Minute * 60, 60, Loudness, "bedroom", ""});
    return Entries;
  }
  // The band's Leq made of what the test put in it: the hum's sine (A^2 / 2) and the share
  // of the white noise within the band's edges, in dB SPL.
  static double IndependentLeq40() {
    const ThirdOctaveBand& Band = HumBands()[Band40];
    const double Sine = std::pow(Amplitude(52), 2) / 2;
    const double Noise = NoiseRms * NoiseRms * (Band.UpperHz - Band.LowerHz) / (Rate / 2);
    return 10 * std::log10((Sine + Noise) / 0.5) + CalibrationDb;
  }
};

TEST_F(TheNight, TheVerdictNamesTheHumsBandOverTheHeardPeriodsAboveTheNightCurve) {
  const BandLevelMeter Meter = Recording(30 * 60, Night(), NoiseRms);
  AssessmentInput Input = Calibrated(NightStart);
  Input.UtcOffsetMinutes = 60;
  Input.Periods = HeardPeriods(Diary());
  Input.Hum.MatchesMedianHz = 38.5;
  Input.Hum.StrongestPeakHz = 38.5;
  const DiaryAgreement Agreement = AgreeWithDiary(Meter, NightStart, Diary(), Input.Scale);
  Input.Diary = &Agreement;
  const Assessment Result = Assess(Meter, Input);

  ASSERT_EQ(Result.HumBand, Band40);
  EXPECT_EQ(Result.When, TimeOfDay::Night);
  EXPECT_EQ(Result.Chosen.Seconds, 15 * 60u);
  EXPECT_EQ(Result.Chosen.Stretches, 2u);
  const BandAssessment& Hum = Result.Bands[Band40];
  EXPECT_NEAR(Hum.LeqDb, IndependentLeq40(), 0.3);
  EXPECT_EQ(Hum.CriterionDb, 49);
  EXPECT_GT(*Hum.ExcessDb, 2.5);
  EXPECT_FALSE(Hum.Fluctuating);
  // The whole night's figure, which dilutes the hum by its silent half, is not the one compared.
  const double WholeNight = Assess(Meter, Calibrated(NightStart)).Bands[Band40].LeqDb;
  EXPECT_LT(WholeNight, Hum.LeqDb - 2.5);

  for (const char* Part :
       {"In the 40 Hz band, which holds the hum at 38.50 Hz (the median of the blind matches)",
        "over 15 min 0 s in 2 periods (00:42\u201300:47, 00:52\u201301:02)",
        "above the night-time limit of the UK procedure (49.0 dB)", "The sound is steady",
        "Its level rises and falls with the diary"})
    EXPECT_NE(Result.Verdict.find(Part), std::string::npos) << Part << "\n" << Result.Verdict;

  // Every band the hum's skirts reach follows the diary as closely as the 40 Hz band does;
  // among the bands that hold a peak, the one whose level rises most while the hum is
  // heard is named.
  EXPECT_EQ(BestDiaryBandAmongPeaks(Agreement, {38.5, 77, 47.3, 50, 100}), Band40);
}

TEST_F(TheNight, ADayRecordingOfTheSameRoomIsComparedWithTheDayCurveAndStaysBelowIt) {
  // By day the fridge runs all the time.
  const BandLevelMeter Meter = Recording(6 * 60, {{50, 30}, {100, 28}, {47.3, 45}}, NoiseRms);
  AssessmentInput Input = Calibrated(DayStart);
  Input.Hum.StrongestPeakHz = 47.3;
  Input.Control = true;
  const Assessment Day = Assess(Meter, Input);
  EXPECT_EQ(Day.When, TimeOfDay::Day);
  for (size_t Band = 0; Band < Day.Bands.size(); ++Band)
    if (Day.Bands[Band].ExcessDb)
      EXPECT_LT(*Day.Bands[Band].ExcessDb, 0) << HumBands()[Band].Label();
  EXPECT_NE(Day.Verdict.find("below the daytime limit of the UK procedure"), std::string::npos)
      << Day.Verdict;
  EXPECT_NE(Day.Verdict.find("This is a control recording."), std::string::npos);
  // The same sound at night would exceed the night curve in the fridge's band.
  Input.StartUtc = NightStart;
  EXPECT_GT(*Assess(Meter, Input).Bands[Band50].ExcessDb, 0);
}

}  // namespace
