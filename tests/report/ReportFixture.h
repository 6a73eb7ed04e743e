// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small case for the report's tests: a protocol of three matches around 40 Hz with an
// octave check, and a recording of a 40 Hz sine at -20 dBFS in faint noise, 8 seconds.
// With a calibration of 75 dB SPL for a 0 dBFS sine the tone reads 55 dB SPL, 6 dB above
// the UK reference curve at 40 Hz (49 dB, NANR45).

#include <string>

#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/TestHome.h"

struct ReportCase {
  std::string Protocol = TestHomeFolder() + "/HumProtocol_night.txt";
  std::string Recording = TestHomeFolder() + "/night.wav";

  static constexpr double ToneDbfs = -20;
  static constexpr double ReferenceAt40Hz = 49;

  ReportCase() {
    WriteWholeFile(Protocol,
                   "Veltrone protocol on 16.12.2026\r\n\r\nTime\tFrequency / Hz\r\n"
                   "23:01:00\t39.50\r\n23:02:00\t40.00\r\n23:03:00\t40.50\r\n"
                   "# Octave check\t23:04:00\tA 80.00 Hz\tB 40.00 Hz\tC 20.00 Hz\tanswer B\tof saved match 40.50 Hz\r\n"
                   "# Beat finder\t23:05:00\tcentre 40.00 Hz (spectrum peak)\tbeats stopped at 40.02 Hz\toffset "
                   "+0.02 Hz\r\n");
    SyntheticRecording Night;
    Night.Seconds = 8;
    Night.SampleRate = 8000;
    Night.Channels = {{{40, 0.1}}};
    Night.NoiseRms = 0.0005;
    WriteRecording(Recording, Night, Wav16());
  }
};
