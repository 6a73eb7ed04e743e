// SPDX-License-Identifier: GPL-3.0-or-later
// Where the hum comes from: frequency tracks to a stated precision, the hum against the
// mains line of the same recording, when the hum is there, places and nights compared.
// Signals are made here at 500 Hz, with the phase of each line integrated from its
// frequency, so that drifting lines are exact.

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "analysis/BandLevelMeter.h"
#include "analysis/FrequencyTrack.h"
#include "analysis/HumPresence.h"
#include "analysis/MainsComparison.h"
#include "analysis/PeakReport.h"
#include "analysis/SourceComparison.h"

namespace {

constexpr double Rate = 500;

// A line: its frequency and amplitude at a time (s).
struct Line {
  std::function<double(double)> Hz;
  std::function<double(double)> Amplitude;
};

std::function<double(double)> Steady(double Value) {
  return [Value](double) { return Value; };
}

// Seconds of the lines plus white Gaussian noise of NoiseRms (seeded).
std::vector<float> Signal(double Seconds, const std::vector<Line>& Lines, double NoiseRms) {
  const size_t Count = static_cast<size_t>(Seconds * Rate);
  std::vector<float> Samples(Count);
  std::vector<double> Phase(Lines.size(), 0);
  std::mt19937 Generator(7);
  std::normal_distribution<double> Noise(0, NoiseRms);
  for (size_t N = 0; N < Count; ++N) {
    const double T = static_cast<double>(N) / Rate;
    double Value = NoiseRms > 0 ? Noise(Generator) : 0;
    for (size_t L = 0; L < Lines.size(); ++L) {
      Value += Lines[L].Amplitude(T) * std::sin(Phase[L]);
      Phase[L] += 2 * std::numbers::pi * Lines[L].Hz(T) / Rate;
    }
    Samples[N] = static_cast<float>(Value);
  }
  return Samples;
}

TrackSearch Search() {
  TrackSearch Asked;
  Asked.ToHz = 120;
  return Asked;
}

// The steps' peaks of a mono signal, pushed in blocks as a pass does.
std::vector<StepPeaks> Steps(const std::vector<float>& Samples,
                             const TrackSearch& Asked = Search()) {
  FrequencyTracker Tracker(Rate, 1, Asked, "test");
  for (size_t At = 0; At < Samples.size(); At += 4096) {
    const float* Block = Samples.data() + At;
    Tracker.Push(&Block, std::min<size_t>(4096, Samples.size() - At));
  }
  Tracker.Finish();
  return Tracker.Steps();
}

// The mean of Hz over the step starting at Start, as the line's phase makes it.
double MeanOver(const std::function<double(double)>& Hz, double Start, double Seconds) {
  double Sum = 0;
  const int Points = 1000;
  for (int I = 0; I < Points; ++I) Sum += Hz(Start + (I + 0.5) * Seconds / Points);
  return Sum / Points;
}

// Mains of 50 Hz drifting by +-0.05 Hz over 150 s.
const std::function<double(double)> Mains = [](double T) {
  return 50 + 0.05 * std::sin(2 * std::numbers::pi * T / 150);
};

}  // namespace

TEST(FrequencyTrack, ToneInNoiseAtTwentyDecibelsIsWithinThePrecisionStated) {
  // Noise of a 10 s Hann step at 500 Hz: the sine level of a bin is 6 sigma^2 / N, its
  // median ln 2 of that; a tone 20 dB above that median:
  const double Sigma = 0.1, N = 5000;
  const double Amplitude = std::sqrt(100 * std::log(2.0) * 6 * Sigma * Sigma / N);
  const double Hz = 38.5123;
  const std::vector<StepPeaks> Measured =
      Steps(Signal(600, {{Steady(Hz), Steady(Amplitude)}}, Sigma));
  ASSERT_EQ(Measured.size(), 60u);
  const FrequencyTrack Track = TrackNear(Measured, 38.5);
  double SquaredError = 0;
  std::vector<double> Prominence, Level;
  for (const TrackPoint& Point : Track) {
    ASSERT_TRUE(Point.Peak.has_value()) << Point.StartSeconds;
    SquaredError += std::pow(Point.Peak->FrequencyHz - Hz, 2);
    Prominence.push_back(Point.Peak->ProminenceDb);
    Level.push_back(Point.Peak->LevelDbfs);
  }
  EXPECT_NEAR(MedianOf(Prominence), 20, 2);
  EXPECT_NEAR(MedianOf(Level), 20 * std::log10(Amplitude), 0.5);
  const double RmsError = std::sqrt(SquaredError / static_cast<double>(Track.size()));
  EXPECT_LE(RmsError, TrackPrecisionHz);
}

