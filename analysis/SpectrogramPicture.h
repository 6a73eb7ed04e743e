// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spectrogram as a picture for files: time from left to right, 10 Hz at the bottom
// to 500 Hz at the top (linear, one pixel row per row of the spectrogram), colour for the
// level (LevelColours.h) over a range of 60 dB, and a colour bar at the right edge. The
// picture's Title and Description text chunks say what it shows: the file, the time
// span, the frequency range and the levels at the bottom and top of the colour bar.

#include <optional>
#include <string>

#include "analysis/LevelScale.h"
#include "analysis/RecordingClock.h"
#include "analysis/Spectrogram.h"
#include "support/PngImage.h"

struct LevelRange {
  double BottomDb = -100;  // dBFS
  double TopDb = -40;      // dBFS
};

// The highest level of the spectrogram rounded up to 5 dB, and 60 dB below it.
LevelRange SpectrogramRange(const Spectrogram& Picture);

// Columns beyond MaxWidth are merged (the mean of their powers) into MaxWidth pixels.
PngImage SpectrogramPicture(const Spectrogram& Picture, const LevelScale& Scale,
                            const std::string& Title, const std::optional<ClockTime>& Start,
                            size_t MaxWidth = 2400);
