// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Histogram.h"

#include <algorithm>
#include <array>
#include <cmath>

FrequencyHistogram MakeHistogram(const std::vector<double>& Frequencies, double Median) {
  FrequencyHistogram Histogram;
  if (Frequencies.empty()) return Histogram;
  const auto [Low, High] = std::minmax_element(Frequencies.begin(), Frequencies.end());
  const double RangeOctaves = std::log2(*High / *Low);
  constexpr int MaxBins = 40;
  const double Width = std::max(RangeOctaves / MaxBins, 1.0 / 96);
  const int Bins = static_cast<int>(std::floor(RangeOctaves / Width + 0.5)) + 1;
  // The lowest match lies in the middle of the first bin.
  for (int I = 0; I <= Bins; ++I) Histogram.Edges.push_back(*Low * std::exp2((I - 0.5) * Width));
  std::vector<std::array<int, 4>> ClassCounts(Bins, {0, 0, 0, 0});
  for (double F : Frequencies) {
    const int Bin = std::clamp(static_cast<int>(std::floor(std::log2(F / *Low) / Width + 0.5)), 0, Bins - 1);
    ++ClassCounts[Bin][static_cast<int>(ClassifyOctave(F, Median))];
  }
  for (const std::array<int, 4>& Counts : ClassCounts) {
    int Total = 0;
    for (int Count : Counts) Total += Count;
    Histogram.Counts.push_back(Total);
    // The class with the most matches; the octave errors first, so they win a tie.
    OctaveClass Class = OctaveClass::InOctave;
    int Most = -1;
    for (OctaveClass C : {OctaveClass::OctaveUp, OctaveClass::OctaveDown, OctaveClass::InOctave,
                          OctaveClass::Other}) {
      if (Counts[static_cast<int>(C)] > Most) {
        Most = Counts[static_cast<int>(C)];
        Class = C;
      }
    }
    Histogram.Classes.push_back(Class);
  }
  return Histogram;
}
