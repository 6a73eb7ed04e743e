// SPDX-License-Identifier: GPL-3.0-or-later
// exp(-X) from plain double operations, and the flank terms built on it, held to the error
// bounds that the envelope's choice between double and extended precision relies on.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "EveryPath.h"
#include "synth/FlankTerms.h"
#include "synth/NegativeExp.h"

namespace {

// |Computed - exp(-X)| in units of 2^-53 relative to exp(-X), against long double exp.
double ErrorUnits(double X) {
  const long double Exact = std::exp(-static_cast<long double>(X));
  return static_cast<double>(std::fabs((NegativeExp(X) - Exact) / Exact) * 0x1p53L);
}

class FlankTermBounds : public OnEveryPath {};
INSTANTIATE_TEST_SUITE_P(EveryPath, FlankTermBounds, testing::ValuesIn(AvailableSimdPaths()),
                         PathName);

}  // namespace

TEST(NegativeExp, StaysWithinItsErrorBound) {
  std::vector<double> Arguments = {0, 0x1p-1074, 1e-300, 1e-17, 0.5, 1, NegativeExpLimit};
  // Where the reduced argument is largest: around the odd multiples of ln 2 / 2.
  for (int K = 0; K < 2 * 1022; K += 1 + 2 * (K % 7)) {
    const double Middle = (K + 0.5) * std::numbers::ln2;
    for (double Step = -4; Step <= 4; ++Step)
      if (Middle <= NegativeExpLimit) Arguments.push_back(Middle + Step * 0x1p-44 * Middle);
  }
  std::mt19937_64 Generator(13);
  std::uniform_real_distribution<double> Uniform(0, NegativeExpLimit), Small(0, 4);
  for (int I = 0; I < 2'000'000; ++I)
    Arguments.push_back(I % 2 ? Uniform(Generator) : Small(Generator));

  double Worst = 0, WorstAt = 0;
  for (const double X : Arguments)
    if (const double Error = ErrorUnits(X); Error > Worst) Worst = Error, WorstAt = X;
  RecordProperty("WorstUnits", std::to_string(Worst));
  EXPECT_LE(Worst, NegativeExpErrorUnits) << "at " << WorstAt;
  EXPECT_EQ(NegativeExp(0), 1.0);
}

// Every term lies within half its slack of the term in extended precision: the slack is
// twice the bound, and the envelope leans on the bound alone.
TEST_P(FlankTermBounds, EveryTermLiesWithinHalfItsSlack) {
  struct Case {
    long double Level, Width;
    int64_t First;
    int32_t Count;
  };
  const Case Cases[] = {
      {0.3L, 2425.5L, 1, 1024},        // a default flank near the plateau
      {0.17L, 1323.25L, 7169, 1024},   // its far end, terms far below the floor's spacing
      {-0.29L, 3528.75L, 3073, 1001},  // a lowering peak, a short last row
      {0.6L, 120.125L, 1, 1024},       // squared ratios up to 72
      {0.6L, 38.5L, 1, 1024},          // squared ratios up to 700, the end of the range
      {0.45L, 30.0L, 1, 1024},         // beyond the range: glibc's exp, down to 0
      {0.5L, 4.0e6L, 1, 1024},         // squared ratios near 0
      {1e-300L, 2000.0L, 1, 1024},     // a level near the smallest doubles
      {0.6L, 0.4L, 1, 3},              // a flank of a few samples
  };
  std::vector<double> Terms(1024), Slacks(1024);
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << "level " << static_cast<double>(C.Level) << ", width "
                                    << static_cast<double>(C.Width) << ", from " << C.First);
    const double InverseWidth = 1.0 / static_cast<double>(C.Width);
    FlankTermsOnActivePath(static_cast<double>(C.Level), InverseWidth, C.First, C.Count,
                           Terms.data(), Slacks.data());
    int Outside = 0;
    for (int32_t I = 0; I < C.Count; ++I) {
      const long double X = static_cast<long double>(C.First + I) / C.Width;
      const long double Exact = C.Level * std::exp(-(X * X));
      // Below the smallest normal double the relative bound gives way to a tiny absolute one.
      if (std::fabs(Terms[I] - Exact) > Slacks[I] / 2 + 0x1p-1022L && ++Outside <= 3)
        ADD_FAILURE() << "distance " << C.First + I << ": " << Terms[I] << " against "
                      << static_cast<double>(Exact) << ", slack " << Slacks[I];
    }
    EXPECT_EQ(Outside, 0);
  }
}
