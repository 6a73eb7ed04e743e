// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The published procedures for assessing low-frequency noise indoors, as data with their
// sources: which third-octave bands each compares, with which limits (dB SPL, band Leq)
// by day and by night, which frequency-weighted totals it asks (LpA,LF, LpG) against
// which limits, how it treats a fluctuating sound and how long a period it asks for.
// Only values confirmed from a published source are held; a procedure whose values could
// not be confirmed is not offered.

#include <optional>
#include <string>
#include <vector>

#include "analysis/Criteria.h"

// A level of the whole procedure, summed over bands after a frequency weighting.
struct WeightedLimit {
  std::string Name;                // "LpA,LF"
  char Weighting = 'A';            // 'A' (IEC 61672-1) or 'G' (ISO 7196)
  double FromHz = 10, ToHz = 160;  // nominal frequencies of the first and last band summed
  double DayDb = 0, NightDb = 0;   // the limits, dB re 20 uPa
};

struct Procedure {
  std::string Id;      // for the command line: "uk", "sweden", ...
  std::string Name;    // for people: "the UK procedure"
  std::string Source;  // publication, year, table
  Criterion Night;     // band limits at night; no points: the procedure has none per band
  Criterion Day;       // band limits by day
  int NightStartHour = 23, NightEndHour = 7;  // the night runs from the first to the second
  // A sound that fluctuates (FluctuationRule.h) gets its band limits lowered by this many
  // dB; 0 where the procedure has no such rule.
  double FluctuationAdjustmentDb = 0;
  std::string FluctuationSource;
  // The shortest period the procedure asks for, in seconds; none where it asks nothing.
  std::optional<double> MinimumPeriodSeconds;
  std::vector<WeightedLimit> Totals;

  // The limit of a band at a nominal frequency by day or by night; none where none applies.
  std::optional<double> BandLimit(double NominalHz, bool AtNight) const;
  // Whether a wall-clock second of the day (0 to 86399) falls in the procedure's night.
  bool IsNight(int SecondOfDay) const;
};

// Every procedure, the UK's first (the default).
const std::vector<Procedure>& AllProcedures();
// The procedure of an Id; none for an unknown one.
const Procedure* ProcedureById(const std::string& Id);
// The ids of AllProcedures(), in their order.
std::vector<std::string> ProcedureIds();

// Frequency weightings in dB at a frequency in Hz (above 0):
// A after IEC 61672-1:2013, formula (E.6) with its constants, 0 dB at 1 kHz;
// G after ISO 7196:1995, from its four zeros at 0 Hz and poles (in Hz, s / 2 pi) at
// -0.707 +- 0.707 j and 19.95 Hz at 15, 45 and 75 degrees, 0 dB at 10 Hz.
double AWeightingDb(double Hz);
double GWeightingDb(double Hz);
