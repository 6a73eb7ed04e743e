// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/ConditionsLine.h"

#include <charconv>
#include <system_error>

#include "support/Paths.h"

namespace {

constexpr std::string_view Prefix = "# Conditions\t";
constexpr std::string_view Hidden = "frequency hidden";
constexpr std::string_view Shown = "frequency shown";
constexpr std::string_view JumpOff = "jump off";
constexpr std::string_view JumpOn = "jump on, ";

// "+7", "-8", "0".
std::string Signed(int Hz) { return (Hz > 0 ? "+" : "") + std::to_string(Hz); }

std::optional<int> WholeNumber(std::string_view Text) {
  if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
  int Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt;
  return Value;
}

std::string JumpText(const ProtocolConditions& Conditions) {
  return Conditions.JumpOn ? std::string(JumpOn) + Signed(Conditions.LowestJumpHz) + " to " +
                                 Signed(Conditions.HighestJumpHz) + " Hz"
                           : std::string(JumpOff);
}

}  // namespace

std::string FormatConditionsLine(const ProtocolConditions& Conditions) {
  return std::string(Prefix) + std::string(Conditions.FrequencyHidden ? Hidden : Shown) + "\t" + JumpText(Conditions);
}

std::optional<ProtocolConditions> ParseConditionsLine(std::string_view Line) {
  if (!Line.starts_with(Prefix)) return std::nullopt;
  Line.remove_prefix(Prefix.size());
  const size_t Tab = Line.find('\t');
  if (Tab == std::string_view::npos) return std::nullopt;
  const std::string_view Display = TrimBlanksView(Line.substr(0, Tab));
  const std::string_view Jump = TrimBlanksView(Line.substr(Tab + 1));
  ProtocolConditions Read;
  if (Display == Hidden)
    Read.FrequencyHidden = true;
  else if (Display != Shown)
    return std::nullopt;
  if (Jump == JumpOff) return Read;
  // "jump on, -8 to +7 Hz"
  if (!Jump.starts_with(JumpOn) || !Jump.ends_with(" Hz")) return std::nullopt;
  const std::string_view Range = Jump.substr(JumpOn.size(), Jump.size() - JumpOn.size() - 3);
  const size_t To = Range.find(" to ");
  if (To == std::string_view::npos) return std::nullopt;
  const std::optional<int> Lowest = WholeNumber(Range.substr(0, To));
  const std::optional<int> Highest = WholeNumber(Range.substr(To + 4));
  if (!Lowest || !Highest || *Lowest > *Highest) return std::nullopt;
  Read.JumpOn = true;
  Read.LowestJumpHz = *Lowest;
  Read.HighestJumpHz = *Highest;
  return Read;
}

std::string ConditionsText(const ProtocolConditions& Conditions) {
  const std::string Jump = Conditions.JumpOn ? "jump on from " + Signed(Conditions.LowestJumpHz) + " to " +
                                                   Signed(Conditions.HighestJumpHz) + " Hz"
                                             : std::string(JumpOff);
  return std::string(Conditions.FrequencyHidden ? Hidden : Shown) + ", " + Jump;
}
