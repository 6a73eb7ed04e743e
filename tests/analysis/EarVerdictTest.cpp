// SPDX-License-Identifier: GPL-3.0-or-later
// The verdict of the ear against the measurement: the median of the matches on a peak, on
// a harmonic or subharmonic of one, or on none, within the spectrum's resolution or the
// median's own uncertainty, whichever is larger.

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/EarVerdict.h"

namespace {

std::vector<SpectrumPeak> PeaksAt(std::initializer_list<double> Hz) {
  std::vector<SpectrumPeak> Peaks;
  for (const double F : Hz) Peaks.push_back({F, -40, 20});
  return Peaks;
}

struct VerdictCase {
  const char* Name;
  double MedianHz;
  double UncertaintyHz;
  std::vector<SpectrumPeak> Peaks;
  double ResolutionHz;
  EarVerdictKind Kind;
  double PeakHz;
  int Order;
  std::string Text;
};

class EarVerdictTest : public testing::TestWithParam<VerdictCase> {};

TEST_P(EarVerdictTest, NamesWhatTheMedianLiesOn) {
  const VerdictCase& C = GetParam();
  const EarVerdict Verdict = JudgeMedian(C.MedianHz, C.UncertaintyHz, C.Peaks, C.ResolutionHz);
  EXPECT_EQ(Verdict.Kind, C.Kind);
  EXPECT_DOUBLE_EQ(Verdict.PeakHz, C.PeakHz);
  EXPECT_EQ(Verdict.Order, C.Order);
  EXPECT_EQ(Verdict.Text, C.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Medians, EarVerdictTest,
    testing::Values(
        VerdictCase{"OnAPeak", 38.6, 0, PeaksAt({50, 38.62, 77.3}), 0.05, EarVerdictKind::Peak, 38.62, 1,
                    "The median 38.60 Hz lies within 0.05 Hz of the peak at 38.62 Hz."},
        VerdictCase{"TheNearestOfTwoPeaks", 38.6, 0, PeaksAt({38.64, 38.57}), 0.05, EarVerdictKind::Peak, 38.57, 1,
                    "The median 38.60 Hz lies within 0.05 Hz of the peak at 38.57 Hz."},
        VerdictCase{"JustOutsideTheResolution", 38.6, 0, PeaksAt({38.66}), 0.05, EarVerdictKind::NoPeak, 38.66, 1,
                    "No peak lies within 0.05 Hz of the median 38.60 Hz, nor a harmonic or subharmonic of one up "
                    "to 10 ×; the nearest peak is at 38.66 Hz."},
        VerdictCase{"OnAHarmonicWithinTwiceTheResolution", 38.6, 0, PeaksAt({19.31, 61}), 0.05,
                    EarVerdictKind::Harmonic, 19.31, 2,
                    "The median 38.60 Hz lies within 0.10 Hz of 2 × 19.31 Hz, a harmonic of the peak at 19.31 Hz."},
        VerdictCase{"OnASubharmonic", 19.3, 0, PeaksAt({38.62}), 0.05, EarVerdictKind::Subharmonic, 38.62, 2,
                    "The median 19.30 Hz lies within 0.05 Hz of 38.62 Hz / 2, a subharmonic of the peak at 38.62 Hz."},
        VerdictCase{"ThirdSubharmonic", 12.9, 0, PeaksAt({38.62}), 0.05, EarVerdictKind::Subharmonic, 38.62, 3,
                    "The median 12.90 Hz lies within 0.05 Hz of 38.62 Hz / 3, a subharmonic of the peak at 38.62 Hz."},
        VerdictCase{"APeakBeforeAHarmonic", 40, 0, PeaksAt({20, 40.01}), 0.05, EarVerdictKind::Peak, 40.01, 1,
                    "The median 40.00 Hz lies within 0.05 Hz of the peak at 40.01 Hz."},
        VerdictCase{"TheLowerOrderFirst", 60, 0, PeaksAt({20, 30}), 0.05, EarVerdictKind::Harmonic, 30, 2,
                    "The median 60.00 Hz lies within 0.10 Hz of 2 × 30.00 Hz, a harmonic of the peak at 30.00 Hz."},
        VerdictCase{"AFineResolution", 38.6, 0, PeaksAt({38.603}), 0.0038, EarVerdictKind::Peak, 38.603, 1,
                    "The median 38.60 Hz lies within 0.0038 Hz of the peak at 38.60 Hz."},
        VerdictCase{"NoPeakInTheRecording", 38.6, 0, PeaksAt({}), 0.05, EarVerdictKind::NoPeak, 0, 1,
                    "The recording shows no peak to compare the median 38.60 Hz with."},
        VerdictCase{"TheMediansUncertaintyWiderThanTheResolution", 38.55, 0.11, PeaksAt({38.50}), 0.017,
                    EarVerdictKind::Peak, 38.5, 1,
                    "The median 38.55 Hz lies within 0.11 Hz (the uncertainty of the median of the matches; the "
                    "spectrum resolves 0.017 Hz) of the peak at 38.50 Hz."},
        VerdictCase{"AHarmonicsToleranceTheLargerOfBoth", 77.1, 0.11, PeaksAt({38.50}), 0.017,
                    EarVerdictKind::Harmonic, 38.5, 2,
                    "The median 77.10 Hz lies within 0.11 Hz (the uncertainty of the median of the matches; the "
                    "spectrum resolves 0.017 Hz) of 2 × 38.50 Hz, a harmonic of the peak at 38.50 Hz."},
        VerdictCase{"OutsideTheUncertaintyToo", 38.7, 0.11, PeaksAt({38.50}), 0.017, EarVerdictKind::NoPeak, 38.5, 1,
                    "No peak lies within 0.11 Hz (the uncertainty of the median of the matches; the spectrum "
                    "resolves 0.017 Hz) of the median 38.70 Hz, nor a harmonic or subharmonic of one up to 10 ×; "
                    "the nearest peak is at 38.50 Hz."},
        VerdictCase{"NoMatches", NAN, 0, PeaksAt({38.6}), 0.05, EarVerdictKind::NoMatches, 0, 1,
                    "No matches to compare with the recording."}),
    [](const testing::TestParamInfo<VerdictCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
