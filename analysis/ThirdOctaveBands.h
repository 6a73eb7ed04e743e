// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The third-octave bands of the hum range, 10 to 200 Hz, and their band-pass filters.
//
// Bands are base ten: the octave ratio is G = 10^(3/10), the exact mid-band frequency of
// band n is 1000 * G^(n/3) Hz = 1000 * 10^(n/10) Hz, its edges lie a sixth of an octave
// either side (fm * G^(-1/6), fm * G^(1/6)). Each band is labelled with its nominal
// frequency (10, 12.5, 16, ... 200 Hz).
//
// Filter: a 3rd-order (6-pole) Butterworth band-pass per band, made from the analogue
// prototype by the bilinear transform with both band edges prewarped, as three cascaded
// biquad sections in double precision, scaled to a gain of exactly 1 at the mid-band
// frequency. At a sample rate of at least four times the band's upper edge its shape
// keeps inside the class 1 acceptance limits of IEC 61260-1:2014.

#include <array>
#include <complex>
#include <optional>
#include <string>
#include <vector>

struct ThirdOctaveBand {
  int Index;          // n in fm = 1000 * 10^(n/10): -10 for 100 Hz
  double NominalHz;   // the label: 10, 12.5, 16, 20, 25, 31.5, 40, ...
  double MidHz;       // exact mid-band frequency
  double LowerHz;     // lower band edge
  double UpperHz;     // upper band edge

  // "31.5", "10", "125": the nominal frequency as printed in tables.
  std::string Label() const;
};

// Band n (fm = 1000 * 10^(n/10) Hz) labelled NominalHz.
ThirdOctaveBand BandNumber(int Index, double NominalHz);

// The 14 bands from 10 Hz to 200 Hz, lowest first.
const std::vector<ThirdOctaveBand>& HumBands();
// The position in HumBands() of the band that holds Hz; none outside 10 to 200 Hz.
std::optional<size_t> HumBandOf(double Hz);

// In seconds: how long every band's filter takes to settle after a sudden start, the time
// in which the slowest decaying pole pair of the lowest band's filter (10 Hz, the
// narrowest) falls by 60 dB: ln(1000) / |Re(s)| of that pole of the analogue design, about
// 2.1 s. A level taken later holds less than a millionth of the start's power.
double FilterSettlingSeconds();

// One second-order section: y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2].
struct Biquad {
  double B0, B1, B2, A1, A2;
};

// A band-pass filter of cascaded biquads with its own state, fed block by block.
class BandPassFilter {
 public:
  // Designs the band's filter for SampleRate (Hz), at least four times its upper edge.
  BandPassFilter(const ThirdOctaveBand& Band, double SampleRate);

  // Filters Count samples and answers the sum of the squares of the filtered samples.
  double PushSumOfSquares(const float* Samples, size_t Count);
  // Filters Count samples into Squares (Count values): the square of each filtered sample.
  void PushSquares(const float* Samples, size_t Count, double* Squares);

  // The complex gain at FrequencyHz (what the design promises, without state).
  std::complex<double> Response(double FrequencyHz) const;

 private:
  // Filters the samples, handing each filtered sample's square to Take.
  template <class Sink>
  void Filter(const float* Samples, size_t Count, Sink Take);

  std::array<Biquad, 3> Sections{};  // one per pole pair of the 6-pole band-pass
  double SampleRate;
  std::array<double, 6> State{};     // two per section
};
