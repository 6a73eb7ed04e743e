// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/MicrophoneResponse.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "support/TextLines.h"

namespace {

const char* const Caption = "Microphone calibration";

// A calibration file is a few hundred lines; anything far larger is no such file.
constexpr long long MaxFileBytes = 4 << 20;
constexpr size_t MaxLineBytes = 4096;
// Responses beyond this, in dB, are no microphone's.
constexpr double MaxResponseDb = 100;

bool IsSeparator(char C) { return C == ' ' || C == '\t' || C == ',' || C == ';'; }

// The numbers of a line, as many as it begins with; false when something else follows.
bool Numbers(std::string_view Text, std::vector<double>& Out) {
  Out.clear();
  size_t At = 0;
  for (;;) {
    while (At < Text.size() && IsSeparator(Text[At])) ++At;
    if (At == Text.size()) return true;
    const char* Begin = Text.data() + At;
    if (*Begin == '+') ++Begin;
    double Value = 0;
    const auto [End, Error] = std::from_chars(Begin, Text.data() + Text.size(), Value);
    if (Error != std::errc() || !std::isfinite(Value)) return false;
    Out.push_back(Value);
    At = static_cast<size_t>(End - Text.data());
    if (At < Text.size() && !IsSeparator(Text[At])) return false;
  }
}

std::string Lower(std::string_view Text) {
  std::string Out(Text);
  for (char& C : Out) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Out;
}

// The first number in Text after From that stands on its own (after a space, "=", ":",
// "(", a comma or a semicolon, so not the 1 of "UMIK-1"), skipping one equal to Skip.
std::optional<double> NumberIn(std::string_view Text, size_t From,
                               std::optional<double> Skip = {}) {
  for (size_t At = From; At < Text.size(); ++At) {
    const char C = Text[At];
    if (At > 0 && std::strchr(" \t=:(,;", Text[At - 1]) == nullptr) continue;
    if (!(std::isdigit(static_cast<unsigned char>(C)) ||
          ((C == '-' || C == '+') && At + 1 < Text.size() &&
           std::isdigit(static_cast<unsigned char>(Text[At + 1])))))
      continue;
    const char* Begin = Text.data() + At + (C == '+' ? 1 : 0);
    double Value = 0;
    const auto [End, Error] = std::from_chars(Begin, Text.data() + Text.size(), Value);
    if (Error != std::errc()) continue;
    if (!Skip || Value != *Skip) return Value;
    At = static_cast<size_t>(End - Text.data());
  }
  return std::nullopt;
}

// The sensitivity a comment line gives: dBFS of a 94 dB SPL sine.
std::optional<double> SensitivityIn(std::string_view Comment) {
  const std::string Text = Lower(Comment);
  if (const size_t Factor = Text.find("sens factor"); Factor != std::string::npos) {
    const std::optional<double> Db = NumberIn(Text, Factor);
    if (Db) return NominalMiniDspDbfsAt94 + *Db;
  }
  if (Text.find("dbfs") != std::string::npos && Text.find("94") != std::string::npos)
    return NumberIn(Text, 0, 94.0);
  return std::nullopt;
}

}  // namespace

std::optional<double> MicrophoneResponse::ResponseAt(double Hz) const {
  if (!Covers(Hz)) return std::nullopt;
  const auto Above =
      std::lower_bound(Points.begin(), Points.end(), Hz,
                       [](const ResponsePoint& Point, double F) { return Point.Hz < F; });
  if (Above->Hz == Hz || Above == Points.begin()) return Above->Db;
  const ResponsePoint& Below = *(Above - 1);
  const double Along = std::log(Hz / Below.Hz) / std::log(Above->Hz / Below.Hz);
  return Below.Db + Along * (Above->Db - Below.Db);
}

std::optional<double> MicrophoneResponse::CalibrationOffsetDb() const {
  if (!DbfsAt94) return std::nullopt;
  return 94 - *DbfsAt94;
}

Result<MicrophoneResponse> ReadMicrophoneResponse(const std::string& Path) {
  MicrophoneResponse Response;
  Response.Path = Path;
  std::optional<std::string> Problem;
  std::vector<double> Figures;
  bool First = true;
  LineSplitter Lines(MaxLineBytes, [&](const TextLine& Line) {
    if (Problem) return;
    if (First) Response.FirstLine = std::string(Line.Text);
    First = false;
    std::string_view Text = Line.Text;
    while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.front())))
      Text.remove_prefix(1);
    while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.back())))
      Text.remove_suffix(1);
    if (Text.empty()) return;
    if (Text.front() == '*' || Text.front() == '"' || Text.front() == '#') {
      if (const std::optional<double> Sensitivity = SensitivityIn(Text);
          Sensitivity && !Response.DbfsAt94)
        Response.DbfsAt94 = Sensitivity;
      return;
    }
    const std::string At = "line " + std::to_string(Line.Number);
    if (Line.TooLong || !Numbers(Text, Figures) || Figures.size() < 2 || Figures.size() > 3) {
      Problem = At + " is no frequency and response (\"20 -0.5\" or \"20 -0.5 3.1\")";
    } else if (Figures[0] <= 0 || std::abs(Figures[1]) > MaxResponseDb) {
      Problem = At + " gives no frequency above 0 Hz with a response within ±100 dB";
    } else if (!Response.Points.empty() && Figures[0] <= Response.Points.back().Hz) {
      Problem = At + ": the frequencies must rise from line to line";
    } else {
      Response.Points.push_back({Figures[0], Figures[1]});
    }
  });
  const int Error =
      StreamFile(Path, MaxFileBytes, [&](std::string_view Bytes) { Lines.Add(Bytes); });
  if (Error == 0) Lines.Finish();
  if (Error == EFBIG)
    return Failure{Path + ": too large for a microphone calibration file.", Caption};
  if (Error != 0)
    return Failure{Path + ": cannot be read (" + std::strerror(Error) + ").", Caption};
  if (Problem)
    return Failure{Path + ": not a microphone calibration file (" + *Problem + ").", Caption};
  if (Response.Points.empty())
    return Failure{
        Path + ": not a microphone calibration file (no line of frequency and response).", Caption};
  return Response;
}
