// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line an octave check leaves in the protocol: it starts with "#", so that it stands
// apart from the time and frequency lines, and holds the time, the three tones A, B and C
// with their frequencies and the tone the listener chose:
//   # Octave check<TAB>14:05:10<TAB>A 126.00 Hz<TAB>B 63.00 Hz<TAB>C 31.50 Hz<TAB>answer B<TAB>of saved match 63.00 Hz
// The answer is "none" when no tone matched. The last field names what was checked, the
// middle tone: the last match saved in the protocol ("of saved match"), or the frequency
// set when none was saved yet ("of frequency set"); older lines end with the answer.

#include <array>
#include <optional>
#include <string>

// What an octave check tested; Unknown in lines that do not say.
enum class OctaveCheckSubject { Unknown, SavedMatch, FrequencySet };

struct OctaveCheck {
  std::string Time;
  std::array<double, 3> Tones{};  // the frequencies of A, B and C
  int Answer = -1;                // 0, 1, 2 for A, B, C; -1 for "none"
  OctaveCheckSubject Subject = OctaveCheckSubject::Unknown;
};

// Where the chosen tone lies against the middle one of the three (the hum's frequency).
enum class OctaveCheckChoice { Middle, Higher, Lower, None };

std::string FormatOctaveCheckLine(const OctaveCheck& Check);
// The check of a line written by FormatOctaveCheckLine, with or without the field of what
// was checked (also with a comma decimal, blanks around the fields, or without "Hz");
// nothing for any other line.
std::optional<OctaveCheck> ParseOctaveCheckLine(const std::string& Line);
bool IsOctaveCheckLine(const std::string& Line);

OctaveCheckChoice ChoiceOf(const OctaveCheck& Check);
// "A", "B", "C" or "none".
std::string AnswerName(int Answer);
