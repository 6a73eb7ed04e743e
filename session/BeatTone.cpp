// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/BeatTone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/AudioOut.h"
#include "support/Numbers.h"

namespace {

constexpr int64_t Rate = AudioOutputRate;

// The whole periods of Hz in Length samples, at least one.
int64_t PeriodsIn(double Hz, int64_t Length) {
  return std::max<int64_t>(1, std::llround(Hz * static_cast<double>(Length) / Rate));
}

double PlayedBy(int64_t Periods, int64_t Length) {
  return static_cast<double>(Periods) * Rate / static_cast<double>(Length);
}

double WorstError(const std::vector<double>& FrequenciesHz, int64_t Length) {
  double Worst = 0;
  for (const double Hz : FrequenciesHz)
    Worst = std::max(Worst, std::fabs(PlayedBy(PeriodsIn(Hz, Length), Length) - Hz));
  return Worst;
}

}  // namespace

Result<ToneLoop> MakeToneLoop(const std::vector<double>& FrequenciesHz, double Amplitude) {
  if (FrequenciesHz.empty()) return Failure{"No tone to play.", "Error"};
  for (const double Hz : FrequenciesHz)
    if (!(Hz > 0 && Hz < Rate / 2.0))
      return Failure{"A tone of " + DisplayFixed(Hz) + " Hz cannot be played: it must lie above 0 and below " +
                         DisplayFixed(Rate / 2.0) + " Hz.",
                     "Error"};
  if (!(Amplitude >= 0 && Amplitude <= 1)) return Failure{"Amplitude must be between 0 and 1.", "Error"};

  const auto Shortest = static_cast<int64_t>(ShortestLoopSeconds * Rate);
  const auto Longest = static_cast<int64_t>(LongestLoopSeconds * Rate);
  int64_t Length = Shortest;
  double Best = WorstError(FrequenciesHz, Length);
  for (int64_t Candidate = Shortest + 1; Best > LoopToleranceHz && Candidate <= Longest; ++Candidate) {
    const double Error = WorstError(FrequenciesHz, Candidate);
    if (Error < Best) {
      Best = Error;
      Length = Candidate;
    }
  }

  ToneLoop Loop;
  Loop.WorstErrorHz = Best;
  Loop.Samples.resize(static_cast<size_t>(Length));
  std::vector<int64_t> Periods;
  for (const double Hz : FrequenciesHz) {
    Periods.push_back(PeriodsIn(Hz, Length));
    Loop.PlayedHz.push_back(PlayedBy(Periods.back(), Length));
  }
  const double Share = 32767.0 * Amplitude / static_cast<double>(Periods.size());
  for (int64_t I = 0; I < Length; ++I) {
    double Sum = 0;
    // The phase from the whole-number product, reduced before the sine: exact at every
    // sample, however long the loop.
    for (const int64_t K : Periods)
      Sum += std::sin(2 * std::numbers::pi * static_cast<double>((K * I) % Length) / static_cast<double>(Length));
    Loop.Samples[static_cast<size_t>(I)] = static_cast<int16_t>(std::lrint(Share * Sum));
  }
  return Loop;
}
