// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PeakFinder.h"

#include <algorithm>
#include <cmath>

#include "analysis/PeakSignificance.h"

namespace {

// The floor is the median of at most about this many bins, evenly spread.
constexpr size_t FloorSamples = 256;

// The median of the dB spectrum over the bins within HalfWidth of Centre; of a wide
// neighbourhood (a high band of a long recording), over every so many bins, so that the
// work per peak stays bounded and the search linear.
float LocalFloor(const std::vector<float>& Level, size_t Centre, size_t HalfWidth,
                 std::vector<float>& Scratch) {
  const size_t First = Centre > HalfWidth ? Centre - HalfWidth : 1;
  const size_t Last = std::min(Level.size() - 1, Centre + HalfWidth);
  const size_t Stride = std::max<size_t>(1, (Last - First + 1) / FloorSamples);
  Scratch.clear();
  for (size_t K = First; K <= Last; K += Stride) Scratch.push_back(Level[K]);
  auto Middle = Scratch.begin() + static_cast<std::ptrdiff_t>(Scratch.size() / 2);
  std::nth_element(Scratch.begin(), Middle, Scratch.end());
  return *Middle;
}

}  // namespace

std::vector<SpectrumPeak> FindPeaks(const PowerSpectrum& Spectrum, const PeakSearch& Search) {
  const std::vector<float>& Level = Spectrum.LevelDb;
  std::vector<SpectrumPeak> Peaks;
  if (Level.size() < 3 || Spectrum.BinHz <= 0) return Peaks;
  const double BinsPerResolution = Spectrum.ResolutionHz / Spectrum.BinHz;
  const size_t Exclusion = static_cast<size_t>(std::ceil(2.5 * BinsPerResolution));
  const size_t First = std::max<size_t>(1, static_cast<size_t>(std::ceil(Search.FromHz / Spectrum.BinHz)));
  const size_t Last = std::min(Level.size() - 2, static_cast<size_t>(Search.ToHz / Spectrum.BinHz));
  // The candidates: highest points around, in the band, with their parabola.
  struct Candidate {
    size_t Bin;
    SpectrumPeak Peak;
  };
  std::vector<Candidate> Candidates;
  for (size_t K = First; K <= Last; ++K) {
    if (!(Level[K] > Level[K - 1] && Level[K] >= Level[K + 1])) continue;
    // The highest point around: earlier bins must be lower, later ones not higher.
    const size_t From = K > Exclusion ? K - Exclusion : 0;
    const size_t To = std::min(Level.size() - 1, K + Exclusion);
    bool Highest = true;
    for (size_t J = From; J <= To && Highest; ++J)
      Highest = J < K ? Level[J] < Level[K] : Level[J] <= Level[K];
    if (!Highest) continue;

    const double Left = Level[K - 1], Centre = Level[K], Right = Level[K + 1];
    const double Curvature = Left - 2 * Centre + Right;
    const double Offset = Curvature < 0 ? 0.5 * (Left - Right) / Curvature : 0;
    SpectrumPeak Peak;
    Peak.FrequencyHz = (static_cast<double>(K) + Offset) * Spectrum.BinHz;
    Peak.LevelDbfs = Centre - 0.25 * (Left - Right) * Offset;
    if (Peak.FrequencyHz >= Search.FromHz && Peak.FrequencyHz <= Search.ToHz)
      Candidates.push_back({K, Peak});
  }
  // Strongest first; the floor around a candidate (a median) costs the most, so it is
  // found only until MaxCount peaks stand far enough above theirs.
  std::stable_sort(Candidates.begin(), Candidates.end(), [](const Candidate& A, const Candidate& B) {
    return A.Peak.LevelDbfs > B.Peak.LevelDbfs;
  });
  // What noise alone would reach in some bin of the band. Counting every bin, the
  // zero-padded ones too, errs on the safe side: neighbouring bins are not independent.
  const double Needed = Search.MinProminenceDb.value_or(
      SignificantProminenceDb(Spectrum.Windows, static_cast<double>(Last + 1 - First)));
  std::vector<float> Scratch;
  for (Candidate& Each : Candidates) {
    if (Peaks.size() == Search.MaxCount) break;
    // The floor: 25 resolution bins and 2 % of the frequency on either side.
    const double FloorHalfHz = 25 * Spectrum.ResolutionHz + 0.02 * Each.Peak.FrequencyHz;
    const size_t FloorHalfWidth = static_cast<size_t>(FloorHalfHz / Spectrum.BinHz);
    Each.Peak.ProminenceDb = Each.Peak.LevelDbfs - LocalFloor(Level, Each.Bin, FloorHalfWidth, Scratch);
    if (Each.Peak.ProminenceDb >= Needed) Peaks.push_back(Each.Peak);
  }
  return Peaks;
}
