// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The eight parameters of the random amplitude envelope, in one value: the settings,
// sound profiles, the batch job, the session and the envelope itself share it.

struct EnvelopeParams {
  double PeaksPerSecond = 6;   // peaks per second of sound, before Speed
  double MinHeight = 0.3;      // the base level and the lowest peak, 0 to 1
  double MaxHeight = 0.6;      // the highest peak, 0 to 1
  double MinLength = 0;        // plateau length in seconds, before Speed
  double MaxLength = 0.2;
  double MinTransition = 0.03;  // flank width in seconds, before Speed
  double MaxTransition = 0.08;
  double Speed = 1;             // divides every length and multiplies the peak rate

  bool operator==(const EnvelopeParams&) const = default;
};
