// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/ProtocolReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "protocol/BeatFinderLine.h"
#include "protocol/ProtocolFormat.h"
#include "support/LargePages.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "support/TextLines.h"

namespace {

const std::string DateHeader(ProtocolDatePrefix);
constexpr double SecondsPerDay = 24 * 60 * 60;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// ASCII only: the words looked for ("hz", "am", "pm") are.
char LowerChar(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

// Whether Text holds Word (lower case) in any case.
bool ContainsNoCase(std::string_view Text, std::string_view Word) {
  for (size_t At = 0; At + Word.size() <= Text.size(); ++At) {
    size_t I = 0;
    while (I < Word.size() && LowerChar(Text[At + I]) == Word[I]) ++I;
    if (I == Word.size()) return true;
  }
  return false;
}

bool EndsWithHz(std::string_view Text) {
  return Text.size() >= 2 && LowerChar(Text[Text.size() - 2]) == 'h' &&
         LowerChar(Text.back()) == 'z';
}

bool IsWhiteSpace(char C) { return std::isspace(static_cast<unsigned char>(C)) != 0; }

// "Time<TAB>Frequency / Hz", also with blanks for the tab: its words, one blank between
// each.
bool IsColumnHeader(std::string_view Line) {
  static const std::string Header =
      std::string(ProtocolTimeTitle) + " " + std::string(ProtocolFrequencyTitle);
  size_t Matched = 0;
  size_t At = 0;
  while (At < Line.size()) {
    while (At < Line.size() && IsWhiteSpace(Line[At])) ++At;
    if (At == Line.size()) break;
    if (Matched > 0 && (Matched == Header.size() || Header[Matched++] != ' ')) return false;
    while (At < Line.size() && !IsWhiteSpace(Line[At])) {
      if (Matched == Header.size() || Header[Matched++] != Line[At++]) return false;
    }
  }
  return Matched == Header.size();
}

// A frequency field: a number with a point or a comma, optionally followed by "Hz".
std::optional<double> ParseFrequencyField(std::string_view Text) {
  Text = TrimBlanksView(Text);
  if (EndsWithHz(Text)) Text = TrimBlanksView(Text.substr(0, Text.size() - 2));
  if (Text.empty()) return std::nullopt;
  double Value = 0;
  // Digits and a point, as the program writes them, go straight to the conversion; any
  // other form takes the general way (a comma, a sign, an exponent).
  const bool Plain = std::all_of(Text.begin(), Text.end(), [](char C) { return IsDigit(C) || C == '.'; });
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (!Plain || Error != std::errc() || End != Text.data() + Text.size()) {
    int32_t Code = 0;
    ParseFloat(std::string(Text), Value, Code);
    if (Code != 0) return std::nullopt;
  }
  if (!(Value >= MinMatchFrequency && Value < MaxMatchFrequency)) return std::nullopt;
  return Value;
}

constexpr double PowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                  1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The value of Digits digits from At on.
int DigitsValue(std::string_view Text, size_t At, size_t Digits) {
  int Value = 0;
  for (size_t I = At; I < At + Digits; ++I) Value = Value * 10 + (Text[I] - '0');
  return Value;
}

// A match line in the form the program writes, "14:03:27<TAB>38.50" (any count of digits
// around an optional point), read straight from its digits: the time and the frequency
// the general way gives for it. False for every other form, which the general way reads.
bool ParseWrittenMatchLine(std::string_view Line, double& Seconds, double& Frequency) {
  constexpr size_t FrequencyAt = 9;
  if (Line.size() <= FrequencyAt || Line[2] != ':' || Line[5] != ':' || Line[8] != '\t') return false;
  for (const size_t At : {0, 1, 3, 4, 6, 7})
    if (!IsDigit(Line[At])) return false;
  const int Hours = DigitsValue(Line, 0, 2), Minutes = DigitsValue(Line, 3, 2), Secs = DigitsValue(Line, 6, 2);
  if (Hours > 23 || Minutes > 59 || Secs > 59) return false;
  // The digits as a whole number (exact below 10^16) over a power of ten: one division of
  // exact values, so rounded as the decimal conversion rounds. More digits wrap around
  // harmlessly and are refused below.
  const char* At = Line.data() + FrequencyAt;
  const char* const End = Line.data() + Line.size();
  uint64_t Whole = 0;
  const auto TakeDigits = [&] {
    const char* const First = At;
    for (; At != End && IsDigit(*At); ++At) Whole = Whole * 10 + static_cast<uint64_t>(*At - '0');
    return static_cast<size_t>(At - First);
  };
  const size_t Units = TakeDigits();
  size_t Decimals = 0;
  if (At != End) {
    if (*At++ != '.') return false;
    Decimals = TakeDigits();
    if (At != End || Decimals == 0) return false;
  }
  if (Units == 0 || Units + Decimals >= std::size(PowersOfTen)) return false;
  Frequency = static_cast<double>(Whole) / PowersOfTen[Decimals];
  if (!(Frequency >= MinMatchFrequency && Frequency < MaxMatchFrequency)) return false;
  Seconds = Hours * 3600.0 + Minutes * 60.0 + Secs;
  return true;
}

// Splits a match line into its time and its frequency: at the first tab, or, in a line
// without tabs, at the last run of blanks (a time such as "2:03:27 PM" holds a blank).
bool SplitMatchLine(std::string_view Line, std::string_view& Time, std::string_view& Frequency) {
  size_t Cut = Line.find('\t');
  if (Cut == std::string_view::npos) {
    std::string_view Rest = Line;
    if (EndsWithHz(Rest)) Rest = TrimBlanksView(Rest.substr(0, Rest.size() - 2));
    Cut = Rest.find_last_of(' ');
    if (Cut == std::string_view::npos) return false;
  }
  Time = TrimBlanksView(Line.substr(0, Cut));
  Frequency = Line.substr(Cut + 1);
  return true;
}

// Any form of a match line: its time and its frequency.
bool ParseMatchLine(std::string_view Line, double& Seconds, double& Frequency) {
  std::string_view TimeText, FrequencyText;
  if (!SplitMatchLine(Line, TimeText, FrequencyText)) return false;
  const std::optional<double> Time = ParseClockTime(TimeText);
  const std::optional<double> Value = ParseFrequencyField(FrequencyText);
  if (!Time || !Value) return false;
  Seconds = *Time;
  Frequency = *Value;
  return true;
}

// Takes a protocol's bytes piece by piece; a line longer than MaxProtocolLineBytes is
// skipped.
class ProtocolParser {
 public:
  ProtocolParser() = default;
  // For a file of FileBytes: room for its matches, so that the list of matches is not
  // copied while it grows.
  explicit ProtocolParser(std::uintmax_t FileBytes) {
    if (FileBytes <= static_cast<std::uintmax_t>(MaxProtocolFileBytes)) {
      Content.Matches.reserve(MatchesRoomFor(FileBytes));
      AdviseLargePages(Content.Matches);
    }
  }

  void Add(std::string_view Bytes) { Lines.Add(Bytes); }

  // The content, the last line ended by the end of the bytes.
  ProtocolContent Finish() {
    Lines.Finish();
    return std::move(Content);
  }

 private:
  void EndLine(const TextLine& Raw) {
    Number = Raw.Number;
    if (Raw.TooLong) return Skip();
    const std::string_view Line = TrimBlanksView(Raw.Text);
    if (Line.empty()) return;
    // A line without its line end may still be being written.
    if (!Raw.Terminated) return Skip();
    Take(Line);
  }

  void Skip() {
    if (Content.SkippedLines.size() < ListedSkippedLines) Content.SkippedLines.push_back(Number);
    ++Content.SkippedCount;
  }

  void Take(std::string_view Line) {
    if (!IsDigit(Line[0])) {  // a match starts with its time; the rest never do
      if (IsColumnHeader(Line)) return;
      if (Line.starts_with(DateHeader)) {
        if (!Content.HasHeader) Content.Date = std::string(TrimBlanksView(Line.substr(DateHeader.size())));
        Content.HasHeader = true;
        return;
      }
      if (Line[0] == '#') {
        if (const std::optional<ProtocolConditions> Conditions = ParseConditionsLine(Line)) {
          Content.Conditions.push_back(*Conditions);
          return;
        }
        if (IsBeatFinderLine(Line)) {
          Content.BeatFinderLines.emplace_back(Line);
          return;
        }
        const std::string Text(Line);
        if (!IsOctaveCheckLine(Text)) return;  // a comment
        if (const std::optional<OctaveCheck> Check = ParseOctaveCheckLine(Text))
          Content.OctaveChecks.push_back(*Check);
        else
          Skip();
        return;
      }
    }
    double Seconds = 0, Frequency = 0;
    if (ParseWrittenMatchLine(Line, Seconds, Frequency) || ParseMatchLine(Line, Seconds, Frequency))
      AddMatch(Seconds, Frequency);
    else
      Skip();
  }

  void AddMatch(double Seconds, double Frequency) {
    if (Content.Matches.empty()) {
      Content.FirstClockSeconds = LastTime = Seconds;
    } else if (Seconds + DayOffset < LastTime) {
      DayOffset += SecondsPerDay;  // past midnight
    }
    LastTime = Seconds + DayOffset;
    Content.Matches.push_back({LastTime - Content.FirstClockSeconds, Frequency});
  }

  ProtocolContent Content;
  LineSplitter Lines{MaxProtocolLineBytes, [this](const TextLine& Line) { EndLine(Line); }};
  int Number = 0;
  double DayOffset = 0;
  double LastTime = 0;
};

}  // namespace

std::vector<double> ProtocolContent::Frequencies() const {
  std::vector<double> Result;
  Result.reserve(Matches.size());
  AdviseLargePages(Result);
  for (const ProtocolMatch& Match : Matches) Result.push_back(Match.Frequency);
  return Result;
}

double ProtocolContent::ClockSecondsOf(const ProtocolMatch& Match) const {
  return std::fmod(FirstClockSeconds + Match.ElapsedSeconds, SecondsPerDay);
}

bool ProtocolContent::LooksLikeProtocol() const {
  return HasHeader || !Matches.empty() || !OctaveChecks.empty() || !BeatFinderLines.empty() || SkippedCount == 0;
}

std::optional<double> ParseClockTime(std::string_view Text) {
  size_t Pos = 0;
  while (Pos < Text.size() && !IsDigit(Text[Pos])) ++Pos;
  int Parts[3] = {0, 0, 0};
  int Count = 0;
  while (Count < 3 && Pos < Text.size() && IsDigit(Text[Pos])) {
    int Value = 0;
    int Digits = 0;
    while (Pos < Text.size() && IsDigit(Text[Pos]) && Digits < 3) {
      Value = Value * 10 + (Text[Pos++] - '0');
      ++Digits;
    }
    Parts[Count++] = Value;
    if (Pos + 1 < Text.size() && (Text[Pos] == ':' || Text[Pos] == '.') && IsDigit(Text[Pos + 1]))
      ++Pos;
    else
      break;
  }
  if (Count < 2) return std::nullopt;
  int Hours = Parts[0];
  const bool Marked = std::any_of(Text.begin(), Text.end(), [](char C) { return LowerChar(C) == 'a' || LowerChar(C) == 'p'; });
  const bool Pm = Marked && (ContainsNoCase(Text, "pm") || ContainsNoCase(Text, "p.m."));
  const bool Am = Marked && (ContainsNoCase(Text, "am") || ContainsNoCase(Text, "a.m."));
  if ((Pm || Am) && (Hours < 1 || Hours > 12)) return std::nullopt;
  if (Pm && Hours < 12) Hours += 12;
  if (Am && Hours == 12) Hours = 0;
  if (Hours > 23 || Parts[1] > 59 || Parts[2] > 59) return std::nullopt;
  return Hours * 3600.0 + Parts[1] * 60.0 + Parts[2];
}

std::string ClockTimeText(double SecondsSinceMidnight) {
  const long Seconds = std::lround(SecondsSinceMidnight);
  char Text[16];
  std::snprintf(Text, sizeof Text, "%02ld:%02ld:%02ld", Seconds / 3600 % 24, Seconds / 60 % 60, Seconds % 60);
  return Text;
}

ProtocolContent ParseProtocolText(const std::string& Text) {
  ProtocolParser Parser;
  Parser.Add(Text);
  return Parser.Finish();
}

std::string SkippedLinesText(const ProtocolContent& Content) {
  if (Content.SkippedCount == 0) return "";
  std::string Text = std::to_string(Content.SkippedCount) + " line(s) not understood and skipped:";
  for (int Line : Content.SkippedLines) Text += " " + std::to_string(Line);
  if (static_cast<size_t>(Content.SkippedCount) > Content.SkippedLines.size()) Text += " ...";
  return Text;
}

std::optional<ProtocolContent> ReadProtocolFile(const std::string& FileName, std::string& Error) {
  std::error_code Ignored;
  ProtocolParser Parser(std::filesystem::file_size(FileName, Ignored));
  const int Problem =
      StreamFile(FileName, MaxProtocolFileBytes, [&](std::string_view Bytes) { Parser.Add(Bytes); });
  if (Problem == EISDIR) Error = "Is a folder";
  else if (Problem == EFBIG)
    Error = "More than " + std::to_string(MaxProtocolFileBytes >> 20) +
            " MiB, too large for a protocol file";
  else if (Problem != 0)
    Error = std::strerror(Problem);
  if (Problem != 0) return std::nullopt;
  ProtocolContent Content = Parser.Finish();
  if (!Content.LooksLikeProtocol()) {
    Error = "Not a Veltrone protocol";
    return std::nullopt;
  }
  return Content;
}