TEST(FrequencyTrack, CleanToneIsFoundFarFinerThanTheBins) {
  // The bins of a 10 s step lie 0.05 Hz apart; the refinement finds what lies between.
  for (const double Hz : {20.0137, 38.5481, 99.9962}) {
    const std::vector<StepPeaks> Measured = Steps(Signal(30, {{Steady(Hz), Steady(0.1)}}, 0));
    ASSERT_EQ(Measured.size(), 3u);
    for (const StepPeaks& Step : Measured) {
      ASSERT_FALSE(Step.Peaks.empty());
      EXPECT_NEAR(Step.Peaks.front().FrequencyHz, Hz, 0.0005);
      EXPECT_NEAR(Step.Peaks.front().LevelDbfs, -20, 0.05);
    }
  }
}

TEST(FrequencyTrack, StepsFollowTheChosenLengthAndAHalfStepAtTheEndCounts) {
  TrackSearch Asked = Search();
  Asked.StepSeconds = 4;
  const std::vector<StepPeaks> Measured = Steps(Signal(26, {{Steady(40), Steady(0.1)}}, 0), Asked);
  ASSERT_EQ(Measured.size(), 7u);  // six of 4 s and one of 2 s
  EXPECT_DOUBLE_EQ(Measured[6].StartSeconds, 24);
  EXPECT_DOUBLE_EQ(Measured[6].Seconds, 2);
}

TEST(FrequencyTrack, StrongestLinesAreThoseHeldThroughTheRecording) {
  // A loud tone in the first step alone is no line of the recording.
  const auto Burst = [](double T) { return T < 10 ? 0.5 : 0.0; };
  const std::vector<StepPeaks> Measured = Steps(Signal(
      60, {{Steady(38.5), Steady(0.1)}, {Steady(71.3), Steady(0.03)}, {Steady(90), Burst}}, 0.01));
  const std::vector<double> Lines = StrongestLines(Measured, 5);
  ASSERT_EQ(Lines.size(), 2u);
  EXPECT_NEAR(Lines[0], 38.5, TrackPrecisionHz);
  EXPECT_NEAR(Lines[1], 71.3, TrackPrecisionHz);
  EXPECT_EQ(StrongestLines(Measured, 1).size(), 1u);
}

TEST(FrequencyTrack, RefusesAChannelOrABandTheRecordingCannotGive) {
  TrackSearch Asked = Search();
  Asked.Channel = 2;
  EXPECT_THROW(FrequencyTracker(Rate, 1, Asked, "night.wav"), std::runtime_error);
  Asked = Search();
  Asked.ToHz = 300;
  EXPECT_THROW(FrequencyTracker(Rate, 1, Asked, "night.wav"), std::runtime_error);
  Asked = Search();
  Asked.StepSeconds = 0.01;
  EXPECT_THROW(FrequencyTracker(Rate, 1, Asked, "night.wav"), std::runtime_error);
}

