// SPDX-License-Identifier: GPL-3.0-or-later
// Agreement of the diary and the levels, against a plain computation of the same figures
// from the levels the test recording was made with.

#include "analysis/DiaryAgreement.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double Rate = 1000;
constexpr std::int64_t Start = 1797454800;  // 2026-12-16T21:00:00Z, a whole minute
constexpr size_t Band40 = 6;                // 40 Hz in HumBands()
constexpr int NoEntry = -1;

struct AgreementCase {
  const char* Name;
  std::vector<double> LevelsDb;  // of the 40 Hz sine, per minute, in dBFS
  std::vector<int> Loudness;     // noted 5 s into each minute; NoEntry: nothing noted
  // (Steps of a few dB: the ringing of the band filter after a large fall would add to
  // the next minute's Leq what the plain computation leaves out.)
  const char* Reason;            // the reason of a missing r, "" when r is there
  int BestNamed = -1;            // 1: a band follows the diary, 0: none, -1: either
};

// The recording: a 40 Hz sine whose level changes at each minute's start.
BandLevelMeter Recording(const std::vector<double>& LevelsDb) {
  BandLevelMeter Meter(Rate);
  std::vector<float> Minute(static_cast<size_t>(60 * Rate));
  size_t Sample = 0;
  for (const double Level : LevelsDb) {
    const double Amplitude = std::pow(10.0, Level / 20);
    for (float& Value : Minute)
      Value = static_cast<float>(Amplitude * std::sin(2 * std::numbers::pi * 40 * static_cast<double>(Sample++) / Rate));
    Meter.Push(Minute.data(), Minute.size());
  }
  Meter.Finish();
  return Meter;
}

// The plain computation: r = (n Sxy - Sx Sy) / sqrt((n Sxx - Sx^2)(n Syy - Sy^2)).
double Correlation(const std::vector<double>& X, const std::vector<double>& Y) {
  double N = static_cast<double>(X.size()), Sx = 0, Sy = 0, Sxy = 0, Sxx = 0, Syy = 0;
  for (size_t I = 0; I < X.size(); ++I) {
    Sx += X[I], Sy += Y[I], Sxy += X[I] * Y[I], Sxx += X[I] * X[I], Syy += Y[I] * Y[I];
  }
  return (N * Sxy - Sx * Sy) / std::sqrt((N * Sxx - Sx * Sx) * (N * Syy - Sy * Sy));
}

double EnergyMean(const std::vector<double>& LevelsDb) {
  double Sum = 0;
  for (double Level : LevelsDb) Sum += std::pow(10.0, Level / 10) / static_cast<double>(LevelsDb.size());
  return 10 * std::log10(Sum);
}

class DiaryAgreementCases : public testing::TestWithParam<AgreementCase> {};

