// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/SpectrumChoiceCheck.h"

#include <cctype>
#include <cmath>
#include <cstdint>

#include "analysis/RecordingAnalysis.h"
#include "support/Numbers.h"

namespace {

const char* const Caption = "Spectrum";

Failure Refused(const std::string& Text) { return {Text, Caption}; }

std::string Hz(double Value) { return DisplayGeneral(Value) + " Hz"; }

// Text as a finite number, or the box naming Field.
Result<double> Number(const std::string& Text, const char* Field, const std::string& Allowed) {
  double Value = 0;
  int32_t Code = 0;
  ParseFloat(Text, Value, Code);
  if (Code != 0 || !std::isfinite(Value))
    return Refused("\"" + Text + "\" is not a number for " + Field + ".\r\r" + Allowed);
  return Value;
}

std::string BandAllowed() {
  return "The band runs from 0 Hz or more to at most " + Hz(HighestBandHz) + ", at least " +
         Hz(MinBandWidthHz) + " wide.";
}

std::string ResolutionAllowed() {
  return "Leave the resolution empty (or \"auto\") to have it follow the recording's length, or "
         "enter " + Hz(FinestResolutionHz) + " to " + Hz(CoarsestResolutionHz) + ".";
}

}  // namespace

bool IsAutomaticResolution(const std::string& Text) {
  std::string Lower;
  for (const char C : Text)
    if (C != ' ') Lower += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Lower.empty() || Lower == "auto" || Lower == "automatic";
}

Outcome CheckSpectrumChoice(const SpectrumChoice& Choice) {
  if (!(Choice.FromHz >= 0) || !(Choice.FromHz < HighestBandHz))
    return Refused("The band cannot begin at " + Hz(Choice.FromHz) + ".\r\r" + BandAllowed());
  if (!(Choice.ToHz <= HighestBandHz))
    return Refused("The band cannot end at " + Hz(Choice.ToHz) + ".\r\r" + BandAllowed());
  if (!(Choice.ToHz - Choice.FromHz >= MinBandWidthHz))
    return Refused("The band from " + Hz(Choice.FromHz) + " to " + Hz(Choice.ToHz) +
                   " is no band of at least " + Hz(MinBandWidthHz) + ".\r\r" + BandAllowed());
  if (Choice.ResolutionHz != 0 &&
      !(Choice.ResolutionHz >= FinestResolutionHz && Choice.ResolutionHz <= CoarsestResolutionHz))
    return Refused("A resolution of " + Hz(Choice.ResolutionHz) + " cannot be analysed.\r\r" + ResolutionAllowed());
  if (Choice.Windows < 1 || Choice.Windows > MaxAveragedWindows)
    return Refused(std::to_string(Choice.Windows) + " windows cannot be averaged: choose 1 to " +
                   std::to_string(MaxAveragedWindows) + ".");
  return std::nullopt;
}

Result<SpectrumChoice> ReadSpectrumChoice(const SpectrumChoiceText& Text) {
  SpectrumChoice Choice;
  const Result<double> From = Number(Text.FromHz, "the band's lowest frequency", BandAllowed());
  if (!From.Ok()) return From.Problem();
  const Result<double> To = Number(Text.ToHz, "the band's highest frequency", BandAllowed());
  if (!To.Ok()) return To.Problem();
  Choice.FromHz = From.Value();
  Choice.ToHz = To.Value();
  if (!IsAutomaticResolution(Text.ResolutionHz)) {
    const Result<double> Resolution = Number(Text.ResolutionHz, "the resolution", ResolutionAllowed());
    if (!Resolution.Ok()) return Resolution.Problem();
    if (Resolution.Value() == 0)
      return Refused("A resolution of 0 Hz cannot be analysed.\r\r" + ResolutionAllowed());
    Choice.ResolutionHz = Resolution.Value();
  }
  Choice.Windows = Text.Windows;
  if (Outcome Problem = CheckSpectrumChoice(Choice)) return *Problem;
  return Choice;
}

SpectrumChoiceText TextOf(const SpectrumChoice& Choice) {
  return {DisplayGeneral(Choice.FromHz), DisplayGeneral(Choice.ToHz),
          Choice.ResolutionHz > 0 ? DisplayGeneral(Choice.ResolutionHz) : std::string(), Choice.Windows};
}

PeakSearch SearchOf(const SpectrumChoice& Choice) {
  PeakSearch Search;
  Search.FromHz = Choice.FromHz;
  Search.ToHz = Choice.ToHz;
  Search.ResolutionHz = Choice.ResolutionHz;
  Search.AveragedWindows = static_cast<size_t>(Choice.Windows);
  return Search;
}
