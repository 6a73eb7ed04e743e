// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum window's band, resolution and averaging: what is refused and why, what is
// read, and the whole-spectrum table of several recordings on one grid.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "analysis/RecordingAnalysis.h"
#include "analysis/SpectrumChoiceCheck.h"
#include "analysis/SpectrumTable.h"
#include "tests/analysis/SyntheticRecording.h"

namespace {

using testing::HasSubstr;

struct RefusedCase {
  SpectrumChoiceText Text;
  const char* Says;
};

TEST(SpectrumChoice, BadValuesAreRefusedSayingWhichAndWhatIsAllowed) {
  const RefusedCase Cases[] = {
      {{"ten", "500", "", 5}, "\"ten\" is not a number for the band's lowest frequency"},
      {{"10", "", "", 5}, "\"\" is not a number for the band's highest frequency"},
      {{"-5", "500", "", 5}, "The band cannot begin at -5 Hz"},
      {{"10", "30000", "", 5}, "The band cannot end at 30000 Hz"},
      {{"100", "50", "", 5}, "The band from 100 Hz to 50 Hz is no band of at least 1 Hz"},
      {{"40", "40.5", "", 5}, "The band from 40 Hz to 40.5 Hz is no band"},
      {{"10", "500", "fine", 5}, "\"fine\" is not a number for the resolution"},
      {{"10", "500", "0", 5}, "A resolution of 0 Hz cannot be analysed"},
      {{"10", "500", "0.0001", 5}, "A resolution of 0.0001 Hz cannot be analysed"},
      {{"10", "500", "50", 5}, "A resolution of 50 Hz cannot be analysed"},
      {{"10", "500", "", 0}, "0 windows cannot be averaged"},
  };
  for (const RefusedCase& Case : Cases) {
    SCOPED_TRACE(Case.Says);
    const Result<SpectrumChoice> Read = ReadSpectrumChoice(Case.Text);
    ASSERT_FALSE(Read.Ok());
    EXPECT_THAT(Read.Problem().Text, HasSubstr(Case.Says));
    EXPECT_EQ(Read.Problem().Caption, "Spectrum");
  }
}

TEST(SpectrumChoice, ReadsPointsCommasAndAnAutomaticResolution) {
  const Result<SpectrumChoice> Read = ReadSpectrumChoice({" 20,5", "200", "0.02", 8});
  ASSERT_TRUE(Read.Ok()) << Read.Problem().Text;
  EXPECT_EQ(Read.Value(), (SpectrumChoice{20.5, 200, 0.02, 8}));
  for (const char* Automatic : {"", "auto", " Auto "}) {
    const Result<SpectrumChoice> Auto = ReadSpectrumChoice({"10", "500", Automatic, 5});
    ASSERT_TRUE(Auto.Ok()) << Automatic;
    EXPECT_EQ(Auto.Value().ResolutionHz, 0);
  }
  // Its fields read back as the same choice.
  const Result<SpectrumChoice> Again = ReadSpectrumChoice(TextOf(Read.Value()));
  ASSERT_TRUE(Again.Ok());
  EXPECT_EQ(Again.Value(), Read.Value());
  const PeakSearch Search = SearchOf(Read.Value());
  EXPECT_EQ(Search.FromHz, 20.5);
  EXPECT_EQ(Search.ToHz, 200);
  EXPECT_EQ(Search.ResolutionHz, 0.02);
  EXPECT_EQ(Search.AveragedWindows, 8u);
}

// More windows averaged: a coarser resolution; a resolution asked for holds whatever the
// windows.
TEST(SpectrumChoice, TheAveragingSetsTheAutomaticResolution) {
  const std::vector<float> Samples = SyntheticRecording{30, 8000, {{{50, 0.3}}}, 0.001}.Samples();
  const struct {
    double ResolutionHz;
    size_t Windows;
    double Expected;
  } Cases[] = {{0, 5, 0.1}, {0, 1, 1.0 / 30}, {0, 11, 0.2}, {0.5, 11, 0.5}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Windows);
    PeakSearch Search;
    Search.ResolutionHz = Case.ResolutionHz;
    Search.AveragedWindows = Case.Windows;
    const RecordingAnalysis Analysis = AnalyseSamples(Samples, 8000, Search, "test");
    EXPECT_NEAR(Analysis.Spectrum.ResolutionHz, Case.Expected, Case.Expected * 0.01);
    ASSERT_FALSE(Analysis.Peaks.empty());
    EXPECT_NEAR(Analysis.Peaks[0].FrequencyHz, 50, 0.02);
  }
}

