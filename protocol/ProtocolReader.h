// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads protocol files: the header lines, the time and frequency lines and the octave
// check lines. Besides what the program writes (CR LF) it takes files edited by hand: LF
// or CR line ends, blank lines, a comma decimal, blanks instead of the tab, a trailing
// "Hz", comment lines starting with "#". Lines it does not understand are skipped and
// counted: among them a frequency the main frequency cannot take (below MinMatchFrequency,
// at or above MaxMatchFrequency, not a number), a line
// longer than MaxProtocolLineBytes, and a last line without a line end (a line still being
// written is not taken for a match).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/ConditionsLine.h"
#include "protocol/OctaveCheckLine.h"
#include "settings/Options.h"

// The frequencies, in Hz, that a match may have: those of the main frequency, from
// MinMatchFrequency to below MaxMatchFrequency; others are not understood.
constexpr double MinMatchFrequency = MinFrequency;
constexpr double MaxMatchFrequency = MaxFrequency;
// The longest line that can be a match or an octave check, in bytes.
constexpr size_t MaxProtocolLineBytes = 4096;
// The largest protocol file read, in bytes: years of matches, far below what would strain
// the memory.
constexpr long long MaxProtocolFileBytes = 16LL << 20;
// Room for the matches of a file of FileBytes: as many as it can hold lines of the
// program's own ("14:03:27<TAB>38.50" and CR LF, 16 bytes); only shorter hand-edited lines
// need more.
constexpr size_t MatchesRoomFor(std::uintmax_t FileBytes) {
  constexpr std::uintmax_t ShortestWrittenLine = 16;
  return static_cast<size_t>(FileBytes / ShortestWrittenLine);
}
// How many of the numbers of the skipped lines are kept.
constexpr size_t ListedSkippedLines = 10;

// Two numbers, so that a million matches take 16 MB; the time of day as written follows
// from the elapsed time (ProtocolContent::ClockSecondsOf).
struct ProtocolMatch {
  double ElapsedSeconds;  // since the file's first match (a day is added after midnight)
  double Frequency;       // Hz, above 0
};

struct ProtocolContent {
  std::string Date;  // from the header line, "" without one
  bool HasHeader = false;
  std::vector<ProtocolMatch> Matches;
  double FirstClockSeconds = 0;  // the time of day of the first match
  std::vector<OctaveCheck> OctaveChecks;
  // The conditions lines in their order: how the display and the jump were set; none in
  // protocols written before they were kept, or by hand.
  std::vector<ProtocolConditions> Conditions;
  // The beat finder's lines as written (their fields: BeatFinderFields).
  std::vector<std::string> BeatFinderLines;
  int SkippedCount = 0;           // the lines not understood
  std::vector<int> SkippedLines;  // numbers (from 1) of the first ListedSkippedLines of them

  std::vector<double> Frequencies() const;
  // The time of day of Match as written, e.g. "14:03:27" is 50607.
  double ClockSecondsOf(const ProtocolMatch& Match) const;
  // True unless lines were there and none of them was recognised.
  bool LooksLikeProtocol() const;
};

ProtocolContent ParseProtocolText(const std::string& Text);

// "3 line(s) not understood and skipped: 4 9 12", the list ending in " ..." when it holds
// only the first of them; "" when every line was understood.
std::string SkippedLinesText(const ProtocolContent& Content);

// The seconds since midnight of a clock time such as "14:03:27", "2:03:27 PM" or
// "14.03"; nothing when the text holds no such time.
std::optional<double> ParseClockTime(std::string_view Text);
// "14:03:27" for 50607 seconds since midnight.
std::string ClockTimeText(double SecondsSinceMidnight);

// Reads FileName as a stream. On failure nothing, with Error set to a sentence naming the
// reason ("No such file or directory", "Is a folder", "Not a Veltrone protocol", "More
// than 16 MiB, too large for a protocol file").
std::optional<ProtocolContent> ReadProtocolFile(const std::string& FileName, std::string& Error);
