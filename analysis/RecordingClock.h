// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When a recording started, as a wall-clock date and time of day with its UTC offset when
// known: from the file's date tag (the FLAC Vorbis comment DATE that Veltrone writes,
// "2027-01-04T23:37:08+06:00"), its Broadcast Wave "bext" chunk (origination date and
// time), the name that Veltrone gives its own recordings, or typed in by the user. A time
// without an offset is local time, taken with the offset of that moment in the local zone.

#include <optional>
#include <string>

#include "diary/DiaryEntry.h"

struct ClockTime {
  int Year = 0, Month = 0, Day = 0;  // the calendar date
  int Hour = 0, Minute = 0, Second = 0;
  std::optional<int> UtcOffsetMinutes;  // local time minus UTC (360 for +06:00); none: not told

  // "2026-12-16 23:00:00": the wall clock alone.
  std::string Text() const;
  // "2026-12-16T23:00:00+06:00"; "2026-12-16T23:00:00" without an offset.
  std::string IsoText() const;
  // "2026-12-16 23:00:00+06:00"; "2026-12-16 23:00:00" without an offset.
  std::string TextWithOffset() const;
  // Seconds since the midnight that starts the day.
  int SecondOfDay() const { return Hour * 3600 + Minute * 60 + Second; }
  bool operator==(const ClockTime&) const = default;
};

// Now on this machine's clock, with its current offset.
ClockTime ClockNow();

// Start with an offset: its own, or the local zone's at that moment when it tells none.
ClockTime WithOffset(const ClockTime& Start);
// The moment Start stands for (WithOffset's), in UTC seconds with its offset.
DiaryTime MomentOf(const ClockTime& Start);
// "UTC offset +06:00": Start's offset (WithOffset's) as a Broadcast Wave description tells it.
std::string BroadcastOffsetText(const ClockTime& Start);
// "2026-12-16 23:00:00+06:00", or "2026-12-16 23:00:00 (local time, offset assumed)".
std::string StartText(const ClockTime& Start);

// "Recording_2026-12-16_23-00-00.flac" (or with another Extension, ".wav"): the name of a
// recording started at Start, in the C locale whatever the user's; the reader finds the
// start in it (StartFromFileName).
std::string RecordingFileName(const ClockTime& Start, const std::string& Extension = ".flac");

// The start in a name made by RecordingFileName (the folder part may be there or not;
// anything after the time, such as a note the user added, is allowed).
std::optional<ClockTime> StartFromFileName(const std::string& Path);

// The origination date and time of the file's bext chunk, when it has a valid one, with
// the offset its description gives ("UTC offset +06:00", as WriteMonoWav writes it).
std::optional<ClockTime> StartFromBroadcastInfo(const std::string& Path);

// The date tag of the file (libsndfile's date string: a FLAC or Ogg file's Vorbis comment
// DATE), when it holds a time that ParseRecordingStart reads.
std::optional<ClockTime> StartFromDateTag(const std::string& Path);

// A typed "2026-12-16 23:00:00" or "2026-12-16 23:00" (or with a 'T' between), without an
// offset; or, with an offset, whatever ParseDiaryTime reads ("2026-12-16T23:00:00+01:00",
// "...Z", "...+0100"): the wall clock of that offset, with it.
std::optional<ClockTime> ParseRecordingStart(const std::string& Text);

// The date tag first, then the bext chunk, then the file name.
std::optional<ClockTime> RecordingStart(const std::string& Path);