TEST(MainsComparison, HumAtTwiceADriftingMainsLineFollowsTheMains) {
  const auto Hum = [](double T) { return 2 * Mains(T); };
  const std::vector<StepPeaks> Measured =
      Steps(Signal(300, {{Mains, Steady(0.02)}, {Hum, Steady(0.1)}}, 0.01));
  const FrequencyTrack Track = TrackNear(Measured, 100);
  const std::optional<MainsLine> Line = FindMainsLine(Measured, Search(), MedianFrequency(Track));
  ASSERT_TRUE(Line.has_value());
  EXPECT_EQ(Line->GridHz, 50);
  EXPECT_EQ(Line->Harmonic, 1);
  for (size_t Step = 0; Step < Track.size(); ++Step) {
    ASSERT_TRUE(Line->GridFrequency(Step).has_value());
    EXPECT_NEAR(*Line->GridFrequency(Step), MeanOver(Mains, Track[Step].StartSeconds, 10),
                TrackPrecisionHz);
  }
  const MainsComparison Compared = CompareWithMains(Track, Line);
  EXPECT_EQ(Compared.Kind, MainsComparison::Verdict::FollowsMains);
  EXPECT_EQ(Compared.CommonSteps, 30u);
  EXPECT_NEAR(Compared.Ratio, 2.0, 0.0005);
  EXPECT_NEAR(Compared.Drift, 2.0, 0.05);
  EXPECT_GT(Compared.Correlation, 0.99) << Compared.Drift;
  EXPECT_EQ(Compared.Sentence(),
            "follows the mains (r = 1.00, 2.00 × 50 Hz drift): a mains-driven source such "
            "as a transformer or motor");
}

TEST(MainsComparison, HumSteppingOnItsOwnKeepsItsOwnSpeed) {
  // 38.5 Hz, up by 0.2 Hz halfway; the mains swings once over the recording, so that
  // the step and the swing are uncorrelated.
  const auto Grid = [](double T) { return 50 + 0.05 * std::cos(2 * std::numbers::pi * T / 300); };
  const auto Hum = [](double T) { return T < 150 ? 38.5 : 38.7; };
  const std::vector<StepPeaks> Measured =
      Steps(Signal(300, {{Grid, Steady(0.02)}, {Hum, Steady(0.1)}}, 0.01));
  const FrequencyTrack Track = TrackNear(Measured, 38.5);
  EXPECT_NEAR(Track.front().Peak->FrequencyHz, 38.5, TrackPrecisionHz);
  EXPECT_NEAR(Track.back().Peak->FrequencyHz, 38.7, TrackPrecisionHz);
  const MainsComparison Compared = CompareWithMains(Track, FindMainsLine(Measured, Search(), 38.6));
  EXPECT_EQ(Compared.Kind, MainsComparison::Verdict::OwnSpeed);
  EXPECT_LT(std::abs(Compared.Correlation), 0.2);
  EXPECT_EQ(Compared.Sentence(), "keeps its own speed, independent of the mains (r = " +
                                     FixedPoint(Compared.Correlation, 2) + ")");
}

TEST(MainsComparison, RecordingWithoutAMainsLineHasNothingToCompareWith) {
  const std::vector<StepPeaks> Measured = Steps(Signal(100, {{Steady(38.5), Steady(0.1)}}, 0.01));
  const FrequencyTrack Track = TrackNear(Measured, 38.5);
  const std::optional<MainsLine> Line = FindMainsLine(Measured, Search(), 38.5);
  EXPECT_FALSE(Line.has_value());
  EXPECT_EQ(CompareWithMains(Track, Line).Sentence(),
            "no mains line in the recording to compare with");
}

TEST(MainsComparison, SixtyHertzGridIsFoundAndAHarmonicTakenWhereItIsStronger) {
  // Only the 120 Hz harmonic of a 60 Hz grid is in the recording.
  const auto Grid = [](double T) { return 60 + 0.04 * std::sin(2 * std::numbers::pi * T / 100); };
  const auto Second = [&Grid](double T) { return 2 * Grid(T); };
  TrackSearch Wide = Search();
  Wide.ToHz = 200;
  const std::vector<StepPeaks> Measured = Steps(Signal(100, {{Second, Steady(0.05)}}, 0.01), Wide);
  const std::optional<MainsLine> Line = FindMainsLine(Measured, Wide, 38.5);
  ASSERT_TRUE(Line.has_value());
  EXPECT_EQ(Line->GridHz, 60);
  EXPECT_EQ(Line->Harmonic, 2);
  for (size_t Step = 0; Step < Measured.size(); ++Step)
    EXPECT_NEAR(Line->GridFrequency(Step).value_or(0),
                MeanOver(Grid, 10.0 * static_cast<double>(Step), 10), TrackPrecisionHz);
  EXPECT_FALSE(FindMainsLine(Measured, Wide, 38.5, 50.0).has_value());  // a 50 Hz grid asked for
}