TEST_P(DiaryAgreementCases, MatchesAPlainComputation) {
  const AgreementCase& Case = GetParam();
  std::vector<DiaryEntry> Diary = {{Start - 600, 60, 5, "before the recording", ""},
                                   {Start + 3600, 60, 5, "after it", ""}};
  for (size_t Minute = 0; Minute < Case.Loudness.size(); ++Minute)
    if (Case.Loudness[Minute] != NoEntry)
      Diary.push_back({Start + 60 * static_cast<std::int64_t>(Minute) + 5, 60, Case.Loudness[Minute], "bedroom", ""});
  // The loudness held from each entry on; the minutes before the first have none.
  std::vector<double> Levels, Held, Heard, HeardLevels, NotHeardLevels;
  std::optional<int> Current;
  for (size_t Minute = 0; Minute < Case.LevelsDb.size(); ++Minute) {
    if (Case.Loudness[Minute] != NoEntry) Current = Case.Loudness[Minute];
    if (!Current) continue;
    Levels.push_back(Case.LevelsDb[Minute]);
    Held.push_back(*Current);
    Heard.push_back(*Current > 0);
    (*Current > 0 ? HeardLevels : NotHeardLevels).push_back(Case.LevelsDb[Minute]);
  }

  const DiaryAgreement Agreement = AgreeWithDiary(Recording(Case.LevelsDb), Start, Diary);
  EXPECT_EQ(Agreement.EntriesInside, Diary.size() - 2);
  ASSERT_EQ(Agreement.Minutes.size(), Case.LevelsDb.size());
  ASSERT_EQ(Agreement.Bands.size(), HumBands().size());
  const BandAgreement& Band = Agreement.Bands[Band40];
  EXPECT_EQ(Band.CentreHz, 40);
  if (*Case.Reason != '\0') {
    EXPECT_FALSE(Band.R);
    EXPECT_FALSE(Band.PointBiserial);
    EXPECT_NE(Band.Reason.find(Case.Reason), std::string::npos) << Band.Reason;
    return;
  }
  ASSERT_TRUE(Band.R && Band.PointBiserial && Band.LeqHeardDb && Band.LeqNotHeardDb) << Band.Reason;
  EXPECT_NEAR(*Band.R, Correlation(Levels, Held), 0.01);
  EXPECT_NEAR(*Band.PointBiserial, Correlation(Levels, Heard), 0.01);
  EXPECT_NEAR(*Band.LeqHeardDb, EnergyMean(HeardLevels), 0.2);
  EXPECT_NEAR(*Band.LeqNotHeardDb, EnergyMean(NotHeardLevels), 0.2);
  // The best band is the one with the highest positive r; none when no band rises with the diary.
  std::optional<size_t> Best;
  for (size_t Each = 0; Each < Agreement.Bands.size(); ++Each)
    if (Agreement.Bands[Each].R && *Agreement.Bands[Each].R > 0 &&
        (!Best || *Agreement.Bands[Each].R > *Agreement.Bands[*Best].R))
      Best = Each;
  EXPECT_EQ(Agreement.BestBand, Best);
  if (Case.BestNamed >= 0) EXPECT_EQ(Agreement.BestBand.has_value(), Case.BestNamed == 1);
  if (Agreement.BestBand && Case.BestNamed == 1) EXPECT_GT(*Agreement.Bands[*Agreement.BestBand].R, 0.99);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiaryAgreementCases,
    testing::Values(
        // The level rises and falls with the diary (r = 1).
        AgreementCase{"Perfect", {-30, -30, -28, -24, -20, -30, -26, -22, -22},
                      {NoEntry, 0, 1, 3, 5, 0, 2, 4, NoEntry}, "", 1},
        // The level falls when the hum is noted louder (r = -1).
        AgreementCase{"Inverted", {-20, -20, -22, -26, -30, -20, -24, -28, -20},
                      {NoEntry, 0, 1, 3, 5, 0, 2, 4, 0}, "", 0},
        // The level alternates every minute, the diary every two: r = 0.
        AgreementCase{"None", {-20, -20, -30, -20, -30, -20, -30, -20, -30},
                      {NoEntry, 0, 0, 3, 3, 0, 0, 3, 3}, ""},
        // Noted only in the last two minutes.
        AgreementCase{"TooFewPoints", {-20, -30, -20, -30, -20, -30, -20, -30, -20},
                      {NoEntry, NoEntry, NoEntry, NoEntry, NoEntry, NoEntry, NoEntry, 3, 0},
                      "fewer than 3 minutes"},
        // Heard all night alike.
        AgreementCase{"DiaryNeverChanges", {-20, -30, -20, -30, -20, -30, -20, -30, -20},
                      {3, NoEntry, 3, NoEntry, NoEntry, 3, NoEntry, NoEntry, NoEntry},
                      "the diary never changes"}),
    [](const testing::TestParamInfo<AgreementCase>& Info) { return std::string(Info.param.Name); });

TEST(DiaryAgreement, MinutesFollowTheClockAndHoldTheDiary) {
  // Started 40 s into a minute: its first 20 s are less than half a minute and left out,
  // its last 40 s (21:03:00 to 21:03:40) are kept.
  const BandLevelMeter Meter = Recording({-20, -20, -20});
  const DiaryAgreement Agreement =
      AgreeWithDiary(Meter, Start + 40, {{Start + 80, 60, 4, "", ""}, {Start + 170, 60, 0, "", ""}});
  ASSERT_EQ(Agreement.Minutes.size(), 3u);
  EXPECT_EQ(Agreement.Minutes[0].UtcSeconds, Start + 60);
  EXPECT_EQ(Agreement.Minutes[0].Loudness, 4);  // noted at 21:01:20, before the minute's middle
  EXPECT_EQ(Agreement.Minutes[1].Loudness, 4);  // the next entry comes after this minute's middle
  EXPECT_EQ(Agreement.Minutes[2].Loudness, 0);
  EXPECT_NEAR(Agreement.Minutes[1].LeqDb[Band40], -20, 0.2);
}

// The 5 % limits of r: 0.950 over 4 pairs, 0.632 over 10, 0.361 over 30 (tables of
// Pearson's r); a perfect r is beyond chance from 3 pairs on, nothing below 3.
TEST(DiaryAgreementChance, HighCorrelationsOfFewMinutesMayBeChance) {
  struct Case {
    double R;
    std::size_t Count;
    bool Beyond;
  };
  const Case Cases[] = {{0.94, 4, false}, {0.96, 4, true},   {0.62, 10, false}, {0.64, 10, true},
                        {0.35, 30, false}, {0.37, 30, true}, {-0.97, 4, true},  {1.0, 3, true},
                        {0.99, 3, false},  {1.0, 2, false}};
  for (const Case& C : Cases) EXPECT_EQ(BeyondChance(C.R, C.Count), C.Beyond) << C.R << " over " << C.Count;
}

}  // namespace
