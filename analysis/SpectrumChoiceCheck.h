// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The band, resolution and averaging typed into the spectrum window, checked, and turned
// into the peak search that analyses with them.

#include <string>

#include "analysis/PeakFinder.h"
#include "settings/SpectrumSettings.h"
#include "support/Failure.h"

// The highest frequency a band may reach, in Hz.
constexpr double HighestBandHz = 20000;
// The resolutions that may be asked for, in Hz.
constexpr double FinestResolutionHz = 0.001;
constexpr double CoarsestResolutionHz = 10;
constexpr int MaxAveragedWindows = 100;

struct SpectrumChoiceText {
  std::string FromHz, ToHz;
  std::string ResolutionHz;  // empty or "auto": automatic
  int Windows = 5;
};

// True for a resolution text that asks for the automatic resolution: empty, "auto" or
// "automatic" (any case, blanks ignored).
bool IsAutomaticResolution(const std::string& Text);

// The choice, with a point or a comma in the numbers; or the box that says which value is
// refused and what is allowed: From 0 Hz or more; To above From by MinBandWidthHz at least
// and at most HighestBandHz; a resolution from FinestResolutionHz to CoarsestResolutionHz;
// 1 to MaxAveragedWindows windows.
Result<SpectrumChoice> ReadSpectrumChoice(const SpectrumChoiceText& Text);
// The same checks for a choice read from the settings file.
Outcome CheckSpectrumChoice(const SpectrumChoice& Choice);
// The text of Choice's fields, as ReadSpectrumChoice reads it back.
SpectrumChoiceText TextOf(const SpectrumChoice& Choice);

// The search of the default peak search with Choice's band, resolution and windows.
PeakSearch SearchOf(const SpectrumChoice& Choice);
