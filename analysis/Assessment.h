// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The assessment of a recording by a published procedure (Procedures.h): the seconds
// counted (AssessmentPeriods.h), the band that holds the hum, and per third-octave band
// the Leq over those seconds, the Fast level's spread and rate of change, whether the
// sound fluctuates (FluctuationRule.h) and holds a tone (Tonality.h), the limit that
// applies after every adjustment and the excess over it; the procedure's weighted totals;
// and the verdict in plain words. One computation for the window, veltrone-analyse and
// the report.
//
// Rules:
// - Time of day: the procedure's night (Procedure::IsNight) of the counted seconds' wall
//   clock; counted seconds in both make the assessment "mixed", compared with the night's
//   (the stricter) limits.
// - Length: counted seconds fewer than the procedure's MinimumPeriodSeconds (5 minutes
//   where it asks nothing) give the verdict with a caution; a recording shorter than
//   MinimumRecordingSeconds gets none.
// - Levels are compared with limits only once the recording is calibrated (dB SPL).
// - The hum's band: the band of the peak the user chose, else of the median of the blind
//   matches, else of the strongest peak.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AssessmentPeriods.h"
#include "analysis/BandLevelMeter.h"
#include "analysis/DiaryAgreement.h"
#include "analysis/FastLevelRecord.h"
#include "analysis/LevelScale.h"
#include "analysis/Procedures.h"

inline constexpr double DefaultMinimumPeriodSeconds = 5 * 60;
inline constexpr double MinimumRecordingSeconds = 60;

enum class TimeOfDay { Night, Day, Mixed };
// "night", "day", "mixed".
std::string TimeOfDayName(TimeOfDay When);

// Where the hum's frequency comes from, best first.
struct HumFrequency {
  std::optional<double> ChosenPeakHz;     // the peak the user picked in the spectrum
  std::optional<double> MatchesMedianHz;  // the median of the blind matches
  std::optional<double> StrongestPeakHz;  // the strongest peak of the recording
};

struct AssessmentInput {
  double StartUtc = 0;       // when the recording's first sample was taken
  int UtcOffsetMinutes = 0;  // the wall clock the times are shown and judged in
  std::vector<Period> Periods;
  const Procedure* Rules = nullptr;  // none: AllProcedures().front()
  HumFrequency Hum;
  LevelScale Scale;
  bool Control = false;  // a recording the user marks as a control (a day, a room without the hum)
  const DiaryAgreement* Diary = nullptr;  // how the bands follow the diary, when there is one
};

struct BandAssessment {
  bool Measured = false;
  double LeqDb = 0;                // over the counted seconds, in the scale's unit
  std::optional<FastSpread> Fast;  // of the Fast level over the counted seconds
  bool Fluctuating = false;
  std::optional<bool> Tonal;          // Annex K; none where not screened
  std::optional<double> CriterionDb;  // the limit that applies after every adjustment
  std::optional<double> ExcessDb;     // LeqDb - CriterionDb
};

// A weighted total of the procedure (LpA,LF, LpG) over the counted seconds.
struct TotalAssessment {
  std::string Name;
  double LevelDb = 0;
  double LimitDb = 0;
  double ExcessDb = 0;
  std::string Note;  // what the figure leaves out ("" when nothing)
};

struct Assessment {
  const Procedure* Rules = nullptr;
  ChosenSeconds Chosen;
  TimeOfDay When = TimeOfDay::Night;
  std::vector<BandAssessment> Bands;  // per band of HumBands()
  std::vector<TotalAssessment> Totals;
  std::optional<size_t> HumBand;  // in HumBands()
  double HumHz = 0;
  std::string
      HumSource;  // "the peak you chose", "the median of the blind matches", "the strongest peak"
  std::string NoVerdict;  // why there is no verdict; "" when there is one
  std::string Caution;    // "" when none
  bool Control = false;
  std::string Verdict;  // the plain-words sentences
};

// Meter: the recording's finished band levels.
Assessment Assess(const BandLevelMeter& Meter, const AssessmentInput& Input);

// The band that follows the diary best: among the bands that hold a peak of the recording
// (PeaksHz) and whose r lies above 0 and beyond chance (BeyondChance), the one whose Leq
// rises most from the minutes not heard to the minutes heard. Every band that a tone's
// skirt reaches follows the diary about as closely as the tone's own band, so r alone
// cannot tell them apart; the tone's own band is the one it raises most. None when no band
// qualifies.
std::optional<size_t> BestDiaryBandAmongPeaks(const DiaryAgreement& Agreement,
                                              const std::vector<double>& PeaksHz);
