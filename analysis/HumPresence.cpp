// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/HumPresence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double MinutesPerDay = 1440;
// Times of the night are counted from noon, so that 23:50 and 00:10 lie 20 minutes apart.
constexpr double Noon = 720;

// "22:58"
std::string ClockText(double Minute) {
  const long Whole = std::lround(Minute) % static_cast<long>(MinutesPerDay);
  char Text[8];
  std::snprintf(Text, sizeof Text, "%02ld:%02ld", Whole / 60, Whole % 60);
  return Text;
}

// "starts at 22:58 ± 1 min on 5 of 6 nights"
std::string Keeping(const std::string& Verb, const std::vector<std::optional<double>>& Minutes,
                    size_t Nights) {
  std::vector<double> FromNoon;
  for (const std::optional<double>& Minute : Minutes)
    if (Minute) FromNoon.push_back(std::fmod(*Minute - Noon + MinutesPerDay, MinutesPerDay));
  if (FromNoon.empty()) return Verb + " on no night";
  const double Median = MedianOf(FromNoon);
  size_t Keep = 0;
  double Spread = 0;
  for (const double Each : FromNoon)
    if (std::abs(Each - Median) <= TimetableMinutes) {
      ++Keep;
      Spread = std::max(Spread, std::abs(Each - Median));
    }
  if (2 * Keep < Nights) return Verb + " at no set time";
  return Verb + " at " + ClockText(Median + Noon) + " ± " +
         std::to_string(std::lround(std::ceil(Spread))) + " min on " + std::to_string(Keep) +
         " of " + std::to_string(Nights) + " nights";
}

}  // namespace

HumPresence PresenceOf(const FrequencyTrack& Track, double MinProminenceDb) {
  HumPresence Result;
  std::vector<bool> Standing;
  for (const TrackPoint& Point : Track)
    Standing.push_back(Point.Peak && Point.Peak->ProminenceDb >= MinProminenceDb);
  for (size_t Step = 0; Step < Track.size(); ++Step) {
    const bool Present = Standing[Step] && ((Step > 0 && Standing[Step - 1]) ||
                                            (Step + 1 < Track.size() && Standing[Step + 1]));
    Result.Present.push_back(Present);
    if (!Present) continue;
    const TrackPoint& Point = Track[Step];
    Result.PresentSeconds += Point.Seconds;
    const bool Continues = !Result.Periods.empty() && ((Step >= 1 && Result.Present[Step - 1]) ||
                                                       (Step >= 2 && Result.Present[Step - 2]));
    if (Continues)
      Result.Periods.back().StopSeconds = Point.StartSeconds + Point.Seconds;
    else
      Result.Periods.push_back({Point.StartSeconds, Point.StartSeconds + Point.Seconds});
  }
  return Result;
}

double MinuteOfDay(double StartMinute, double Seconds) {
  return std::fmod(StartMinute + Seconds / 60, MinutesPerDay);
}

std::string Timetable(const std::vector<NightTimes>& Nights) {
  std::vector<std::optional<double>> Starts, Stops;
  for (const NightTimes& Night : Nights) {
    Starts.push_back(Night.StartMinute);
    Stops.push_back(Night.StopMinute);
  }
  return Keeping("starts", Starts, Nights.size()) + ", " + Keeping("stops", Stops, Nights.size());
}
