// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A measurement microphone's frequency-response file, as their makers and calibration
// services hand them out for Room EQ Wizard: one line per frequency, "Hz dB" or
// "Hz dB phase" (spaces, tabs, a comma or a semicolon between), comment lines starting
// with *, " or #, and in a comment line optionally the microphone's sensitivity:
//   "Sens Factor =-1.378dB, SERNO: 7000000"   (miniDSP: dB off the nominal -18 dBFS for 94 dB SPL)
//   "* Sensitivity -19.4 dBFS @ 94 dB SPL"    (any comment line naming dBFS and 94 dB)
// The dB column is the microphone's response: a -12 dB at 10 Hz means it gives 12 dB
// too little there, so 12 dB is added to what it measured at 10 Hz.

#include <optional>
#include <string>
#include <vector>

#include "support/Failure.h"

// The nominal sensitivity of miniDSP's USB microphones that "Sens Factor" corrects, in
// dBFS of a 94 dB SPL sine at their factory gain.
constexpr double NominalMiniDspDbfsAt94 = -18;

struct ResponsePoint {
  double Hz;  // above 0, rising from point to point
  double Db;  // the microphone's response there
};

struct MicrophoneResponse {
  std::string Path;
  std::string FirstLine;  // the file's first line as it stands: the microphone it is for
  std::vector<ResponsePoint> Points;  // at least one
  std::optional<double> DbfsAt94;     // the level in dBFS a 94 dB SPL sine reads, from the header

  double LowestHz() const { return Points.front().Hz; }
  double HighestHz() const { return Points.back().Hz; }
  bool Covers(double Hz) const { return Hz >= LowestHz() && Hz <= HighestHz(); }
  // The response in dB at Hz, interpolated on a straight line over log frequency between
  // the points around it; none outside the file's range.
  std::optional<double> ResponseAt(double Hz) const;
  // dB SPL of a 0 dBFS sine, from the sensitivity (94 - DbfsAt94); none without one.
  std::optional<double> CalibrationOffsetDb() const;
};

// Reads the file at Path. A failure names the file and what is wrong with it (the line
// of a figure that is no number, frequencies that do not rise, no line of figures).
Result<MicrophoneResponse> ReadMicrophoneResponse(const std::string& Path);
