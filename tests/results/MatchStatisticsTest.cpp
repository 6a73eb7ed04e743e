// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/MatchStatistics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "results/Histogram.h"
#include "protocol/OctaveCheckLine.h"
#include "support/Numbers.h"

namespace {

std::string Two(double Value) { return std::isfinite(Value) ? DisplayFixed(Value) : "-"; }

struct StatisticsCase {
  const char* Name;
  std::vector<double> Frequencies;
  // count, mean, median, sd, min, max, iqr, folded median, quartiles of the matches in the
  // median's octave: to 2 decimals
  std::vector<std::string> Expected;
  int InOctave, OctaveUp, OctaveDown, Other;
};

class Statistics : public testing::TestWithParam<StatisticsCase> {};

TEST_P(Statistics, ToTwoDecimals) {
  const MatchStatistics S = ComputeStatistics(GetParam().Frequencies);
  const std::vector<std::string> Got = {
      std::to_string(S.Count), Two(S.Mean), Two(S.Median), Two(S.StandardDeviation),
      Two(S.Min),              Two(S.Max),  Two(S.InterquartileRange), Two(S.Octave.FoldedMedian),
      Two(S.Octave.InOctaveLowerQuartile), Two(S.Octave.InOctaveUpperQuartile)};
  EXPECT_EQ(Got, GetParam().Expected);
  EXPECT_EQ(S.Octave.InOctave, GetParam().InOctave);
  EXPECT_EQ(S.Octave.OctaveUp, GetParam().OctaveUp);
  EXPECT_EQ(S.Octave.OctaveDown, GetParam().OctaveDown);
  EXPECT_EQ(S.Octave.Other, GetParam().Other);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Statistics,
    testing::Values(
        StatisticsCase{"Empty", {}, {"0", "-", "-", "-", "-", "-", "-", "-", "-", "-"}, 0, 0, 0, 0},
        StatisticsCase{"OneMatch", {63}, {"1", "63.00", "63.00", "0.00", "63.00", "63.00", "0.00", "63.00", "63.00", "63.00"},
                       1, 0, 0, 0},
        // Even count: the median is the mean of 61 and 63; the sample SD divides by n - 1.
        StatisticsCase{"EvenCount", {65, 61, 59, 63},
                       {"4", "62.00", "62.00", "2.58", "59.00", "65.00", "3.00", "62.00", "60.50", "63.50"}, 4, 0, 0, 0},
        // 126 is twice the median of 63; 31 is half of it; 90 is neither. The quartiles of
        // the octave are those of 62, 63, 63, 64.
        StatisticsCase{"OctaveErrors", {63, 62, 64, 63, 126, 31, 90},
                       {"7", "71.29", "63.00", "29.56", "31.00", "126.00", "14.50", "63.00", "62.75", "63.25"},
                       4, 1, 1, 1},
        // A cluster with an interquartile range of 0.30 Hz and an octave error each way:
        // the SD grows to 17 Hz, the quartiles of the octave stay those of the cluster.
        StatisticsCase{"ClusterWithOctaveErrors", {38.40, 38.55, 38.70, 38.85, 39.00, 77.40, 19.35},
                       {"7", "41.46", "38.70", "17.41", "19.35", "77.40", "0.45", "38.70", "38.55", "38.85"},
                       5, 1, 1, 0},
        // An even count whose median lies between two distant matches: none in its octave.
        StatisticsCase{"NoneInTheMediansOctave", {40, 80},
                       {"2", "60.00", "60.00", "28.28", "40.00", "80.00", "20.00", "80.00", "-", "-"},
                       0, 0, 0, 2},
        // The folded median forgives the octave errors: 124 folds to 62, 32 to 64.
        StatisticsCase{"FoldedMedian", {60, 124, 124, 32, 61},
                       {"5", "80.20", "61.00", "41.64", "32.00", "124.00", "64.00", "62.00", "60.25", "60.75"}, 2, 2, 1, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The quantile at P of sorted values by linear interpolation, as spreadsheets do.
double SortedQuantile(const std::vector<double>& Sorted, double P) {
  const double Position = P * static_cast<double>(Sorted.size() - 1);
  const size_t Below = static_cast<size_t>(std::floor(Position));
  if (Below + 1 == Sorted.size()) return Sorted[Below];
  return Sorted[Below] + (Position - static_cast<double>(Below)) * (Sorted[Below + 1] - Sorted[Below]);
}

double SortedMedian(const std::vector<double>& Sorted) {
  const size_t Half = Sorted.size() / 2;
  return Sorted.size() % 2 == 1 ? Sorted[Half] : (Sorted[Half - 1] + Sorted[Half]) / 2;
}

// Large sets of every shape against the statistics of the sorted values: the same
// numbers to the last bit.
TEST(Statistics, LargeSetsGiveWhatTheSortedValuesGive) {
  std::mt19937_64 Random(7);
  std::normal_distribution<double> Hum(38.5, 0.4);
  const std::vector<std::pair<const char*, std::function<double(size_t)>>> Shapes = {
      {"continuous", [&](size_t) { return Hum(Random); }},
      {"two decimals, many ties", [&](size_t) { return std::round(Hum(Random) * 100) / 100; }},
      {"one far outlier", [&](size_t I) { return I == 17 ? 19000.0 : Hum(Random); }},
      {"all alike", [](size_t) { return 40.0; }},
      {"two neighbouring numbers", [](size_t I) { return I % 3 == 0 ? std::nextafter(40.0, 41.0) : 40.0; }},
      {"the least numbers", [](size_t I) {
         return I % 2 == 0 ? std::numeric_limits<double>::denorm_min() : std::numeric_limits<double>::min();
       }},
      {"octave errors", [&](size_t I) { return Hum(Random) * (I % 5 == 0 ? 2 : I % 7 == 0 ? 0.5 : 1); }},
  };
  for (const auto& [Name, Make] : Shapes)
    for (const size_t Count : {size_t{2}, size_t{999}, size_t{100000}}) {
      std::vector<double> Values(Count);
      for (size_t I = 0; I < Count; ++I) Values[I] = Make(I);
      const MatchStatistics S = ComputeStatistics(Values);
      std::vector<double> Sorted = Values;
      std::sort(Sorted.begin(), Sorted.end());
      const double Median = SortedMedian(Sorted);
      EXPECT_EQ(S.Median, Median) << Name << ", " << Count;
      EXPECT_EQ(S.InterquartileRange, SortedQuantile(Sorted, 0.75) - SortedQuantile(Sorted, 0.25)) << Name << ", " << Count;
      std::vector<double> Near, Folded;
      for (const double F : Sorted) {
        if (ClassifyOctave(F, Median) == OctaveClass::InOctave) Near.push_back(F);
        Folded.push_back(FoldIntoOctaveOf(F, Median));
      }
      std::sort(Folded.begin(), Folded.end());
      EXPECT_EQ(S.Octave.FoldedMedian, SortedMedian(Folded)) << Name << ", " << Count;
      ASSERT_EQ(S.Octave.InOctave, static_cast<int>(Near.size())) << Name << ", " << Count;
      if (Near.empty()) continue;
      EXPECT_EQ(S.Octave.InOctaveLowerQuartile, SortedQuantile(Near, 0.25)) << Name << ", " << Count;
      EXPECT_EQ(S.Octave.InOctaveUpperQuartile, SortedQuantile(Near, 0.75)) << Name << ", " << Count;
    }
}

struct ClassCase {
  double Frequency;
  OctaveClass Class;
};

class Octaves : public testing::TestWithParam<ClassCase> {};

// Around a median of 100 Hz, with the 6 % bounds themselves inside.
TEST_P(Octaves, AgainstTheMedian) {
  EXPECT_EQ(ClassifyOctave(GetParam().Frequency, 100), GetParam().Class) << GetParam().Frequency;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Octaves,
    testing::Values(ClassCase{100, OctaveClass::InOctave}, ClassCase{94, OctaveClass::InOctave},
                    ClassCase{106, OctaveClass::InOctave}, ClassCase{93.99, OctaveClass::Other},
                    ClassCase{106.01, OctaveClass::Other}, ClassCase{188, OctaveClass::OctaveUp},
                    ClassCase{212, OctaveClass::OctaveUp}, ClassCase{212.01, OctaveClass::Other},
                    ClassCase{47, OctaveClass::OctaveDown}, ClassCase{53, OctaveClass::OctaveDown},
                    ClassCase{46.99, OctaveClass::Other}, ClassCase{150, OctaveClass::Other},
                    ClassCase{400, OctaveClass::Other}));

TEST(Octaves, FoldIntoTheMediansOctave) {
  EXPECT_DOUBLE_EQ(FoldIntoOctaveOf(400, 100), 100);
  EXPECT_DOUBLE_EQ(FoldIntoOctaveOf(26, 100), 104);
  EXPECT_DOUBLE_EQ(FoldIntoOctaveOf(141, 100), 141);   // below 100 * sqrt 2
  EXPECT_DOUBLE_EQ(FoldIntoOctaveOf(142, 100), 71);    // above it
}

TEST(Statistics, TheMediansUncertaintyComesFromTheClusterAlone) {
  // Quartiles 38.4375 and 38.5625 of four matches: 2 x 1.2533 x (0.125 / 1.349) / sqrt(4).
  const double Four = 2 * 1.2533 * (0.125 / 1.349) / 2;
  EXPECT_NEAR(MedianUncertaintyHz(ComputeStatistics({38.40, 38.45, 38.55, 38.60})), Four, 1e-9);
  EXPECT_NEAR(MedianUncertaintyHz(ComputeStatistics({38.40, 38.45, 38.55, 38.60, 77.10, 19.2})), Four, 1e-9)
      << "octave errors do not widen it";
  EXPECT_EQ(MedianUncertaintyHz(ComputeStatistics({38.5})), 0) << "one match tells no spread";
  EXPECT_EQ(MedianUncertaintyHz(ComputeStatistics({})), 0);
}

TEST(OctaveChecks, CountHowOftenTheChosenToneWasNotTheMiddleOne) {
  // The tones in random order; the middle one is the hum's frequency, 60 Hz.
  const std::vector<OctaveCheck> Checks = {
      {"14:00:00", {60, 120, 30}, 0},   // middle
      {"14:01:00", {120, 30, 60}, 0},   // higher
      {"14:02:00", {30, 60, 120}, 0},   // lower
      {"14:03:00", {30, 120, 60}, 1},   // higher
      {"14:04:00", {60, 30, 120}, -1},  // none
  };
  const OctaveCheckSummary Summary = SummarizeOctaveChecks(Checks);
  EXPECT_EQ(Summary.Checks, 5);
  EXPECT_EQ(Summary.Middle, 1);
  EXPECT_EQ(Summary.Higher, 2);
  EXPECT_EQ(Summary.Lower, 1);
  EXPECT_EQ(Summary.None, 1);
  EXPECT_EQ(Summary.NotMiddle(), 3);
}

TEST(OctaveChecks, LineRoundTrip) {
  const OctaveCheck Check{"2:05:10 PM", {126, 63, 31.5}, -1};
  const std::string Line = FormatOctaveCheckLine(Check);
  EXPECT_EQ(Line, "# Octave check\t2:05:10 PM\tA 126.00 Hz\tB 63.00 Hz\tC 31.50 Hz\tanswer none");
  const std::optional<OctaveCheck> Back = ParseOctaveCheckLine(Line);
  ASSERT_TRUE(Back);
  EXPECT_EQ(Back->Time, Check.Time);
  EXPECT_EQ(Back->Tones, Check.Tones);
  EXPECT_EQ(Back->Answer, -1);
  // A comma decimal and blanks around the fields, typed by hand.
  const std::optional<OctaveCheck> Typed =
      ParseOctaveCheckLine("# Octave check\t14:00 \t A 126,5 \tB 63.25 Hz\tC 31.625\t answer b");
  ASSERT_TRUE(Typed);
  EXPECT_EQ(Typed->Tones[0], 126.5);
  EXPECT_EQ(Typed->Answer, 1);
  EXPECT_FALSE(ParseOctaveCheckLine("# Octave check\t14:00\tA 126\tB 63\tC 31.5\tanswer D"));
  EXPECT_FALSE(ParseOctaveCheckLine("# Octave check\t14:00\tB 126\tA 63\tC 31.5\tanswer A"));
}

// The last field names what was checked; lines of older protocols end with the answer.
TEST(OctaveChecks, LineNamesWhatWasChecked) {
  const struct {
    OctaveCheckSubject Subject;
    const char* Ending;
  } Cases[] = {{OctaveCheckSubject::SavedMatch, "\tanswer A\tof saved match 38.70 Hz"},
               {OctaveCheckSubject::FrequencySet, "\tanswer A\tof frequency set 38.70 Hz"},
               {OctaveCheckSubject::Unknown, "\tanswer A"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Ending);
    const std::string Line =
        FormatOctaveCheckLine({"14:00:00", {77.4, 38.7, 19.35}, 0, Case.Subject});
    EXPECT_TRUE(Line.ends_with("\tC 19.35 Hz" + std::string(Case.Ending))) << Line;
    const std::optional<OctaveCheck> Back = ParseOctaveCheckLine(Line);
    ASSERT_TRUE(Back);
    EXPECT_EQ(Back->Subject, Case.Subject);
    EXPECT_EQ(Back->Tones, (std::array<double, 3>{77.4, 38.7, 19.35}));
    EXPECT_EQ(Back->Answer, 0);
  }
  EXPECT_FALSE(ParseOctaveCheckLine("# Octave check\t14:00\tA 126\tB 63\tC 31.5\tanswer A\tof what"));
}

TEST(Histogram, BinsOnALogScaleWithTheOctaveErrorsMarked) {
  // 50 to 200 Hz are two octaves: 40 bins of 1/20 octave around the median of 100 Hz.
  const std::vector<double> Matches = {100, 100, 101, 99, 200, 50, 140};
  const FrequencyHistogram H = MakeHistogram(Matches, 100);
  ASSERT_EQ(H.Counts.size(), 41u);
  ASSERT_EQ(H.Edges.size(), 42u);
  EXPECT_LT(H.Edges.front(), 50);
  EXPECT_GT(H.Edges.back(), 200);
  for (size_t I = 0; I + 1 < H.Edges.size(); ++I)
    EXPECT_NEAR(std::log2(H.Edges[I + 1] / H.Edges[I]), 0.05, 1e-12);
  int Total = 0;
  for (int Count : H.Counts) Total += Count;
  EXPECT_EQ(Total, 7);
  EXPECT_EQ(H.Counts.front(), 1);
  EXPECT_EQ(H.Classes.front(), OctaveClass::OctaveDown);
  EXPECT_EQ(H.Counts.back(), 1);
  EXPECT_EQ(H.Classes.back(), OctaveClass::OctaveUp);
  EXPECT_EQ(H.Counts[20], 4);  // 99 to 101 Hz
  EXPECT_EQ(H.Classes[20], OctaveClass::InOctave);
  EXPECT_EQ(H.Classes[30], OctaveClass::Other);  // 140 Hz
  EXPECT_EQ(H.Counts[30], 1);
}

TEST(Histogram, NarrowAndSingleMatchSets) {
  // A range below 40/96 octave gets bins of 1/96 octave; one match gets one bin.
  EXPECT_EQ(MakeHistogram({60, 61}, 60.5).Counts.size(), 3u);
  const FrequencyHistogram One = MakeHistogram({63}, 63);
  ASSERT_EQ(One.Counts, std::vector<int>{1});
  EXPECT_LT(One.Edges[0], 63);
  EXPECT_GT(One.Edges[1], 63);
  EXPECT_TRUE(MakeHistogram({}, 0).Counts.empty());
}

}  // namespace