TEST(HumPresence, StartAndStopLieWithinOneStep) {
  const auto Amplitude = [](double T) { return T >= 93 && T < 207 ? 0.1 : 0.0; };
  const std::vector<StepPeaks> Measured = Steps(Signal(300, {{Steady(38.5), Amplitude}}, 0.01));
  const HumPresence Presence = PresenceOf(TrackNear(Measured, 38.5), 10);
  ASSERT_EQ(Presence.Periods.size(), 1u);
  EXPECT_NEAR(Presence.Periods[0].StartSeconds, 93, 10);
  EXPECT_NEAR(Presence.Periods[0].StopSeconds, 207, 10);
  EXPECT_NEAR(Presence.PresentSeconds, 114, 20);
}

TEST(HumPresence, OneMissingStepIsBridgedTwoEndAPeriodAndASingleStepIsNoise) {
  FrequencyTrack Track;
  const std::vector<bool> Found{true,  true, false, true,  true, false,
                                false, true, false, false, true, true};
  for (size_t Step = 0; Step < Found.size(); ++Step) {
    Track.push_back({10.0 * static_cast<double>(Step), 10, std::nullopt});
    if (Found[Step]) Track.back().Peak = SpectrumPeak{38.5, -30, 20};
  }
  const HumPresence Presence = PresenceOf(Track, 10);
  ASSERT_EQ(Presence.Periods.size(), 2u);
  EXPECT_DOUBLE_EQ(Presence.Periods[0].StartSeconds, 0);
  EXPECT_DOUBLE_EQ(Presence.Periods[0].StopSeconds, 50);
  EXPECT_DOUBLE_EQ(Presence.Periods[1].StartSeconds, 100);
  EXPECT_DOUBLE_EQ(Presence.Periods[1].StopSeconds, 120);
  EXPECT_DOUBLE_EQ(Presence.PresentSeconds, 60);
  EXPECT_TRUE(PresenceOf(Track, 25).Periods.empty());  // not prominent enough
}

namespace {

// The mean squares of the band holding Hz per second, as the band meter measures them.
std::vector<float> BandSeconds(const std::vector<float>& Samples, double Hz) {
  BandLevelMeter Meter(Rate);
  Meter.Push(Samples.data(), Samples.size());
  Meter.Finish();
  const size_t Band = *HumBandOf(Hz);
  std::vector<float> Seconds;
  for (size_t At = Band; At < Meter.SecondMeanSquares().size(); At += BandLevelMeter::BandCount())
    Seconds.push_back(Meter.SecondMeanSquares()[At]);
  return Seconds;
}

}  // namespace

TEST(SourceComparison, TwoPlacesNineDecibelsApart) {
  const double Quieter = 0.1 * std::pow(10, -9.0 / 20);
  const std::vector<float> Bedroom = Signal(30, {{Steady(38.5), Steady(0.1)}}, 0.001);
  const std::vector<float> Garden = Signal(40, {{Steady(38.5), Steady(Quieter)}}, 0.001);
  const LevelScale Scale{94.0};
  // The garden's recording started 10 s before the bedroom's; 30 s lie at the same time.
  const PlaceComparison Compared =
      ComparePlaces({{"garden", 12, BandSeconds(Garden, 38.5), 1000.0},
                     {"bedroom", 30, BandSeconds(Bedroom, 38.5), 1010.0}},
                    Scale);
  ASSERT_EQ(Compared.Rows.size(), 2u);
  EXPECT_EQ(Compared.Rows[0].Place, "bedroom");
  // A sine of amplitude A reads 20 log10(A) dBFS plus the calibration in its band.
  EXPECT_NEAR(Compared.Rows[0].LevelDb, 94 + 20 * std::log10(0.1), 0.2);
  EXPECT_DOUBLE_EQ(Compared.Rows[0].ProminenceDb, 30);
  EXPECT_NEAR(Compared.Rows[1].BelowLoudestDb, 9, 0.1);
  EXPECT_EQ(Compared.Sentence, "Loudest in the bedroom, 9 dB below in the garden");
  ASSERT_EQ(Compared.Overlaps.size(), 1u);
  EXPECT_EQ(Compared.Overlaps[0].Louder, "bedroom");
  EXPECT_DOUBLE_EQ(Compared.Overlaps[0].Seconds, 30);
  EXPECT_NEAR(Compared.Overlaps[0].DifferenceDb, 9, 0.1);
}

