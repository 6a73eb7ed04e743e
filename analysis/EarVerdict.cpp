// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/EarVerdict.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/PeakNames.h"
#include "analysis/PeakReport.h"

namespace {

std::string Hz(double Value) { return FixedPoint(Value, 2) + " Hz"; }

// Two significant digits, at least two decimals, trailing zeros beyond two dropped:
// "0.05 Hz", "0.10 Hz", "0.0038 Hz".
std::string ToleranceText(double Value) {
  const int Decimals = std::max(2, static_cast<int>(std::ceil(-std::log10(Value))) + 1);
  std::string Text = FixedPoint(Value, Decimals);
  while (Text.size() > 1 && Text.back() == '0' && Text.size() - Text.find('.') > 3) Text.pop_back();
  return Text + " Hz";
}

// The peak of Peaks at the least Distance (infinite for a peak that does not qualify);
// nullptr when none qualifies.
template <class DistanceOf>
const SpectrumPeak* Nearest(const std::vector<SpectrumPeak>& Peaks, DistanceOf&& Distance) {
  const SpectrumPeak* Best = nullptr;
  double BestDistance = std::numeric_limits<double>::infinity();
  for (const SpectrumPeak& Peak : Peaks) {
    const double D = Distance(Peak);
    if (D < BestDistance) {
      BestDistance = D;
      Best = &Peak;
    }
  }
  return Best;
}

constexpr double Never = std::numeric_limits<double>::infinity();

}  // namespace

EarVerdict JudgeMedian(double MedianHz, double MedianUncertaintyHz, const std::vector<SpectrumPeak>& Peaks,
                       double ResolutionHz) {
  EarVerdict Verdict;
  Verdict.MedianHz = MedianHz;
  if (!std::isfinite(MedianHz)) {
    Verdict.ToleranceHz = ResolutionHz;
    Verdict.Text = "No matches to compare with the recording.";
    return Verdict;
  }
  const std::string Median = "The median " + Hz(MedianHz);
  // The tolerance for a frequency of the spectrum known to Measured, and what its text
  // adds when the median's own uncertainty is the larger.
  const double Uncertainty = std::isfinite(MedianUncertaintyHz) ? MedianUncertaintyHz : 0;
  const auto Tolerance = [&](double Measured) { return std::max(Measured, Uncertainty); };
  const auto Within = [&](double Measured) {
    std::string Text = ToleranceText(Tolerance(Measured));
    if (Uncertainty > Measured)
      Text += " (the uncertainty of the median of the matches; the spectrum resolves " + ToleranceText(ResolutionHz) + ")";
    return Text;
  };
  Verdict.ToleranceHz = Tolerance(ResolutionHz);

  if (const SpectrumPeak* Peak = Nearest(Peaks, [&](const SpectrumPeak& P) {
        const double D = std::fabs(MedianHz - P.FrequencyHz);
        return D <= Tolerance(ResolutionHz) ? D : Never;
      })) {
    Verdict.Kind = EarVerdictKind::Peak;
    Verdict.PeakHz = Peak->FrequencyHz;
    Verdict.Text = Median + " lies within " + Within(ResolutionHz) + " of the peak at " + Hz(Peak->FrequencyHz) + ".";
    return Verdict;
  }
  for (int Order = 2; Order <= HighestNamedHarmonic; ++Order) {
    const SpectrumPeak* Harmonic = Nearest(Peaks, [&](const SpectrumPeak& P) {
      const double D = std::fabs(MedianHz - Order * P.FrequencyHz);
      return D <= Tolerance(Order * ResolutionHz) ? D : Never;
    });
    const SpectrumPeak* Sub = Nearest(Peaks, [&](const SpectrumPeak& P) {
      const double D = std::fabs(MedianHz - P.FrequencyHz / Order);
      return D <= Tolerance(ResolutionHz) ? D : Never;
    });
    if (!Harmonic && !Sub) continue;
    Verdict.Order = Order;
    const std::string N = std::to_string(Order);
    if (Harmonic) {
      Verdict.Kind = EarVerdictKind::Harmonic;
      Verdict.PeakHz = Harmonic->FrequencyHz;
      Verdict.ToleranceHz = Tolerance(Order * ResolutionHz);
      Verdict.Text = Median + " lies within " + Within(Order * ResolutionHz) + " of " + N + " × " +
                     Hz(Harmonic->FrequencyHz) + ", a harmonic of the peak at " + Hz(Harmonic->FrequencyHz) + ".";
    } else {
      Verdict.Kind = EarVerdictKind::Subharmonic;
      Verdict.PeakHz = Sub->FrequencyHz;
      Verdict.Text = Median + " lies within " + Within(ResolutionHz) + " of " + Hz(Sub->FrequencyHz) + " / " + N +
                     ", a subharmonic of the peak at " + Hz(Sub->FrequencyHz) + ".";
    }
    return Verdict;
  }

  Verdict.Kind = EarVerdictKind::NoPeak;
  const SpectrumPeak* Closest =
      Nearest(Peaks, [&](const SpectrumPeak& P) { return std::fabs(MedianHz - P.FrequencyHz); });
  if (!Closest) {
    Verdict.Text = "The recording shows no peak to compare the median " + Hz(MedianHz) + " with.";
    return Verdict;
  }
  Verdict.PeakHz = Closest->FrequencyHz;
  Verdict.Text = "No peak lies within " + Within(ResolutionHz) + " of the median " + Hz(MedianHz) +
                 ", nor a harmonic or subharmonic of one up to " + std::to_string(HighestNamedHarmonic) +
                 " ×; the nearest peak is at " + Hz(Closest->FrequencyHz) + ".";
  return Verdict;
}