std::vector<std::vector<std::string>> CsvRows(const std::string& Text) {
  std::vector<std::vector<std::string>> Rows;
  std::istringstream Lines(Text);
  for (std::string Line; std::getline(Lines, Line);) {
    if (Line.starts_with('#')) continue;
    std::vector<std::string> Cells;
    std::istringstream Fields(Line);
    for (std::string Cell; std::getline(Fields, Cell, ',');) Cells.push_back(Cell);
    if (Line.ends_with(',')) Cells.emplace_back();
    Rows.push_back(Cells);
  }
  return Rows;
}

// Two recordings of different length (so of different resolution) and sample rate: one
// grid at the finer bins, each level where its tone is, the coarser one interpolated,
// the one whose band ends lower empty above it.
TEST(SpectrumTable, TwoRecordingsOnTheFinerGrid) {
  const RecordingAnalysis Night = AnalyseSamples(SyntheticRecording{40, 8000, {{{50, 0.3}}}, 0.001}.Samples(),
                                                 8000, {}, "night.wav");
  const RecordingAnalysis Day = AnalyseSamples(SyntheticRecording{10, 600, {{{73.4, 0.1}}}, 0.001}.Samples(),
                                               600, {}, "day, kitchen.wav");
  ASSERT_LT(Night.Spectrum.BinHz, Day.Spectrum.BinHz);
  PeakSearch Band;
  Band.FromHz = 20;
  Band.ToHz = 400;
  const std::string Csv = SpectraAsCsv({{"night.wav", &Night}, {"day, kitchen.wav", &Day}}, Band,
                                       "2027-01-02 09:00:00");
  EXPECT_THAT(Csv, testing::StartsWith("# night.wav: 40.0 s at 8000 Hz, resolution 0.075 Hz\n"
                                       "# day, kitchen.wav: 10.0 s at 600 Hz, resolution 0.300 Hz\n"
                                       "# The band is cut at 300 Hz, half the sample rate.\n"
                                       "# Band: 20 to 400 Hz\n"
                                       "# Frequency grid: every "));
  EXPECT_THAT(Csv, HasSubstr(" Hz, the bin spacing of the finest spectrum (night.wav); the levels of "
                             "coarser spectra are interpolated linearly in dB"));
  EXPECT_THAT(Csv, HasSubstr("\n# Exported 2027-01-02 09:00:00\n"
                             "frequency_hz,night.wav (dBFS),\"day, kitchen.wav (dBFS)\"\n"));

  const auto Rows = CsvRows(Csv);
  ASSERT_GT(Rows.size(), 100u);
  const double Step = Night.Spectrum.BinHz;
  double Previous = 0, At50 = -300, At73 = -300, DayAt50 = -300, DayAt73 = -300;
  size_t EmptyAbove300 = 0, Above300 = 0;
  for (size_t I = 1; I < Rows.size(); ++I) {
    ASSERT_EQ(Rows[I].size(), 3u) << I;
    const double Hz = std::stod(Rows[I][0]);
    if (I > 1) {
      EXPECT_NEAR(Hz - Previous, Step, 1e-4);
    }
    Previous = Hz;
    const double N = std::stod(Rows[I][1]);
    if (std::abs(Hz - 50) < 1) At50 = std::max(At50, N);
    if (std::abs(Hz - 73.4) < 1) At73 = std::max(At73, N);
    if (Hz > 300.001) {
      ++Above300;
      EmptyAbove300 += Rows[I][2].empty();
      continue;
    }
    const double D = std::stod(Rows[I][2]);
    if (std::abs(Hz - 50) < 1) DayAt50 = std::max(DayAt50, D);
    if (std::abs(Hz - 73.4) < 1) DayAt73 = std::max(DayAt73, D);
  }
  EXPECT_GE(std::stod(Rows[1][0]), 20);
  EXPECT_LE(Previous, 400 + 1e-9);
  EXPECT_GT(Previous, 400 - Step - 1e-9);
  EXPECT_NEAR(At50, Dbfs(0.3), 0.3);
  EXPECT_NEAR(DayAt73, Dbfs(0.1), 0.3);
  EXPECT_LT(At73, Dbfs(0.1) - 30) << "no 73.4 Hz in the night";
  EXPECT_LT(DayAt50, Dbfs(0.3) - 30) << "no 50 Hz in the day";
  EXPECT_GT(Above300, 0u);
  EXPECT_EQ(EmptyAbove300, Above300);
}

}  // namespace
