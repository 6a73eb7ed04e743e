#include "analysis/RecordingClock.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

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

}  // namespace

std::string ClockTime::Text() const {
  char Buffer[40];
  std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02d %02d:%02d:%02d", Year, Month, Day, Hour,
                Minute, Second);
  return Buffer;
}

ClockTime LocalClockNow() {
  const std::time_t Seconds = std::time(nullptr);
  std::tm Local{};
  localtime_r(&Seconds, &Local);
  return {Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min, Local.tm_sec};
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
  return Scan(Date, Time, true);
}

std::optional<ClockTime> ParseRecordingStart(const std::string& Text) {
  const size_t Gap = Text.find_first_of(" T");
  if (Gap == std::string::npos) return std::nullopt;
  const std::string Date = Text.substr(0, Gap);
  const size_t TimeStart = Text.find_first_not_of(' ', Gap + 1);
  if (TimeStart == std::string::npos) return std::nullopt;
  return Scan(Date.c_str(), Text.c_str() + TimeStart, false);
}

std::optional<ClockTime> RecordingStart(const std::string& Path) {
  if (const std::optional<ClockTime> FromChunk = StartFromBroadcastInfo(Path)) return FromChunk;
  return StartFromFileName(Path);
}
