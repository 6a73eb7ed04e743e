// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours of levels in the spectrogram and its colour bar: dark blue for the lowest
// level shown, through purple, red and orange, to pale yellow for the highest.

#include <cstdint>

struct LevelColour {
  uint8_t Red, Green, Blue;
};

// Fraction 0 (the bottom of the range) to 1 (its top); values outside are clamped.
LevelColour ColourOfLevel(double Fraction);
