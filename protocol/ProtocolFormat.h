// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The protocol file's format, shared by its writer and its reader: three header lines
// (the date, a blank line, the column titles), then one line per saved match, the time
// and the frequency with two decimals separated by a tab; "#" lines carry notes such as
// an octave check or a beat finder's result. Single-byte text with CR LF line ends.

#include <string>
#include <string_view>

inline constexpr std::string_view ProtocolDatePrefix = "Veltrone protocol on ";
inline constexpr std::string_view ProtocolTimeTitle = "Time";
inline constexpr std::string_view ProtocolFrequencyTitle = "Frequency / Hz";
inline constexpr std::string_view ProtocolLineEnd = "\r\n";
inline constexpr char ProtocolFieldSeparator = '\t';

// The three header lines for a protocol begun on Date, each with its line end.
inline std::string ProtocolHeader(const std::string& Date) {
  const std::string End(ProtocolLineEnd);
  return std::string(ProtocolDatePrefix) + Date + End + End + std::string(ProtocolTimeTitle) +
         ProtocolFieldSeparator + std::string(ProtocolFrequencyTitle) + End;
}

// The line of a match, without its line end.
inline std::string ProtocolMatchLine(const std::string& Time, const std::string& FrequencyText) {
  return Time + ProtocolFieldSeparator + FrequencyText;
}
