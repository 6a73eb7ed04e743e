// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Places and nights compared: the hum's band level and prominence per place, with the
// difference to the loudest place (loudest in the bedroom and lower in the garden points
// inside, the reverse outside), and one row per night of the hum's level while present,
// its hours and its frequency.

#include <optional>
#include <string>
#include <vector>

#include "analysis/FrequencyTrack.h"
#include "analysis/HumPresence.h"
#include "analysis/LevelScale.h"

// One recording marked with its place ("bedroom", "garden", "street").
struct PlaceRecording {
  std::string Place;
  double ProminenceDb = 0;  // the hum's median prominence in it
  // The mean squares (full scale 1) of the hum's third-octave band, per second.
  std::vector<float> SecondMeanSquares;
  std::optional<double> StartUtcSeconds;  // when it started, when known
};

struct PlaceRow {
  std::string Place;
  double LevelDb = 0;  // the band's Leq over the recording
  double ProminenceDb = 0;
  double BelowLoudestDb = 0;  // 0 for the loudest
};

// Two recordings made at the same time: their difference over the same seconds.
struct PlaceOverlap {
  std::string Louder, Quieter;
  double Seconds = 0;
  double DifferenceDb = 0;  // 0 or more
};

struct PlaceComparison {
  std::vector<PlaceRow> Rows;          // loudest first
  std::vector<PlaceOverlap> Overlaps;  // of the pairs that overlap by at least a second
  // "Loudest in the bedroom, 9 dB below in the garden"
  std::string Sentence;
};

// Places without a second of band level are left out; none given: no rows.
PlaceComparison ComparePlaces(const std::vector<PlaceRecording>& Places, const LevelScale& Scale);

struct NightRow {
  std::string Night;                   // its label, e.g. the date
  std::optional<double> LeqPresentDb;  // the band's Leq over the seconds the hum was present
  double PresentHours = 0;
  std::optional<double> MedianHz, LowestHz, HighestHz;  // of the hum's track while present
};

// A night's row from the hum's track in it, its presence and the per-second mean squares
// of the hum's band (second 0 at the start of the track's first step).
NightRow SummariseNight(const std::string& Night, const FrequencyTrack& Track,
                        const HumPresence& Presence, const std::vector<float>& SecondMeanSquares,
                        const LevelScale& Scale);

// The header line "night,leq_present_db,present_hours,median_hz,lowest_hz,highest_hz" and a
// line per night; figures the night does not give stay empty; a label holding a comma or
// a quote is quoted.
std::string NightsCsv(const std::vector<NightRow>& Nights);
