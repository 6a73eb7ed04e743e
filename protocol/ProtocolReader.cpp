#include "protocol/ProtocolReader.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string_view>
#include <vector>

#include "protocol/ProtocolFormat.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "support/TextLines.h"

namespace {

const std::string DateHeader(ProtocolDatePrefix);
constexpr double SecondsPerDay = 24 * 60 * 60;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

std::string Lower(std::string Text) {
  for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Text;
}

// "Time<TAB>Frequency / Hz", also with blanks for the tab.
bool IsColumnHeader(const std::string& Line) {
  std::istringstream Words(Line);
  std::string Word, Joined;
  while (Words >> Word) Joined += (Joined.empty() ? "" : " ") + Word;
  return Joined == std::string(ProtocolTimeTitle) + " " + std::string(ProtocolFrequencyTitle);
}

// A frequency field: a number with a point or a comma, optionally followed by "Hz".
std::optional<double> ParseFrequencyField(std::string Text) {
  Text = TrimBlanks(Text);
  if (Lower(Text).ends_with("hz")) Text = TrimBlanks(Text.substr(0, Text.size() - 2));
  if (Text.empty()) return std::nullopt;
  double Value = 0;
  int32_t Code = 0;
  ParseFloat(Text, Value, Code);
  if (Code != 0 || !(Value >= MinMatchFrequency && Value <= MaxMatchFrequency))
    return std::nullopt;
  return Value;
}

// Splits a match line into its time and its frequency: at the first tab, or, in a line
// without tabs, at the last run of blanks (a time such as "2:03:27 PM" holds a blank).
bool SplitMatchLine(const std::string& Line, std::string& Time, std::string& Frequency) {
  size_t Cut = Line.find('\t');
  if (Cut == std::string::npos) {
    std::string Rest = Line;
    if (Lower(Rest).ends_with("hz")) Rest = TrimBlanks(Rest.substr(0, Rest.size() - 2));
    Cut = Rest.find_last_of(' ');
    if (Cut == std::string::npos) return false;
  }
  Time = TrimBlanks(Line.substr(0, Cut));
  Frequency = Line.substr(Cut + 1);
  return true;
}

// Takes a protocol's bytes piece by piece; a line longer than MaxProtocolLineBytes is
// skipped.
class ProtocolParser {
 public:
  void Add(std::string_view Bytes) { Lines.Add(Bytes); }

  // The content, the last line ended by the end of the bytes.
  ProtocolContent Finish() {
    Lines.Finish();
    return std::move(Content);
  }

 private:
  void EndLine(TextLine&& Raw) {
    Number = Raw.Number;
    if (Raw.TooLong) return Skip();
    const std::string Line = TrimBlanks(Raw.Text);
    if (Line.empty()) return;
    // A line without its line end may still be being written.
    if (!Raw.Terminated) return Skip();
    Take(Line);
  }

  void Skip() {
    if (Content.SkippedLines.size() < ListedSkippedLines) Content.SkippedLines.push_back(Number);
    ++Content.SkippedCount;
  }

  void Take(const std::string& Line) {
    if (IsColumnHeader(Line)) return;
    if (Line.starts_with(DateHeader)) {
      if (!Content.HasHeader) Content.Date = TrimBlanks(Line.substr(DateHeader.size()));
      Content.HasHeader = true;
      return;
    }
    if (Line[0] == '#') {
      if (!IsOctaveCheckLine(Line)) return;  // a comment
      if (const std::optional<OctaveCheck> Check = ParseOctaveCheckLine(Line))
        Content.OctaveChecks.push_back(*Check);
      else
        Skip();
      return;
    }
    std::string TimeText, FrequencyText;
    std::optional<double> Seconds;
    std::optional<double> Frequency;
    if (SplitMatchLine(Line, TimeText, FrequencyText)) {
      Seconds = ParseClockTime(TimeText);
      Frequency = ParseFrequencyField(FrequencyText);
    }
    if (!Seconds || !Frequency) return Skip();
    if (Content.Matches.empty()) {
      FirstTime = LastTime = *Seconds;
    } else if (*Seconds + DayOffset < LastTime) {
      DayOffset += SecondsPerDay;  // past midnight
    }
    LastTime = *Seconds + DayOffset;
    Content.Matches.push_back({TimeText, LastTime - FirstTime, *Frequency});
  }

  ProtocolContent Content;
  LineSplitter Lines{MaxProtocolLineBytes, [this](TextLine&& Line) { EndLine(std::move(Line)); }};
  int Number = 0;
  double FirstTime = 0;
  double DayOffset = 0;
  double LastTime = 0;
};

}  // namespace

std::vector<double> ProtocolContent::Frequencies() const {
  std::vector<double> Result;
  Result.reserve(Matches.size());
  for (const ProtocolMatch& Match : Matches) Result.push_back(Match.Frequency);
  return Result;
}

bool ProtocolContent::LooksLikeProtocol() const {
  return HasHeader || !Matches.empty() || !OctaveChecks.empty() || SkippedCount == 0;
}

std::optional<double> ParseClockTime(const std::string& Text) {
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
  const std::string Rest = Lower(Text);
  const bool Pm = Rest.find("pm") != std::string::npos || Rest.find("p.m.") != std::string::npos;
  const bool Am = Rest.find("am") != std::string::npos || Rest.find("a.m.") != std::string::npos;
  if ((Pm || Am) && (Hours < 1 || Hours > 12)) return std::nullopt;
  if (Pm && Hours < 12) Hours += 12;
  if (Am && Hours == 12) Hours = 0;
  if (Hours > 23 || Parts[1] > 59 || Parts[2] > 59) return std::nullopt;
  return Hours * 3600.0 + Parts[1] * 60.0 + Parts[2];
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
  ProtocolParser Parser;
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
