// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Fast level of every band, ten samples a second, kept for the whole recording so that
// its statistics can be taken over any set of seconds afterwards (the periods a person
// chooses). Each sample is kept as its difference from that second's 1 s Leq in steps of
// 0.25 dB within +-31.75 dB (one byte; a sample further off is held at the limit), so that
// a sample is within 0.125 dB of the Fast level: 10 bytes per band and second, 504 kB per
// hour for the 14 bands.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/TimeWeighting.h"

// What the Fast level did over a set of seconds, in dB.
struct FastSpread {
  double L10Db = 0, L90Db = 0;  // exceeded 10 and 90 % of the time (levels of LevelScale's unit)
  // The rate of change of the Fast level exceeded 10 % of the time, in dB per second: of
  // the changes between consecutive samples (a tenth of a second apart) inside the set.
  double RateDbPerSecond = 0;
  double SpreadDb() const { return L10Db - L90Db; }
};

class FastLevelRecord {
 public:
  explicit FastLevelRecord(size_t BandCount) : Bands(BandCount) {}
  // The Fast samples of one band in the next second (bands of a second in order, every
  // band of every second), MeanSquare its 1 s Leq (full scale 1).
  void Add(double MeanSquare, const WeightedSecond& Weighted);
  size_t Seconds() const { return Samples.size() / (Bands * FastSamplesPerSecond); }
  // Over the seconds marked in Chosen (one flag per second from the start; seconds past
  // the record are ignored), with the 1 s Leq of each second in dB (SecondLevelDb[second]):
  // none when no sample is chosen.
  std::optional<FastSpread> Spread(size_t Band, const std::vector<bool>& Chosen,
                                   const std::vector<double>& SecondLevelDb) const;

 private:
  size_t Bands;
  std::vector<int8_t> Samples;  // [(Second * Bands + Band) * 10 + Sample]
};
