#pragma once
// The figures of a band over a recording: its Leq over the whole recording, and the
// maximum and the level exceeded 90 % of the time of its 1-second Leq values.

#include <cstddef>
#include <vector>

#include "analysis/BandLevelMeter.h"
#include "analysis/LevelScale.h"

struct BandFigures {
  double LeqDb = 0;
  // Of the 1 s Leq values; NaN when the recording holds no complete second.
  double LmaxDb = 0;
  // The 1 s Leq that 90 % of the seconds reach or exceed: of the N values sorted upwards,
  // the one at position floor(N / 10) (counting from 0).
  double L90Db = 0;
};

// Per band of HumBands(); bands the meter could not measure are left out (Measured false).
struct BandTable {
  std::vector<bool> Measured;
  std::vector<BandFigures> Bands;
};

BandTable SummariseBands(const BandLevelMeter& Meter, const LevelScale& Scale);
