#pragma once
// When a recording started, as a wall-clock date and time of day: from the file's
// Broadcast Wave "bext" chunk (origination date and time), from the name that Veltrone
// gives its own recordings, or typed in by the user.

#include <optional>
#include <string>

struct ClockTime {
  int Year = 0, Month = 0, Day = 0;  // the calendar date
  int Hour = 0, Minute = 0, Second = 0;

  // "2026-12-16 23:00:00"
  std::string Text() const;
  // Seconds since the midnight that starts the day.
  int SecondOfDay() const { return Hour * 3600 + Minute * 60 + Second; }
  bool operator==(const ClockTime&) const = default;
};

// The local time of this computer now.
ClockTime LocalClockNow();

// "Recording_2026-12-16_23-00-00.flac" (or with another Extension, ".wav"): the name of a
// recording started at Start, in the C locale whatever the user's; the reader finds the
// start in it (StartFromFileName).
std::string RecordingFileName(const ClockTime& Start, const std::string& Extension = ".flac");

// The start in a name made by RecordingFileName (the folder part may be there or not;
// anything after the time, such as a note the user added, is allowed).
std::optional<ClockTime> StartFromFileName(const std::string& Path);

// The origination date and time of the file's bext chunk, when it has a valid one.
std::optional<ClockTime> StartFromBroadcastInfo(const std::string& Path);

// A typed "2026-12-16 23:00:00" or "2026-12-16 23:00" (or with a 'T' between).
std::optional<ClockTime> ParseRecordingStart(const std::string& Text);

// The bext chunk first, then the file name.
std::optional<ClockTime> RecordingStart(const std::string& Path);
