// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One entry of the hum diary: when the person noted it, how loud they heard the hum then
// (0 = not heard), where, and an optional note. Times are kept as UTC seconds with the
// local offset of the moment they were noted, and written as ISO 8601 with that offset
// ("2026-12-16T23:05:00+01:00") in the C locale whatever the user's.

#include <cstdint>
#include <optional>
#include <string>

// The loudness scale: 0 not heard, 1 faint ... 5 very loud.
constexpr int NotHeard = 0;
constexpr int LoudestHeard = 5;

struct DiaryEntry {
  std::int64_t UtcSeconds = 0;  // since 1970-01-01 00:00 UTC
  int UtcOffsetMinutes = 0;     // local time minus UTC when noted, e.g. 60 for +01:00
  int Loudness = NotHeard;      // 0 = not heard, 1 faint ... 5 very loud
  std::string Place;            // UTF-8, e.g. "bedroom"
  std::string Note;             // UTF-8, may be empty

  bool Heard() const { return Loudness > NotHeard; }
  bool operator==(const DiaryEntry&) const = default;
};

// "Not heard", "1 faint", "2 weak", "3 clear", "4 loud", "5 very loud"; Loudness in 0 to 5.
std::string LoudnessName(int Loudness);

// A moment in UTC seconds with the local offset to show it in.
struct DiaryTime {
  std::int64_t UtcSeconds = 0;
  int UtcOffsetMinutes = 0;
};

// "2026-12-16T23:05:00+01:00" (or "...Z" for offset 0 is read, "+00:00" written).
std::string FormatDiaryTime(std::int64_t UtcSeconds, int UtcOffsetMinutes);
// Reads "YYYY-MM-DDTHH:MM[:SS]" with an offset "+HH:MM", "-HH:MM", "+HHMM" or "Z"
// (a blank may stand for the 'T'). Without an offset the time is taken as this machine's
// local time of that day (daylight saving included). Nothing for anything else.
std::optional<DiaryTime> ParseDiaryTime(const std::string& Text);

// The local clock time Year-Month-Day Hour:Minute:Second of this machine in UTC seconds,
// with its offset (daylight saving as the system's time zone says for that day).
DiaryTime LocalTimeToUtc(int Year, int Month, int Day, int Hour, int Minute, int Second);
// Now, with this machine's current offset.
DiaryTime DiaryTimeNow();
