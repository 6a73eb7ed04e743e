#pragma once
// Reads protocol files: the header lines, the time and frequency lines and the octave
// check lines. Besides what the program writes (CR LF) it takes files edited by hand: LF
// line ends, blank lines, a comma decimal, blanks instead of the tab, a trailing "Hz",
// comment lines starting with "#". Lines it does not understand are skipped and counted.

#include <optional>
#include <string>
#include <vector>

#include "protocol/OctaveCheckLine.h"

struct ProtocolMatch {
  std::string Time;       // as written, e.g. "14:03:27"
  double ElapsedSeconds;  // since the file's first match (a day is added after midnight)
  double Frequency;       // Hz, above 0
};

struct ProtocolContent {
  std::string Date;  // from the header line, "" without one
  bool HasHeader = false;
  std::vector<ProtocolMatch> Matches;
  std::vector<OctaveCheck> OctaveChecks;
  std::vector<int> SkippedLines;  // numbers (from 1) of the lines not understood

  std::vector<double> Frequencies() const;
  // True unless lines were there and none of them was recognised.
  bool LooksLikeProtocol() const;
};

ProtocolContent ParseProtocolText(const std::string& Text);

// The seconds since midnight of a clock time such as "14:03:27", "2:03:27 PM" or
// "14.03"; nothing when the text holds no such time.
std::optional<double> ParseClockTime(const std::string& Text);

// Reads FileName. On failure nothing, with Error set to a sentence naming the reason
// ("No such file or directory", "Is a folder", "Not a Veltrone protocol").
std::optional<ProtocolContent> ReadProtocolFile(const std::string& FileName, std::string& Error);
