// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/ThirdOctaveBands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/PeakReport.h"

namespace {

constexpr double OctaveRatio = 1.9952623149688795;  // G = 10^(3/10)

// The poles of the analogue band-pass made from the 3rd-order Butterworth low-pass
// (poles on the unit circle) by s -> (s^2 + W0^2) / (B s); one of each conjugate pair.
std::vector<std::complex<double>> BandPassPoles(double W0, double Bandwidth) {
  constexpr int Order = 3;
  std::vector<std::complex<double>> Poles;
  for (int K = 0; K < Order; ++K) {
    const std::complex<double> P =
        std::polar(1.0, std::numbers::pi * (2.0 * K + Order + 1) / (2.0 * Order));
    // s^2 - P B s + W0^2 = 0
    const std::complex<double> Half = P * Bandwidth / 2.0;
    const std::complex<double> Root = std::sqrt(Half * Half - W0 * W0);
    for (const std::complex<double> S : {Half + Root, Half - Root})
      if (S.imag() > 0) Poles.push_back(S);
  }
  return Poles;
}

// Both band edges in rad/s of the analogue design.
struct AnalogueEdges {
  double Lower, Upper;
};

std::vector<std::complex<double>> AnaloguePoles(AnalogueEdges Edges) {
  return BandPassPoles(std::sqrt(Edges.Lower * Edges.Upper), Edges.Upper - Edges.Lower);
}

}  // namespace

ThirdOctaveBand BandNumber(int Index, double NominalHz) {
  const double Mid = 1000 * std::pow(10.0, Index / 10.0);
  const double HalfBand = std::pow(OctaveRatio, 1.0 / 6);
  return {Index, NominalHz, Mid, Mid / HalfBand, Mid * HalfBand};
}

std::string ThirdOctaveBand::Label() const {
  return NominalHz == std::floor(NominalHz) ? FixedPoint(NominalHz, 0) : FixedPoint(NominalHz, 1);
}

const std::vector<ThirdOctaveBand>& HumBands() {
  static const std::vector<ThirdOctaveBand> Bands = {
      BandNumber(-20, 10),  BandNumber(-19, 12.5), BandNumber(-18, 16), BandNumber(-17, 20),
      BandNumber(-16, 25),  BandNumber(-15, 31.5), BandNumber(-14, 40), BandNumber(-13, 50),
      BandNumber(-12, 63),  BandNumber(-11, 80),   BandNumber(-10, 100), BandNumber(-9, 125),
      BandNumber(-8, 160),  BandNumber(-7, 200)};
  return Bands;
}

std::optional<size_t> HumBandOf(double Hz) {
  for (size_t I = 0; I < HumBands().size(); ++I)
    if (Hz >= HumBands()[I].LowerHz && Hz < HumBands()[I].UpperHz) return I;
  return std::nullopt;
}

double FilterSettlingSeconds() {
  const ThirdOctaveBand& Lowest = HumBands().front();
  double SlowestDecay = std::numeric_limits<double>::infinity();
  for (const std::complex<double> Pole :
       AnaloguePoles({2 * std::numbers::pi * Lowest.LowerHz, 2 * std::numbers::pi * Lowest.UpperHz}))
    SlowestDecay = std::min(SlowestDecay, -Pole.real());
  return std::log(1000.0) / SlowestDecay;
}

BandPassFilter::BandPassFilter(const ThirdOctaveBand& Band, double Rate) : SampleRate(Rate) {
  // Bilinear transform s = (1 - z^-1) / (1 + z^-1): analogue frequency tan(pi f / fs).
  const double W1 = std::tan(std::numbers::pi * Band.LowerHz / Rate);
  const double W2 = std::tan(std::numbers::pi * Band.UpperHz / Rate);
  const double Bandwidth = W2 - W1;
  // Each section B s / (s^2 + A1 s + A0), transformed; zeros at z = 1 and z = -1.
  const std::vector<std::complex<double>> Poles = AnaloguePoles({W1, W2});
  for (size_t I = 0; I < Sections.size(); ++I) {
    const double A1 = -2 * Poles[I].real();
    const double A0 = std::norm(Poles[I]);
    const double D0 = 1 + A1 + A0;
    Sections[I] = {Bandwidth / D0, 0, -Bandwidth / D0, (2 * A0 - 2) / D0, (1 - A1 + A0) / D0};
  }
  const double Scale = 1 / std::abs(Response(Band.MidHz));
  for (Biquad& Section : Sections) {
    Section.B0 *= std::cbrt(Scale);
    Section.B2 *= std::cbrt(Scale);
  }
}

double BandPassFilter::PushSumOfSquares(const float* Samples, size_t Count) {
  double Sum = 0;
  Filter(Samples, Count, [&Sum](size_t, double Square) { Sum += Square; });
  return Sum;
}

void BandPassFilter::PushSquares(const float* Samples, size_t Count, double* Squares) {
  Filter(Samples, Count, [Squares](size_t I, double Square) { Squares[I] = Square; });
}

template <class Sink>
void BandPassFilter::Filter(const float* Samples, size_t Count, Sink Take) {
  // Transposed direct form II; the three sections run in one pass over the samples.
  const Biquad F = Sections[0], G = Sections[1], H = Sections[2];
  auto [F1, F2, G1, G2, H1, H2] = State;
  for (size_t I = 0; I < Count; ++I) {
    const double X = Samples[I];
    const double Y1 = F.B0 * X + F1;
    F1 = F.B1 * X - F.A1 * Y1 + F2;
    F2 = F.B2 * X - F.A2 * Y1;
    const double Y2 = G.B0 * Y1 + G1;
    G1 = G.B1 * Y1 - G.A1 * Y2 + G2;
    G2 = G.B2 * Y1 - G.A2 * Y2;
    const double Y3 = H.B0 * Y2 + H1;
    H1 = H.B1 * Y2 - H.A1 * Y3 + H2;
    H2 = H.B2 * Y2 - H.A2 * Y3;
    Take(I, Y3 * Y3);
  }
  State = {F1, F2, G1, G2, H1, H2};
}

std::complex<double> BandPassFilter::Response(double FrequencyHz) const {
  const std::complex<double> Z1 = std::polar(1.0, -2 * std::numbers::pi * FrequencyHz / SampleRate);
  std::complex<double> Gain = 1;
  for (const Biquad& S : Sections)
    Gain *= (S.B0 + S.B1 * Z1 + S.B2 * Z1 * Z1) / (1.0 + S.A1 * Z1 + S.A2 * Z1 * Z1);
  return Gain;
}
