// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line that says under which conditions the matches below it were made. It starts
// with "#", so that readers of matches pass over it as a note; the session writes it
// after the header and again before a match whenever the conditions have changed:
//   # Conditions<TAB>frequency hidden<TAB>jump on, -8 to +7 Hz
//   # Conditions<TAB>frequency shown<TAB>jump off

#include <optional>
#include <string>
#include <string_view>

struct ProtocolConditions {
  bool FrequencyHidden = false;  // the listener could not see the frequency ("Hide")
  bool JumpOn = false;           // the frequency jumped at random after each saved match
  int LowestJumpHz = 0;          // the jump's range, in whole Hz about the match
  int HighestJumpHz = 0;

  bool operator==(const ProtocolConditions&) const = default;
};

std::string FormatConditionsLine(const ProtocolConditions& Conditions);
// The conditions of a line written by FormatConditionsLine (blanks around its fields
// allowed); nothing for any other line.
std::optional<ProtocolConditions> ParseConditionsLine(std::string_view Line);
// "frequency hidden, jump on from -8 to +7 Hz": the conditions in words.
std::string ConditionsText(const ProtocolConditions& Conditions);
