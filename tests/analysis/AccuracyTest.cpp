// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis of synthetic recordings: frequencies, levels and the peaks found.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <gtest/gtest.h>

#include "analysis/RecordingAnalysis.h"
#include "synth/SimdPath.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/TestHome.h"

namespace {

struct ExpectedPeak {
  double FrequencyHz;
  double LevelDbfs;
};

struct AccuracyCase {
  const char* Name;
  SyntheticRecording Recording;
  int Format;
  std::vector<ExpectedPeak> Peaks;  // each must be among the peaks found
  bool TopPeakFirst = false;        // the first expected peak is the strongest found
  double FrequencyTolerance = 0.02;
  double LevelTolerance = 0.5;
};

void PrintTo(const AccuracyCase& Case, std::ostream* Out) { *Out << Case.Name; }

const int Flac16 = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
const int Mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

const AccuracyCase AccuracyCases[] = {
    {"SteadySineOf12Seconds", {12, 44100, {{{73.37, 0.5}}}}, Wav16(), {{73.37, Dbfs(0.5)}}, true},
    {"QuietSineOf10Seconds", {10, 48000, {{{431.9, 0.01}}}}, Wav16(), {{431.9, -40}}, true},
    {"TwoTonesHalfAHertzApartIn60Seconds",
     {60, 8000, {{{100, 0.1}, {100.5, 0.1}}}}, Wav16(), {{100, -20}, {100.5, -20}}},
    {"TwoTonesAFifthOfAHertzApartIn60Seconds",
     {60, 8000, {{{40, 0.1}, {40.2, 0.1}}}}, Wav16(), {{40, -20}, {40.2, -20}}},
    {"ToneOf60DbfsIn30DbfsWhiteNoise",
     {60, 8000, {{{137.3, 0.001}}}, std::pow(10, -30.0 / 20)}, Wav16(), {{137.3, -60}}, true,
     0.02, 1.5},
    {"MainsHumWithHarmonics",
     {30, 44100, {{{50, 0.3}, {100, 0.1}, {150, 0.05}, {200, 0.02}, {250, 0.01}}}}, Wav16(),
     {{50, Dbfs(0.3)}, {100, -20}, {150, Dbfs(0.05)}, {200, Dbfs(0.02)}, {250, -40}}, true},
    // The channels' powers are averaged: a tone in one of two channels reads 3 dB lower,
    // and a tone in anti-phase on two channels keeps its level.
    {"ChannelsThatDiffer", {20, 44100, {{{60, 0.5}}, {{90.25, 0.25}}}}, Wav16(),
     {{60, Dbfs(0.5 / std::sqrt(2.0))}, {90.25, Dbfs(0.25 / std::sqrt(2.0))}}, true},
    {"ChannelsInAntiPhase", {20, 44100, {{{60, 0.5}}, {{60, -0.5}}}}, Wav16(), {{60, Dbfs(0.5)}}, true},
    {"Flac", {15, 48000, {{{41.5, 0.2}}, {{41.5, 0.2}}}}, Flac16, {{41.5, Dbfs(0.2)}}, true},
    {"Mp3", {15, 44100, {{{65, 0.3}}}}, Mp3, {{65, Dbfs(0.3)}}, true},
};

class Accuracy : public testing::TestWithParam<AccuracyCase> {};

TEST_P(Accuracy, FindsTheTonesWithTheirLevels) {
  const AccuracyCase& Case = GetParam();
  const std::string Path = TestHomeFolder() + "/recording";
  ASSERT_TRUE(WriteRecording(Path, Case.Recording, Case.Format)) << "libsndfile cannot write it";
  const RecordingAnalysis Analysis = AnalyseFile(Path, PeakSearch{});
  EXPECT_NEAR(Analysis.Seconds, Case.Recording.Seconds, 0.1);
  ASSERT_FALSE(Analysis.Peaks.empty());
  for (const ExpectedPeak& Expected : Case.Peaks) {
    const SpectrumPeak* Found = nullptr;
    for (const SpectrumPeak& Peak : Analysis.Peaks)
      if (std::abs(Peak.FrequencyHz - Expected.FrequencyHz) <= Case.FrequencyTolerance) Found = &Peak;
    ASSERT_NE(Found, nullptr) << Expected.FrequencyHz << " Hz not found; strongest: "
                              << Analysis.Peaks[0].FrequencyHz << " Hz";
    EXPECT_NEAR(Found->LevelDbfs, Expected.LevelDbfs, Case.LevelTolerance) << Expected.FrequencyHz;
    EXPECT_GT(Found->ProminenceDb, 6) << Expected.FrequencyHz;
    // The figures, for the record of the analysis' accuracy.
    std::cout << "[ measured ] " << Expected.FrequencyHz << " Hz: frequency error "
              << Found->FrequencyHz - Expected.FrequencyHz << " Hz, level error "
              << Found->LevelDbfs - Expected.LevelDbfs << " dB, prominence " << Found->ProminenceDb
              << " dB\n";
  }
  if (Case.TopPeakFirst) {
    EXPECT_NEAR(Analysis.Peaks[0].FrequencyHz, Case.Peaks[0].FrequencyHz, Case.FrequencyTolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Recordings, Accuracy, testing::ValuesIn(AccuracyCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A tone above the band does not fold back into it through the decimation.
TEST(Decimation, KeepsToneAboveTheBandOutOfIt) {
  const std::string Path = TestHomeFolder() + "/high.wav";
  ASSERT_TRUE(WriteRecording(Path, {10, 44100, {{{1700, 0.9}, {250, 0.001}}}}, Wav16()));
  const RecordingAnalysis Analysis = AnalyseFile(Path, PeakSearch{});
  ASSERT_FALSE(Analysis.Peaks.empty());
  EXPECT_NEAR(Analysis.Peaks[0].FrequencyHz, 250, 0.02);
  EXPECT_NEAR(Analysis.Peaks[0].LevelDbfs, -60, 0.5);
  for (size_t I = 1; I < Analysis.Peaks.size(); ++I)  // 1700 Hz would fold to 304.5 Hz
    EXPECT_LT(Analysis.Peaks[I].LevelDbfs, -78) << Analysis.Peaks[I].FrequencyHz;
}

TEST(Peaks, StrongestFirstAndNoMoreThanAsked) {
  const std::string Path = TestHomeFolder() + "/tones.wav";
  ASSERT_TRUE(WriteRecording(Path, {10, 8000, {{{20, 0.01}, {80, 0.3}, {300, 0.1}, {600, 0.5}}}}, Wav16()));
  PeakSearch Search;
  Search.MaxCount = 2;
  const RecordingAnalysis Analysis = AnalyseFile(Path, Search);
  ASSERT_EQ(Analysis.Peaks.size(), 2u);  // 600 Hz lies outside the band
  EXPECT_NEAR(Analysis.Peaks[0].FrequencyHz, 80, 0.02);
  EXPECT_NEAR(Analysis.Peaks[1].FrequencyHz, 300, 0.02);
}

// The filter's vector form measures what its scalar form measured (the figures below, from
// the scalar filter on these recordings) within 0.005 Hz and 0.05 dB.
struct PinnedPeak {
  const char* Name;
  SyntheticRecording Recording;
  double FrequencyHz;
  double LevelDbfs;
};

void PrintTo(const PinnedPeak& Case, std::ostream* Out) { *Out << Case.Name; }

class DecimationPinned : public testing::TestWithParam<PinnedPeak> {};

TEST_P(DecimationPinned, MeasuresAsTheScalarFilterDid) {
  const PinnedPeak& Case = GetParam();
  const std::string Path = TestHomeFolder() + "/pinned.wav";
  ASSERT_TRUE(WriteRecording(Path, Case.Recording, Wav16()));
  const RecordingAnalysis Analysis = AnalyseFile(Path, PeakSearch{});
  ASSERT_FALSE(Analysis.Peaks.empty());
  std::cout.precision(10);
  std::cout << "[ measured ] " << Analysis.Peaks[0].FrequencyHz << " Hz, "
            << Analysis.Peaks[0].LevelDbfs << " dBFS\n";
  EXPECT_NEAR(Analysis.Peaks[0].FrequencyHz, Case.FrequencyHz, 0.005);
  EXPECT_NEAR(Analysis.Peaks[0].LevelDbfs, Case.LevelDbfs, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, DecimationPinned,
    testing::Values(
        PinnedPeak{"MainsHum", {30, 44100, {{{50, 0.3}, {100, 0.1}, {150, 0.05}}}, 0.01}, 49.99996569, -10.45733864},
        PinnedPeak{"QuietToneInNoise", {60, 48000, {{{37.3, 0.003}}}, 0.03}, 37.30013548, -50.51418012},
        PinnedPeak{"LowToneAt8Kilohertz", {60, 8000, {{{19.7, 0.1}}}, 0.001}, 19.70000532, -20.00022187}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Every instruction set the filter runs with gives the same spectrum, to the bit.
TEST(Decimation, EveryInstructionSetMeasuresTheSameBits) {
  const SyntheticRecording Recording{20, 44100, {{{38.5, 0.2}, {77, 0.05}}}, 0.02};
  const std::vector<float> Samples = Recording.Samples();
  std::vector<RecordingAnalysis> Analyses;
  for (const SimdPath Path : AvailableSimdPaths()) {
    UseSimdPath(Path);
    Analyses.push_back(AnalyseSamples(Samples, Recording.SampleRate, PeakSearch{}, "tones"));
  }
  UseSimdPath(AvailableSimdPaths().back());
  for (const RecordingAnalysis& Analysis : Analyses) {
    ASSERT_EQ(Analysis.Peaks.size(), Analyses[0].Peaks.size());
    for (size_t I = 0; I < Analysis.Peaks.size(); ++I) {
      EXPECT_EQ(Analysis.Peaks[I].FrequencyHz, Analyses[0].Peaks[I].FrequencyHz);
      EXPECT_EQ(Analysis.Peaks[I].LevelDbfs, Analyses[0].Peaks[I].LevelDbfs);
    }
  }
}

// The resolution grows with the recording, or follows the one asked for; the window stays
// within its bound.
struct ResolutionCase {
  const char* Name;
  double SecondHz;        // beside a tone at 40 Hz
  double ResolutionHz;    // asked for; 0 for the recording's own
  double ExpectedResolutionHz;
};

void PrintTo(const ResolutionCase& Case, std::ostream* Out) { *Out << Case.Name; }

class Resolution : public testing::TestWithParam<ResolutionCase> {};

TEST_P(Resolution, TenMinutesSeparateCloseTones) {
  const ResolutionCase& Case = GetParam();
  const SyntheticRecording Recording{600, 4000, {{{40, 0.1}, {Case.SecondHz, 0.1}}}};
  const RecordingAnalysis Analysis = AnalyseSamples(
      Recording.Samples(), Recording.SampleRate, PeakSearch{.ResolutionHz = Case.ResolutionHz},
      "ten minutes");
  EXPECT_NEAR(Analysis.Spectrum.ResolutionHz, Case.ExpectedResolutionHz,
              Case.ExpectedResolutionHz * 0.01);
  for (const double Tone : {40.0, Case.SecondHz}) {
    const bool Found = std::any_of(Analysis.Peaks.begin(), Analysis.Peaks.end(),
                                   [&](const SpectrumPeak& Peak) {
                                     return std::abs(Peak.FrequencyHz - Tone) < 0.004;
                                   });
    EXPECT_TRUE(Found) << Tone << " Hz; strongest " << Analysis.Peaks[0].FrequencyHz << " Hz";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, Resolution,
    testing::Values(
        // A third of ten minutes: 200 s windows.
        ResolutionCase{"OwnResolutionOfTenMinutes", 40.1, 0, 1.0 / 200},
        // What an hour gives by itself, asked for.
        ResolutionCase{"AskedForAsAnHourGives", 40.02, 0.004, 0.004},
        // Finer than the bound allows: the longest window, 2^19 samples at 2000 Hz.
        ResolutionCase{"BoundedWindow", 40.02, 0.0001, 2000.0 / (1 << 19)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
