// SPDX-License-Identifier: GPL-3.0-or-later
#include "diary/DiaryEntry.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil).
std::int64_t DaysFromCivil(std::int64_t Year, int Month, int Day) {
  Year -= Month <= 2;
  const std::int64_t Era = (Year >= 0 ? Year : Year - 399) / 400;
  const std::int64_t YearOfEra = Year - Era * 400;
  const std::int64_t DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
  const std::int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  return Era * 146097 + DayOfEra - 719468;
}

bool IsLeapYear(int Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

int DaysInMonth(int Year, int Month) {
  static constexpr std::array<int, 12> Days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Month == 2 && IsLeapYear(Year) ? 29 : Days[static_cast<size_t>(Month - 1)];
}

// Reads Count digits at Pos into Value.
bool Digits(const std::string& Text, size_t& Pos, int Count, int& Value) {
  Value = 0;
  for (int I = 0; I < Count; ++I, ++Pos) {
    if (Pos >= Text.size() || Text[Pos] < '0' || Text[Pos] > '9') return false;
    Value = Value * 10 + (Text[Pos] - '0');
  }
  return true;
}

bool Expect(const std::string& Text, size_t& Pos, char C) {
  if (Pos >= Text.size() || Text[Pos] != C) return false;
  ++Pos;
  return true;
}

// "+01:00", "-0530", "Z" at Pos up to the end; the offset in minutes.
std::optional<int> ParseOffset(const std::string& Text, size_t Pos) {
  if (Pos + 1 == Text.size() && Text[Pos] == 'Z') return 0;
  if (Pos >= Text.size() || (Text[Pos] != '+' && Text[Pos] != '-')) return std::nullopt;
  const int Sign = Text[Pos++] == '-' ? -1 : 1;
  int Hours = 0, Minutes = 0;
  if (!Digits(Text, Pos, 2, Hours)) return std::nullopt;
  if (Pos < Text.size() && Text[Pos] == ':') ++Pos;
  if (!Digits(Text, Pos, 2, Minutes) || Pos != Text.size()) return std::nullopt;
  if (Hours > 14 || Minutes > 59) return std::nullopt;
  return Sign * (Hours * 60 + Minutes);
}

int OffsetMinutesOf(const std::tm& Local) { return static_cast<int>(Local.tm_gmtoff / 60); }

}  // namespace

std::string LoudnessName(int Loudness) {
  static constexpr std::array<const char*, 6> Names = {"Not heard", "1 faint", "2 weak",
                                                       "3 clear",   "4 loud",  "5 very loud"};
  return Loudness >= 0 && Loudness <= LoudestHeard ? Names[static_cast<size_t>(Loudness)] : "";
}

std::string FormatDiaryTime(std::int64_t UtcSeconds, int UtcOffsetMinutes) {
  const std::int64_t Local = UtcSeconds + std::int64_t{UtcOffsetMinutes} * 60;
  std::int64_t Days = Local / SecondsPerDay;
  std::int64_t Second = Local % SecondsPerDay;
  if (Second < 0) {
    Second += SecondsPerDay;
    --Days;
  }
  // civil_from_days (H. Hinnant)
  const std::int64_t Z = Days + 719468;
  const std::int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const std::int64_t DayOfEra = Z - Era * 146097;
  const std::int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const std::int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const std::int64_t MonthIndex = (5 * DayOfYear + 2) / 153;
  const int Day = static_cast<int>(DayOfYear - (153 * MonthIndex + 2) / 5 + 1);
  const int Month = static_cast<int>(MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9);
  const long long Year = YearOfEra + Era * 400 + (Month <= 2);
  const int Offset = UtcOffsetMinutes < 0 ? -UtcOffsetMinutes : UtcOffsetMinutes;
  char Text[64];
  std::snprintf(Text, sizeof Text, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", Year, Month, Day,
                static_cast<int>(Second / 3600), static_cast<int>(Second / 60 % 60),
                static_cast<int>(Second % 60), UtcOffsetMinutes < 0 ? '-' : '+', Offset / 60,
                Offset % 60);
  return Text;
}

std::optional<DiaryTime> ParseDiaryTime(const std::string& Text) {
  size_t Pos = 0;
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  if (!Digits(Text, Pos, 4, Year) || !Expect(Text, Pos, '-') || !Digits(Text, Pos, 2, Month) ||
      !Expect(Text, Pos, '-') || !Digits(Text, Pos, 2, Day))
    return std::nullopt;
  if (!Expect(Text, Pos, 'T') && !Expect(Text, Pos, ' ')) return std::nullopt;
  if (!Digits(Text, Pos, 2, Hour) || !Expect(Text, Pos, ':') || !Digits(Text, Pos, 2, Minute))
    return std::nullopt;
  if (Pos < Text.size() && Text[Pos] == ':' && !(++Pos, Digits(Text, Pos, 2, Second)))
    return std::nullopt;
  if (Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month) || Hour > 23 ||
      Minute > 59 || Second > 59)
    return std::nullopt;
  if (Pos == Text.size()) return LocalTimeToUtc(Year, Month, Day, Hour, Minute, Second);
  const std::optional<int> Offset = ParseOffset(Text, Pos);
  if (!Offset) return std::nullopt;
  const std::int64_t Local =
      DaysFromCivil(Year, Month, Day) * SecondsPerDay + Hour * 3600 + Minute * 60 + Second;
  return DiaryTime{Local - std::int64_t{*Offset} * 60, *Offset};
}

DiaryTime LocalTimeToUtc(int Year, int Month, int Day, int Hour, int Minute, int Second) {
  std::tm Local{};
  Local.tm_year = Year - 1900;
  Local.tm_mon = Month - 1;
  Local.tm_mday = Day;
  Local.tm_hour = Hour;
  Local.tm_min = Minute;
  Local.tm_sec = Second;
  Local.tm_isdst = -1;  // as the time zone says for that day
  std::mktime(&Local);
  // The offset in whole minutes (old local mean times have seconds), and the moment that
  // the clock time with that offset names, so that the time reads back as written.
  const int Offset = OffsetMinutesOf(Local);
  const std::int64_t Clock =
      DaysFromCivil(Year, Month, Day) * SecondsPerDay + Hour * 3600 + Minute * 60 + Second;
  return {Clock - std::int64_t{Offset} * 60, Offset};
}

DiaryTime DiaryTimeNow() {
  const std::time_t Now = std::time(nullptr);
  std::tm Local{};
  localtime_r(&Now, &Local);
  return {static_cast<std::int64_t>(Now), OffsetMinutesOf(Local)};
}
