// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RecordingClock.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <ctime>

namespace {

// What a Broadcast Wave description says before the offset.
constexpr std::string_view OffsetLabel = "UTC offset ";

bool Valid(const ClockTime& T) {
  return T.Year >= 1900 && T.Month >= 1 && T.Month <= 12 && T.Day >= 1 && T.Day <= 31 &&
         T.Hour >= 0 && T.Hour <= 23 && T.Minute >= 0 && T.Minute <= 59 && T.Second >= 0 &&
         T.Second <= 60;
}

// Reads "YYYY<sep>MM<sep>DD" and "hh<sep>mm<sep>ss" with any one-character separators.
std::optional<ClockTime> Scan(const char* Date, const char* Time, bool SecondsNeeded) {
  ClockTime T;
  char S1, S2, S3, S4;
  int End = 0;
  if (std::sscanf(Date, "%4d%c%2d%c%2d%n", &T.Year, &S1, &T.Month, &S2, &T.Day, &End) != 5 ||
      Date[End] != '\0')
    return std::nullopt;
  End = 0;
  const int Read = std::sscanf(Time, "%2d%c%2d%n%c%2d%n", &T.Hour, &S3, &T.Minute, &End, &S4, &T.Second, &End);
  if (Read < 3 || (Read < 5 && SecondsNeeded) || Time[End] != '\0') return std::nullopt;
  if (Read < 5) T.Second = 0;
  if (!Valid(T)) return std::nullopt;
  return T;
}

// The wall clock and offset of a moment: the fields of its ISO 8601 text.
ClockTime ClockOf(const DiaryTime& Moment) {
  const std::string Iso = FormatDiaryTime(Moment.UtcSeconds, Moment.UtcOffsetMinutes);
  std::optional<ClockTime> T = Scan(Iso.substr(0, 10).c_str(), Iso.substr(11, 8).c_str(), true);
  T->UtcOffsetMinutes = Moment.UtcOffsetMinutes;
  return *T;
}

}  // namespace

std::string ClockTime::IsoText() const {
  char Buffer[40];
  std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02dT%02d:%02d:%02d", Year, Month, Day, Hour, Minute, Second);
  std::string Text = Buffer;
  if (UtcOffsetMinutes) {
    const std::string Moment = FormatDiaryTime(0, *UtcOffsetMinutes);  // "1970-01-01T..+06:00"
    Text += Moment.substr(19);
  }
  return Text;
}

ClockTime ClockNow() { return ClockOf(DiaryTimeNow()); }

std::string BroadcastOffsetText(const ClockTime& Start) {
  return std::string(OffsetLabel) + WithOffset(Start).IsoText().substr(19);
}

ClockTime WithOffset(const ClockTime& Start) {
  if (Start.UtcOffsetMinutes) return Start;
  ClockTime Told = Start;
  Told.UtcOffsetMinutes =
      LocalTimeToUtc(Start.Year, Start.Month, Start.Day, Start.Hour, Start.Minute, Start.Second).UtcOffsetMinutes;
  return Told;
}

DiaryTime MomentOf(const ClockTime& Start) {
  if (!Start.UtcOffsetMinutes)
    return LocalTimeToUtc(Start.Year, Start.Month, Start.Day, Start.Hour, Start.Minute, Start.Second);
  return *ParseDiaryTime(Start.IsoText());
}

std::string ClockTime::TextWithOffset() const { return Text() + IsoText().substr(19); }

std::string StartText(const ClockTime& Start) {
  return Start.TextWithOffset() + (Start.UtcOffsetMinutes ? "" : " (local time, offset assumed)");
}

std::string ClockTime::Text() const {
  char Buffer[40];
  std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02d %02d:%02d:%02d", Year, Month, Day, Hour,
                Minute, Second);
  return Buffer;
}

std::string RecordingFileName(const ClockTime& Start, const std::string& Extension) {
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "Recording_%04d-%02d-%02d_%02d-%02d-%02d", Start.Year, Start.Month,
                Start.Day, Start.Hour, Start.Minute, Start.Second);
  return Buffer + Extension;
}

std::optional<ClockTime> StartFromFileName(const std::string& Path) {
  const size_t Slash = Path.find_last_of('/');
  const std::string Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
  ClockTime T;
  int End = 0;
  if (std::sscanf(Name.c_str(), "Recording_%4d-%2d-%2d_%2d-%2d-%2d%n", &T.Year, &T.Month, &T.Day,
                  &T.Hour, &T.Minute, &T.Second, &End) != 6 ||
      End != 29 || !Valid(T))
    return std::nullopt;
  return T;
}

std::optional<ClockTime> StartFromBroadcastInfo(const std::string& Path) {
  SF_INFO Info{};
  SNDFILE* File = sf_open(Path.c_str(), SFM_READ, &Info);
  if (File == nullptr) return std::nullopt;
  SF_BROADCAST_INFO Broadcast{};
  const bool Has = sf_command(File, SFC_GET_BROADCAST_INFO, &Broadcast, sizeof Broadcast) == SF_TRUE;
  sf_close(File);
  if (!Has) return std::nullopt;
  char Date[11] = {}, Time[9] = {};
  std::memcpy(Date, Broadcast.origination_date, 10);
  std::memcpy(Time, Broadcast.origination_time, 8);
  std::optional<ClockTime> Start = Scan(Date, Time, true);
  const std::string Description(Broadcast.description, strnlen(Broadcast.description, sizeof Broadcast.description));
  const size_t Told = Description.find(OffsetLabel);
  if (!Start || Told == std::string::npos) return Start;
  const size_t From = Told + OffsetLabel.size();
  const std::string Offset = Description.substr(From, Description.find_first_of(" ;,", From) - From);
  if (const std::optional<ClockTime> WithIt = ParseRecordingStart(Start->IsoText() + Offset)) return WithIt;
  return Start;
}

std::optional<ClockTime> StartFromDateTag(const std::string& Path) {
  SF_INFO Info{};
  SNDFILE* File = sf_open(Path.c_str(), SFM_READ, &Info);
  if (File == nullptr) return std::nullopt;
  const char* Date = sf_get_string(File, SF_STR_DATE);
  const std::string Text = Date ? Date : "";
  sf_close(File);
  return ParseRecordingStart(Text);
}

std::optional<ClockTime> ParseRecordingStart(const std::string& Text) {
  const size_t Gap = Text.find_first_of(" T");
  if (Gap == std::string::npos) return std::nullopt;
  const std::string Date = Text.substr(0, Gap);
  const size_t TimeStart = Text.find_first_not_of(' ', Gap + 1);
  if (TimeStart == std::string::npos) return std::nullopt;
  if (std::optional<ClockTime> Local = Scan(Date.c_str(), Text.c_str() + TimeStart, false)) return Local;
  // With an offset: only ParseDiaryTime's forms, whose offset it then tells.
  const bool Offset = Text.find_first_of("+-Z", TimeStart) != std::string::npos;
  if (const std::optional<DiaryTime> Moment = ParseDiaryTime(Text); Moment && Offset) return ClockOf(*Moment);
  return std::nullopt;
}

std::optional<ClockTime> RecordingStart(const std::string& Path) {
  if (const std::optional<ClockTime> FromTag = StartFromDateTag(Path)) return FromTag;
  if (const std::optional<ClockTime> FromChunk = StartFromBroadcastInfo(Path)) return FromChunk;
  return StartFromFileName(Path);
}
