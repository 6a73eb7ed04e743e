// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/analysis/PhoneSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double Rate = PhoneSignalRate;
}  // namespace

std::vector<float> WhiteNoise(double Seconds, double Rms, uint32_t Seed) {
  std::vector<float> Samples(static_cast<size_t>(Seconds * Rate));
  for (float& Sample : Samples) {
    Seed = Seed * 1664525u + 1013904223u;
    Sample = static_cast<float>(Rms * std::sqrt(12.0) *
                                (static_cast<double>(Seed >> 8) / (1 << 24) - 0.5));
  }
  return Samples;
}

void AddSine(std::vector<float>& Samples, double Hz, double Amplitude) {
  for (size_t I = 0; I < Samples.size(); ++I)
    Samples[I] += static_cast<float>(
        Amplitude * std::sin(2 * std::numbers::pi * Hz * static_cast<double>(I) / Rate));
}

void HighPass(std::vector<float>& Samples, double CornerHz) {
  for (const double Q : {0.5411961, 1.3065630}) {
    const double W = 2 * std::numbers::pi * CornerHz / Rate, Alpha = std::sin(W) / (2 * Q),
                 C = std::cos(W);
    const double A0 = 1 + Alpha;
    const double B0 = (1 + C) / 2 / A0, B1 = -(1 + C) / A0, B2 = B0, A1 = -2 * C / A0,
                 A2 = (1 - Alpha) / A0;
    double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    for (float& Sample : Samples) {
      const double X = Sample, Y = B0 * X + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
      X2 = X1, X1 = X, Y2 = Y1, Y1 = Y;
      Sample = static_cast<float>(Y);
    }
  }
}

void LevelControl(std::vector<float>& Samples, double Target) {
  const double Attack = 1 - std::exp(-1 / (0.05 * Rate)), Release = 1 - std::exp(-1 / (1.0 * Rate));
  double Power = Target * Target;
  for (float& Sample : Samples) {
    const double Square = static_cast<double>(Sample) * Sample;
    Power += (Square > Power ? Attack : Release) * (Square - Power);
    Sample = static_cast<float>(Sample * Target / std::sqrt(std::max(Power, 1e-12)));
  }
}
