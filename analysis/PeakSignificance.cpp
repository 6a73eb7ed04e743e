// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PeakSignificance.h"

#include <algorithm>
#include <cmath>

namespace {

// Hann windows overlapping by half: the correlation of the spectra of neighbouring windows.
constexpr double NeighbourCorrelation = 0.167;

// The regularized lower incomplete gamma function P(A, X), by its series below A + 1 and
// by the continued fraction of its complement above (Numerical Recipes, 6.2).
double LowerGamma(double A, double X) {
  if (X <= 0) return 0;
  const double LogFront = A * std::log(X) - X - std::lgamma(A);
  if (X < A + 1) {
    double Term = 1 / A, Sum = Term;
    for (int N = 1; N < 1000 && std::fabs(Term) > std::fabs(Sum) * 1e-15; ++N) {
      Term *= X / (A + N);
      Sum += Term;
    }
    return Sum * std::exp(LogFront);
  }
  constexpr double Tiny = 1e-300;
  double B = X + 1 - A, C = 1 / Tiny, D = 1 / B, H = D;
  for (int N = 1; N < 1000; ++N) {
    const double An = -N * (N - A);
    B += 2;
    D = An * D + B;
    if (std::fabs(D) < Tiny) D = Tiny;
    C = B + An / C;
    if (std::fabs(C) < Tiny) C = Tiny;
    D = 1 / D;
    const double Step = D * C;
    H *= Step;
    if (std::fabs(Step - 1) < 1e-15) break;
  }
  return 1 - std::exp(LogFront) * H;
}

// The ratio R with P(nu / 2, nu R / 2) = Probability: the quantile of chi-square over nu.
double ChiSquareOverNuQuantile(double Nu, double Probability) {
  double Low = 0, High = 1;
  while (LowerGamma(Nu / 2, Nu * High / 2) < Probability) High *= 2;
  for (int Step = 0; Step < 200; ++Step) {
    const double Middle = (Low + High) / 2;
    (LowerGamma(Nu / 2, Nu * Middle / 2) < Probability ? Low : High) = Middle;
  }
  return (Low + High) / 2;
}

}  // namespace

double WelchDegreesOfFreedom(size_t Windows) {
  const double K = static_cast<double>(std::max<size_t>(1, Windows));
  return 2 * K / (1 + 2 * NeighbourCorrelation * NeighbourCorrelation * (1 - 1 / K));
}

double SignificantProminenceDb(size_t Windows, double Cells, double FalseAlarm) {
  const double Nu = WelchDegreesOfFreedom(Windows);
  const double PerCell = FalseAlarm / std::max(1.0, Cells);
  const double Exceeded = ChiSquareOverNuQuantile(Nu, 1 - PerCell);
  const double Median = ChiSquareOverNuQuantile(Nu, 0.5);
  return 10 * std::log10(Exceeded / Median);
}