TEST(SourceComparison, SevenNightsGiveATimetableAndARowEach) {
  // Recordings start at 22:00; the hum starts at 22:58 give or take a minute and stops at
  // 06:02, but on the fourth night it starts at 01:30.
  const double RecordingStart = 22 * 60;
  const std::vector<double> StartOffsets{0, 60, -60, 0, 30, -30, 0};
  std::vector<NightTimes> Nights;
  std::vector<NightRow> Rows;
  for (size_t Night = 0; Night < StartOffsets.size(); ++Night) {
    const double Starts = Night == 3 ? 3.5 * 3600 : 58 * 60 + StartOffsets[Night];
    const double Stops = 8 * 3600 + 2 * 60;
    FrequencyTrack Track;
    for (double T = 0; T < 9 * 3600; T += 10) {
      Track.push_back({T, 10, std::nullopt});
      if (T >= Starts && T < Stops)
        Track.back().Peak = SpectrumPeak{38.5 + 0.01 * static_cast<double>(Night), -40, 20};
    }
    const HumPresence Presence = PresenceOf(Track, 10);
    Nights.push_back({MinuteOfDay(RecordingStart, Presence.Periods.front().StartSeconds),
                      MinuteOfDay(RecordingStart, Presence.Periods.back().StopSeconds)});
    // A band of 1e-6 while the hum is there, 1e-8 else.
    std::vector<float> Seconds(9 * 3600, 1e-8F);
    for (size_t Second = static_cast<size_t>(Starts); Second < Stops; ++Second)
      Seconds[Second] = 1e-6F;
    Rows.push_back(SummariseNight("night " + std::to_string(Night + 1), Track, Presence, Seconds,
                                  LevelScale{}));
  }
  EXPECT_EQ(Timetable(Nights),
            "starts at 22:58 ± 1 min on 6 of 7 nights, stops at 06:02 ± 0 min on 7 of 7 nights");
  EXPECT_NEAR(Rows[0].PresentHours, (8 * 3600 + 120 - 58 * 60) / 3600.0, 1e-9);
  ASSERT_TRUE(Rows[0].LeqPresentDb.has_value());
  EXPECT_NEAR(*Rows[0].LeqPresentDb, 10 * std::log10(1e-6 / 0.5), 1e-3);
  EXPECT_NEAR(*Rows[6].MedianHz, 38.56, 1e-9);
  const std::string Csv = NightsCsv(Rows);
  EXPECT_EQ(Csv.substr(0, Csv.find('\n') + 1),
            "night,leq_present_db,present_hours,median_hz,lowest_hz,highest_hz\n");
  EXPECT_NE(Csv.find("\nnight 1,-57.0,7.07,38.500,38.500,38.500\n"), std::string::npos) << Csv;
  EXPECT_EQ(std::count(Csv.begin(), Csv.end(), '\n'), 8);
}

TEST(SourceComparison, NightWithoutTheHumLeavesItsFiguresEmpty) {
  FrequencyTrack Track{{0, 10, std::nullopt}};
  const NightRow Row = SummariseNight("a, quiet night", Track, PresenceOf(Track, 10),
                                      std::vector<float>(10, 1e-8F), {});
  EXPECT_EQ(NightsCsv({Row}).substr(NightsCsv({Row}).find('\n') + 1),
            "\"a, quiet night\",,0.00,,,\n");
  EXPECT_EQ(Timetable({{}, {}}), "starts on no night, stops on no night");
}
