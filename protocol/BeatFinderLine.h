// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line a beat finder leaves in the protocol. It starts with "#", so that readers of
// matches pass over it as a note, and holds the time, the centre the tone started from
// and where it came from, and the result: the tone at which the beats with the hum
// stopped, or that none were heard at any of the offsets tried:
//   # Beat finder<TAB>14:05:10<TAB>centre 38.62 Hz (spectrum peak)<TAB>beats stopped at 38.87 Hz<TAB>offset +0.25 Hz
//   # Beat finder<TAB>14:05:10<TAB>centre 38.60 Hz (saved match)<TAB>no beats at any offset<TAB>offsets tried -0.50 to +0.75 Hz

#include <string>
#include <string_view>
#include <vector>

// Where the beat finder's centre came from.
enum class BeatCentreSource { SpectrumPeak, SavedMatch, FrequencySet };

struct BeatFinding {
  std::string Time;
  double CentreHz = 0;
  BeatCentreSource Source = BeatCentreSource::FrequencySet;
  // True: the beats stopped at the tone OffsetHz from the centre. False: no beats were
  // heard at any offset from LowestOffsetHz to HighestOffsetHz.
  bool BeatsStopped = false;
  double OffsetHz = 0;
  double LowestOffsetHz = 0;
  double HighestOffsetHz = 0;
};

std::string FormatBeatFinderLine(const BeatFinding& Finding);

// Whether Line is such a line: "# Beat finder" and its four fields.
bool IsBeatFinderLine(std::string_view Line);
// The four fields of such a line, as written: the time, the centre, the result and the
// offset or offsets tried. Empty for any other line.
std::vector<std::string> BeatFinderFields(std::string_view Line);
