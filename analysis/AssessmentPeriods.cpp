// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AssessmentPeriods.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "support/FileFailures.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"
#include "support/TextLines.h"

namespace {

constexpr std::string_view Header = "start\tend\tkind\tlabel";
constexpr long long MaxPeriodsFileBytes = 16 << 20;
constexpr size_t MaxPeriodsLineBytes = 4096;

const char* KindName(PeriodKind Kind) { return Kind == PeriodKind::Assess ? "assess" : "exclude"; }

// A label kept on one line of the file.
std::string OneLine(const std::string& Label) {
  std::string Text = Label;
  std::replace_if(
      Text.begin(), Text.end(), [](char C) { return C == '\t' || C == '\n' || C == '\r'; }, ' ');
  return Text;
}

std::vector<std::string_view> Fields(std::string_view Line) {
  std::vector<std::string_view> Parts;
  size_t Start = 0;
  while (Parts.size() < 3) {
    const size_t Cut = Line.find('\t', Start);
    if (Cut == std::string_view::npos) break;
    Parts.push_back(Line.substr(Start, Cut - Start));
    Start = Cut + 1;
  }
  Parts.push_back(Line.substr(Start));
  return Parts;
}

// A time with its offset, as the file holds it: ParseDiaryTime reads a time without one
// as local time, which a saved period never is.
std::optional<DiaryTime> TimeWithOffset(std::string_view Text) {
  const bool HasOffset = Text.size() > 16 && (Text.back() == 'Z' || Text.find_first_of("+-", 11) !=
                                                                        std::string_view::npos);
  if (!HasOffset) return std::nullopt;
  return ParseDiaryTime(std::string(Text));
}

Failure Problem(const std::string& What, const std::string& Path, const std::string& Reason) {
  return {What + "\r\r" + Path + "\r\r" + Reason + ".", "Error"};
}

std::string TwoDigits(int Value) { return (Value < 10 ? "0" : "") + std::to_string(Value); }

// "23:42" of a UTC moment in the wall clock of an offset.
std::string ClockText(double UtcSeconds, int UtcOffsetMinutes) {
  const auto Local = static_cast<long long>(std::floor(UtcSeconds)) + UtcOffsetMinutes * 60LL;
  const long long OfDay = ((Local % 86400) + 86400) % 86400;
  return TwoDigits(static_cast<int>(OfDay / 3600)) + ":" +
         TwoDigits(static_cast<int>(OfDay / 60 % 60));
}

}  // namespace

bool Period::operator==(const Period& Other) const {
  return Start.UtcSeconds == Other.Start.UtcSeconds &&
         Start.UtcOffsetMinutes == Other.Start.UtcOffsetMinutes &&
         End.UtcSeconds == Other.End.UtcSeconds &&
         End.UtcOffsetMinutes == Other.End.UtcOffsetMinutes && Kind == Other.Kind &&
         Label == Other.Label;
}

std::string PeriodsPathFor(const std::string& RecordingPath) {
  const size_t Slash = RecordingPath.find_last_of('/');
  const size_t Dot = RecordingPath.find_last_of('.');
  const bool HasExtension =
      Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash + 1);
  return (HasExtension ? RecordingPath.substr(0, Dot) : RecordingPath) + ".periods.tsv";
}

std::string FormatPeriods(const std::vector<Period>& Periods) {
  std::string Text = std::string(Header) + "\n";
  for (const Period& Each : Periods)
    Text += FormatDiaryTime(Each.Start.UtcSeconds, Each.Start.UtcOffsetMinutes) + "\t" +
            FormatDiaryTime(Each.End.UtcSeconds, Each.End.UtcOffsetMinutes) + "\t" +
            KindName(Each.Kind) + "\t" + OneLine(Each.Label) + "\n";
  return Text;
}

Result<std::vector<Period>> ParsePeriods(const std::string& Text, const std::string& Path) {
  std::vector<Period> Periods;
  std::optional<Failure> Wrong;
  bool SawHeader = false;
  LineSplitter Lines(MaxPeriodsLineBytes, [&](const TextLine& Line) {
    if (Wrong || TrimBlanksView(Line.Text).empty()) return;
    if (!SawHeader && Line.Text == Header) {
      SawHeader = true;
      return;
    }
    const std::string Where = "Line " + std::to_string(Line.Number);
    const std::vector<std::string_view> Parts = Fields(Line.Text);
    if (Line.TooLong || Parts.size() < 3) {
      Wrong = Problem("Could not read the periods", Path,
                      Where + " is not \"start, end, kind, label\"");
      return;
    }
    const std::optional<DiaryTime> Start = TimeWithOffset(Parts[0]), End = TimeWithOffset(Parts[1]);
    if (!Start || !End) {
      Wrong = Problem("Could not read the periods", Path,
                      Where + ": a time is not ISO 8601 with its offset");
      return;
    }
    if (End->UtcSeconds <= Start->UtcSeconds) {
      Wrong = Problem("Could not read the periods", Path,
                      Where + ": the end does not lie after the start");
      return;
    }
    Period Each{*Start, *End, PeriodKind::Assess, Parts.size() > 3 ? std::string(Parts[3]) : ""};
    if (Parts[2] == "exclude")
      Each.Kind = PeriodKind::Exclude;
    else if (Parts[2] != "assess") {
      Wrong = Problem("Could not read the periods", Path,
                      Where + ": the kind is neither \"assess\" nor \"exclude\"");
      return;
    }
    Periods.push_back(std::move(Each));
  });
  Lines.Add(Text);
  Lines.Finish();
  if (Wrong) return *Wrong;
  return Periods;
}

