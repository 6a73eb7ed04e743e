// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/FlankTerms.h"

#include <algorithm>

#include "synth/SimdTargets.h"

namespace {

constexpr double Lanes = FlankRowLanes;

// The recurrence of FlankTerms.h. Distances are whole numbers below 2^53, so First + I is
// exact in double; indices are 32-bit ints because the baseline and AVX2 convert only those
// to double in vector registers.
VELTRONE_ALWAYS_INLINE void RecurrenceTerms(double Level, double InverseWidth, double First,
                                            int32_t Count, double* Terms, double* Slacks) {
  const double S = InverseWidth * InverseWidth;
  const double C = NegativeExp(2 * Lanes * Lanes * S);
  for (int32_t Anchor = 0; Anchor < Count; Anchor += FlankRowLanes * FlankRowsPerAnchor) {
    double T[FlankRowLanes], Q[FlankRowLanes];
    for (int32_t J = 0; J < FlankRowLanes; ++J) {
      const double D = First + static_cast<double>(Anchor + J);
      const double Y = D * InverseWidth;
      T[J] = Level * NegativeExp(Y * Y);
      Q[J] = NegativeExp((2 * Lanes * D + Lanes * Lanes) * S);
    }
    const int32_t End = std::min(Count, Anchor + FlankRowLanes * FlankRowsPerAnchor);
    for (int32_t Row = Anchor; Row < End; Row += FlankRowLanes) {
      for (int32_t J = 0; J < FlankRowLanes; ++J) Terms[Row + J] = T[J];
      for (int32_t J = 0; J < FlankRowLanes; ++J) {
        T[J] *= Q[J];
        Q[J] *= C;
      }
    }
  }
  for (int32_t I = 0; I < Count; ++I) {
    const double Y = (First + static_cast<double>(I)) * InverseWidth;
    Slacks[I] = FlankSlack(Terms[I], Y * Y);
  }
}

using TermsFunction = void (*)(double, double, double, int32_t, double*, double*);

void TermsSse2(double Level, double InverseWidth, double First, int32_t Count, double* Terms,
               double* Slacks) {
  RecurrenceTerms(Level, InverseWidth, First, Count, Terms, Slacks);
}
VELTRONE_TARGET_AVX2 void TermsAvx2(double Level, double InverseWidth, double First, int32_t Count,
                                    double* Terms, double* Slacks) {
  RecurrenceTerms(Level, InverseWidth, First, Count, Terms, Slacks);
}
VELTRONE_TARGET_AVX512 void TermsAvx512(double Level, double InverseWidth, double First,
                                        int32_t Count, double* Terms, double* Slacks) {
  RecurrenceTerms(Level, InverseWidth, First, Count, Terms, Slacks);
}

}  // namespace

void FlankTermsOnActivePath(double Level, double InverseWidth, int64_t First, int32_t Count,
                            double* Terms, double* Slacks) {
  if (Count <= 0) return;
  // Every argument of NegativeExp grows with the distance, so those of the last distance tell
  // whether all lie in its range. Beyond it (flanks a few samples wide), glibc's exp.
  const double Last = static_cast<double>(First + Count - 1);
  const double S = InverseWidth * InverseWidth;
  const double LastY = Last * InverseWidth;
  if (LastY * LastY <= NegativeExpLimit &&
      (2 * Lanes * Last + Lanes * Lanes) * S <= NegativeExpLimit &&
      2 * Lanes * Lanes * S <= NegativeExpLimit) {
    ActiveClone<TermsFunction>(TermsSse2, TermsAvx2, TermsAvx512)(
        Level, InverseWidth, static_cast<double>(First), Count, Terms, Slacks);
    return;
  }
  for (int32_t I = 0; I < Count; ++I)
    Terms[I] = FlankTerm(Level, InverseWidth, First + I, Slacks[I]);
}
