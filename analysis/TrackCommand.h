// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frequency track of a hum and when it is there, of veltrone-analyse (--track,
// --presence, --step, --mains, --prominence): the source road of the command line.

#include <optional>
#include <string>
#include <vector>

#include "analysis/EvidenceCommand.h"

struct TrackOptions {
  double HumHz = 0;                     // --track: the hum's frequency to start from
  double StepSeconds = 10;              // --step
  std::optional<double> GridHz;         // --mains: 50 or 60; none: whichever the recording holds
  bool Presence = false;                // --presence: the periods instead of the steps
  double PresenceProminenceDb = 10;     // --prominence: of a step that counts as present
  std::optional<double> CalibrationDb;  // --calibration: levels in dB SPL
  std::string Format = "text";          // text or tsv
};

// Tracks the hum in each file and prints its steps (or its presence) to standard output,
// each failure (naming the file) to standard error, and goes on with the next file;
// answers true when every file was tracked.
bool PrintTracks(const std::vector<std::string>& Files, const TrackOptions& Options,
                 const EvidenceProgress& Progress);