Result<std::vector<Period>> ReadPeriods(const std::string& Path) {
  std::string Text;
  const int Error =
      StreamFile(Path, MaxPeriodsFileBytes, [&](std::string_view Bytes) { Text += Bytes; });
  if (Error == EISDIR) return Problem("Could not read the periods", Path, "Is a folder");
  if (Error == EFBIG)
    return Problem("Could not read the periods", Path, "More than 16 MiB, too large for periods");
  if (Error != 0) return Problem("Could not read the periods", Path, std::strerror(Error));
  return ParsePeriods(Text, Path);
}

Outcome WritePeriods(const std::string& Path, const std::vector<Period>& Periods) {
  if (const int Error = ReplaceFileContent(Path, FormatPeriods(Periods)))
    return Problem("Could not save the periods", Path, WriteFailureText(Path, Error));
  return {};
}

std::vector<Period> HeardPeriods(const std::vector<DiaryEntry>& Entries) {
  std::vector<DiaryEntry> Sorted = Entries;
  std::stable_sort(Sorted.begin(), Sorted.end(), [](const DiaryEntry& A, const DiaryEntry& B) {
    return A.UtcSeconds < B.UtcSeconds;
  });
  std::vector<Period> Periods;
  for (size_t I = 0; I < Sorted.size(); ++I) {
    if (!Sorted[I].Heard()) continue;
    std::int64_t End = Sorted[I].UtcSeconds + HeardEntryHoldsSeconds;
    if (I + 1 < Sorted.size()) End = std::min(End, Sorted[I + 1].UtcSeconds);
    if (End <= Sorted[I].UtcSeconds) continue;
    const DiaryTime Start{Sorted[I].UtcSeconds, Sorted[I].UtcOffsetMinutes};
    if (!Periods.empty() && Periods.back().End.UtcSeconds == Start.UtcSeconds)
      Periods.back().End = {End, Sorted[I].UtcOffsetMinutes};
    else
      Periods.push_back({Start, {End, Sorted[I].UtcOffsetMinutes}, PeriodKind::Assess, "heard"});
  }
  return Periods;
}

ChosenSeconds ChooseSeconds(double StartUtc, const std::vector<bool>& Usable,
                            const std::vector<bool>& Overloaded,
                            const std::vector<Period>& Periods) {
  const bool AnyAssess = std::any_of(Periods.begin(), Periods.end(), [](const Period& Each) {
    return Each.Kind == PeriodKind::Assess;
  });
  ChosenSeconds Chosen;
  Chosen.Counted.assign(Usable.size(), false);
  bool InStretch = false;
  for (size_t Second = 0; Second < Usable.size(); ++Second) {
    const double From = StartUtc + static_cast<double>(Second), To = From + 1;
    bool Assessed = !AnyAssess, Excluded = false;
    for (const Period& Each : Periods) {
      const auto Start = static_cast<double>(Each.Start.UtcSeconds),
                 End = static_cast<double>(Each.End.UtcSeconds);
      if (Each.Kind == PeriodKind::Assess && From >= Start && To <= End) Assessed = true;
      if (Each.Kind == PeriodKind::Exclude && From < End && To > Start) Excluded = true;
    }
    const bool Wanted = Assessed && !Excluded;
    if (Wanted && Second < Overloaded.size() && Overloaded[Second]) ++Chosen.Overloaded;
    const bool Counted = Wanted && Usable[Second];
    Chosen.Counted[Second] = Counted;
    if (Counted) {
      ++Chosen.Seconds;
      if (!InStretch) ++Chosen.Stretches;
    }
    InStretch = Counted;
  }
  return Chosen;
}

std::string CoverageText(size_t Seconds, size_t Stretches) {
  std::string Text = "over ";
  if (Seconds >= 3600) Text += std::to_string(Seconds / 3600) + " h ";
  if (Seconds >= 60) Text += std::to_string(Seconds / 60 % 60) + " min ";
  Text += std::to_string(Seconds % 60) + " s in " + std::to_string(Stretches) +
          (Stretches == 1 ? " period" : " periods");
  return Text;
}

std::string StretchesText(double StartUtc, const ChosenSeconds& Chosen, int UtcOffsetMinutes) {
  std::string Text;
  for (size_t Second = 0; Second < Chosen.Counted.size(); ++Second) {
    if (!Chosen.Counted[Second] || (Second > 0 && Chosen.Counted[Second - 1])) continue;
    size_t End = Second;
    while (End < Chosen.Counted.size() && Chosen.Counted[End]) ++End;
    Text += (Text.empty() ? "" : ", ") +
            ClockText(StartUtc + static_cast<double>(Second), UtcOffsetMinutes) + "\u2013" +
            ClockText(StartUtc + static_cast<double>(End), UtcOffsetMinutes);
  }
  return Text;
}
