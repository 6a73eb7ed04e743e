// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a recording's levels follow the hum diary. The band levels over time are taken
// per minute of the clock (Leq: the mean of the mean squares of the minute's seconds);
// each minute gets the diary's loudness in force at its middle, that of the last entry
// before it, held until the next entry. Only entries that fall inside the recording
// count: the minutes before the first of them have no diary state and are left out
// (what was heard before the first note is not known). A minute of which the recording
// holds less than half is left out too.
//
// Per third-octave band: the Pearson correlation r of the minutes' Leq in dB with the
// loudness 0 to 5, the point-biserial r (the same with heard = 1, not heard = 0), and the
// Leq over the minutes heard and over the minutes not heard. Each needs at least
// MinAgreementMinutes minutes with a diary state and both variables varying; else it is
// empty and Reason says why.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/BandLevelMeter.h"
#include "analysis/LevelScale.h"
#include "diary/DiaryEntry.h"

// The fewest minutes with a diary state that a correlation is computed from.
constexpr std::size_t MinAgreementMinutes = 3;

struct BandAgreement {
  double CentreHz = 0;  // the band's nominal frequency
  std::optional<double> R;              // Pearson r of Leq and loudness
  std::optional<double> PointBiserial;  // r of Leq and heard / not heard
  std::optional<double> LeqHeardDb;     // over the minutes heard (in the scale's unit)
  std::optional<double> LeqNotHeardDb;  // over the minutes not heard
  std::string Reason;                   // why a value is missing; "" when none is
};

// One minute of the recording, for the plot.
struct AgreementMinute {
  std::int64_t UtcSeconds = 0;  // the minute's start
  std::vector<double> LeqDb;    // per band of HumBands()
  std::optional<int> Loudness;  // the diary's loudness in force, none before the first entry
};

struct DiaryAgreement {
  std::vector<BandAgreement> Bands;    // per band of HumBands()
  std::optional<std::size_t> BestBand; // the band with the highest r above 0: follows the diary best
  std::size_t EntriesInside = 0;       // diary entries within the recording
  std::vector<AgreementMinute> Minutes;
};

// Meter: the recording's band levels (finished); StartUtcSeconds: when its first sample
// was recorded; Scale: how mean squares become levels. Entries in any order.
DiaryAgreement AgreeWithDiary(const BandLevelMeter& Meter, double StartUtcSeconds,
                              const std::vector<DiaryEntry>& Entries, const LevelScale& Scale = {});

// The Pearson correlation of X and Y (the same length); nothing when there are fewer
// than two pairs or either does not vary.
std::optional<double> PearsonR(const std::vector<double>& X, const std::vector<double>& Y);

// Whether a correlation R over Count pairs lies beyond chance: a two-sided test at the 5 %
// level (Student's t with Count - 2 degrees of freedom). With few minutes even a high r
// may be chance: over 4 minutes it takes r of 0.95.
bool BeyondChance(double R, std::size_t Count);
// The minutes of Agreement with a diary state: the pairs its correlations are taken over.
std::size_t MinutesWithDiary(const DiaryAgreement& Agreement);
