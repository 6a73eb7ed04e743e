// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calibration offset from a recording of a sound calibrator: a steady tone of a known
// level (94 or 114 dB SPL) at 1 kHz or 250 Hz on the microphone.
//
// The tone's level is measured in the third-octave band around it, in the convention of
// LevelScale (a sine reads the dBFS of its peak amplitude), and the offset is the
// calibrator's level minus that: a tone of peak amplitude 0.5 (-6.02 dBFS) from a 94 dB
// calibrator gives 100.02, "a 0 dBFS sine is 100.02 dB SPL". (A calibrator's level is an
// RMS level; a sine's RMS lies 3.01 dB below its peak, and the peak convention of dBFS
// lies the same 3.01 dB above the RMS in dB re full scale: the two cancel.)
//
// The first second (the filters settling) is left out. A recording is refused, with the
// reason, when it is shorter than three seconds, clips, holds no tone near 250 Hz or
// 1 kHz, holds other sound of more than a fifth of the tone's power, when a second holds
// no tone (silent), or when the tone's 1-second levels vary by more than 1 dB.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/ThirdOctaveBands.h"

struct CalibrationResult {
  bool Ok = false;
  std::string Message;    // for the user: what was found, or why the recording is refused
  double OffsetDb = 0;    // dB SPL of a 0 dBFS sine
  double ToneHz = 0;      // nominal: 250 or 1000
  double ToneLevelDbfs = 0;
};

// Fed block by block.
class CalibratorTone {
 public:
  explicit CalibratorTone(double SampleRate);

  void Push(const float* Samples, size_t Count);
  // CalibratorDb: the calibrator's level in dB SPL. Name stands for the recording in messages.
  CalibrationResult Result(double CalibratorDb, const std::string& Name) const;

 private:
  struct Second {
    double Tone250 = 0, Tone1000 = 0;  // sums of squares in the two bands
    double Sum = 0, Squares = 0;       // of the samples, for the broadband power
  };
  size_t FramesPerSecond;
  // The bands around the two tones; a band the rate cannot hold stays empty.
  std::optional<BandPassFilter> Band250, Band1000;
  std::vector<Second> Seconds;  // complete seconds
  Second Current;
  size_t CurrentFrames = 0;
  float Peak = 0;
};

// The whole file, its channel Channel (1 for the first); a file that cannot be read, or
// has no such channel, gives its reason as the message.
CalibrationResult CalibrateFromFile(const std::string& Path, double CalibratorDb, int Channel = 1);
