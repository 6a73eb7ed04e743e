// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Number entry and display: tolerant of a comma or a point on entry, always a point on
// display; clamping and the ratio comparison the windows share.

#include <cstdint>
#include <string>

// Parses Text as a number (three attempts: as typed, commas made points, points made
// commas). Code 0 on success; the position of the first offending character (from 1),
// or the length + 1 when the text ends too early, on failure; -1 for an empty text.
// Value changes only on success.
void ParseFloat(const std::string& Text, double& Value, int32_t& Code);

// One locale-independent conversion: blanks, an optional sign, digits with an optional
// Separator and fraction, an optional exponent (E or e, optional sign, digits), then the
// end of the text; a missing number part counts as 0. Returns 0 and sets Value on
// success; else the position of the first character that does not fit (from 1), the
// length + 1 when the text ends too early, or the position of the number's first
// character when it is too large for a double. Value changes only on success.
int32_t ConvertFloat(const std::string& Text, char Separator, double& Value);

// Text with every comma replaced by a point.
std::string CommaToPoint(const std::string& Text);

// N in decimal with at least Width digits (the sign comes on top).
std::string IntToStrPadded(int32_t N, int32_t Width);

// X limited to [Lo, Hi]; the bounds are swapped when Lo > Hi; a NaN becomes Lo.
void Clamp(double& X, double Lo, double Hi);
void SwapDoubles(double& A, double& B);

// True when A and B are equal within a ratio of 1 +- 0.0001 (B == 0: A < 1e-11).
bool NearlyEqual(float A, float B);

// Fixed form with exactly two decimals and the locale's decimal separator; a value
// with more than 8 integer digits comes out in exponent form.
std::string FormatFixed(double Value);
// Shortest general form with at most 15 significant digits and the locale's separator.
std::string FormatGeneral(double Value);

// The display forms: as above with any comma made a point.
std::string DisplayFixed(double Value);    // frequencies: "60.00"
std::string DisplayGeneral(double Value);  // settings in fields: "0.3", "6"
