// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a phone does to a recording, found in the recording itself. A phone's voice path
// filters the sound below some 50 to 100 Hz and controls its level automatically; both
// leave marks in the third-octave bands:
// - a roll-off: from some band up the Leq of three bands lies level within 6 dB, and
//   below it the two bands fall, by at least 10 dB together (15 dB an octave), as below
//   a high-pass filter's corner, while a tone's band, whose neighbours fall away on
//   either side, has no level above it;
// - level control: the second-by-second level of a steady band sinks while the bands an
//   octave and more away grow loud, so the two move against each other (Pearson r of
//   their 1 s levels in dB of -0.65 or lower, both swinging by 6 dB or more, the band's
//   Leq within 30 dB of the loudest band's), where a steady sound and other sounds in a
//   room are independent or rise together.

#include <cstddef>
#include <optional>
#include <string>

#include "analysis/BandLevelMeter.h"
#include "analysis/BandStatistics.h"

struct PhoneTraits {
  // The band below which the recording falls off (an index of HumBands()); none when its
  // floor keeps up down to the lowest measured band.
  std::optional<size_t> RollOffBand;
  // The band whose level follows the others' loudness; none without such a band.
  std::optional<size_t> LevelControlledBand;

  // "the recording falls off below 80 Hz: bands below it are not measured"; empty without.
  std::string RollOffNote() const;
  // "the recording's level follows the sound's loudness (automatic level control): ...";
  // empty without.
  std::string LevelControlNote() const;
};

// Of the 1 s values of Meter and the band figures Bands (both uncorrected or both
// corrected alike). Level control needs at least 20 complete seconds.
PhoneTraits FindPhoneTraits(const BandLevelMeter& Meter, const BandTable& Bands);
