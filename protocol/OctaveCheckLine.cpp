// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/OctaveCheckLine.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "support/Numbers.h"
#include "support/Paths.h"

namespace {

const std::string Prefix = "# Octave check";
const char ToneNames[] = {'A', 'B', 'C'};
const std::string SavedMatch = "of saved match";
const std::string FrequencySet = "of frequency set";

// The fields of Text between its tabs, without surrounding blanks.
std::vector<std::string> TabFields(const std::string& Text) {
  std::vector<std::string> Result;
  std::string Field;
  std::istringstream Stream(Text);
  while (std::getline(Stream, Field, '\t')) Result.push_back(TrimBlanks(Field));
  return Result;
}

std::string Lower(std::string Text) {
  std::transform(Text.begin(), Text.end(), Text.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  return Text;
}

std::optional<double> ParseFrequency(std::string Text) {
  Text = TrimBlanks(Text);
  if (Lower(Text).ends_with("hz")) Text = TrimBlanks(Text.substr(0, Text.size() - 2));
  double Value = 0;
  int32_t Code = 0;
  ParseFloat(Text, Value, Code);
  if (Code != 0 || !std::isfinite(Value) || Value <= 0) return std::nullopt;
  return Value;
}

}  // namespace

std::string FormatOctaveCheckLine(const OctaveCheck& Check) {
  std::string Line = Prefix + "\t" + Check.Time;
  for (int Tone = 0; Tone < 3; ++Tone)
    Line += std::string("\t") + ToneNames[Tone] + " " + DisplayFixed(Check.Tones[Tone]) + " Hz";
  Line += "\tanswer " + AnswerName(Check.Answer);
  if (Check.Subject == OctaveCheckSubject::Unknown) return Line;
  std::array<double, 3> Sorted = Check.Tones;
  std::sort(Sorted.begin(), Sorted.end());
  return Line + "\t" + (Check.Subject == OctaveCheckSubject::SavedMatch ? SavedMatch : FrequencySet) +
         " " + DisplayFixed(Sorted[1]) + " Hz";
}

bool IsOctaveCheckLine(const std::string& Line) {
  return Lower(TrimBlanks(Line)).starts_with(Lower(Prefix));
}

std::optional<OctaveCheck> ParseOctaveCheckLine(const std::string& Line) {
  if (!IsOctaveCheckLine(Line)) return std::nullopt;
  std::vector<std::string> Items = TabFields(TrimBlanks(Line).substr(Prefix.size()));
  // The prefix is followed by a tab, so the first field is empty.
  if (Items.empty() || !Items[0].empty()) return std::nullopt;
  Items.erase(Items.begin());
  if (Items.size() != 5 && Items.size() != 6) return std::nullopt;
  OctaveCheck Check;
  Check.Time = Items[0];
  for (int Tone = 0; Tone < 3; ++Tone) {
    const std::string& Item = Items[1 + Tone];
    if (Item.size() < 3 || Item[0] != ToneNames[Tone] || !IsBlank(Item[1])) return std::nullopt;
    const std::optional<double> Frequency = ParseFrequency(Item.substr(2));
    if (!Frequency) return std::nullopt;
    Check.Tones[Tone] = *Frequency;
  }
  const std::string Answer = Lower(Items[4]);
  if (!Answer.starts_with("answer")) return std::nullopt;
  const std::string Choice = TrimBlanks(Answer.substr(6));
  if (Choice == "none")
    Check.Answer = -1;
  else if (Choice.size() == 1 && Choice[0] >= 'a' && Choice[0] <= 'c')
    Check.Answer = Choice[0] - 'a';
  else
    return std::nullopt;
  if (Items.size() == 6) {
    const std::string Subject = Lower(Items[5]);
    for (const auto& [Name, Value] : {std::pair{SavedMatch, OctaveCheckSubject::SavedMatch},
                                      std::pair{FrequencySet, OctaveCheckSubject::FrequencySet}})
      if (Subject.starts_with(Name) && ParseFrequency(Subject.substr(Name.size())))
        Check.Subject = Value;
    if (Check.Subject == OctaveCheckSubject::Unknown) return std::nullopt;
  }
  return Check;
}

OctaveCheckChoice ChoiceOf(const OctaveCheck& Check) {
  if (Check.Answer < 0 || Check.Answer > 2) return OctaveCheckChoice::None;
  std::array<double, 3> Sorted = Check.Tones;
  std::sort(Sorted.begin(), Sorted.end());
  const double Chosen = Check.Tones[Check.Answer];
  if (Chosen > Sorted[1]) return OctaveCheckChoice::Higher;
  if (Chosen < Sorted[1]) return OctaveCheckChoice::Lower;
  return OctaveCheckChoice::Middle;
}

std::string AnswerName(int Answer) {
  if (Answer < 0 || Answer > 2) return "none";
  return std::string(1, ToneNames[Answer]);
}
