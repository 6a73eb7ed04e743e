// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the hum is there: each step of its track counts as present when its peak stands
// at least a set prominence above the local floor; the present steps make periods, and
// the nights' first starts and last stops make a timetable (a timer or a shift keeps one).

#include <optional>
#include <string>
#include <vector>

#include "analysis/FrequencyTrack.h"

struct PresencePeriod {
  double StartSeconds = 0;  // from the start of the recording
  double StopSeconds = 0;
};

struct HumPresence {
  std::vector<PresencePeriod> Periods;  // in time order
  double PresentSeconds = 0;            // the present steps' length together
  std::vector<bool> Present;            // per step of the track
};

// The steps where the track's peak stands at least MinProminenceDb above its floor, in
// runs of two steps or more (a single such step among absent ones is taken for noise); a
// single step missing between present ones is bridged (a period goes on through it, the
// present seconds do not count it).
HumPresence PresenceOf(const FrequencyTrack& Track, double MinProminenceDb);

// One night's hum: when it first started and last stopped, in minutes after local
// midnight (0 to 1440); none on a night without it.
struct NightTimes {
  std::optional<double> StartMinute;
  std::optional<double> StopMinute;
};

// The minute of the local day (0 to 1440) of Seconds into a recording that started at
// StartMinute of its day.
double MinuteOfDay(double StartMinute, double Seconds);

// Nights whose start (or stop) lies this close to the median one keep the timetable.
constexpr double TimetableMinutes = 15;

// "starts at 22:58 ± 1 min on 5 of 6 nights, stops at 06:02 ± 2 min on 6 of 6 nights":
// the median start and stop (over midnight as a clock does), how far the nights that
// keep them lie from them at most, and on how many nights. "no set time" where fewer
// than half the nights keep one.
std::string Timetable(const std::vector<NightTimes>& Nights);
