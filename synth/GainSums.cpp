// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/GainSums.h"

#include "synth/SimdTargets.h"

namespace {

template <int Step, bool Constant>
VELTRONE_ALWAYS_INLINE bool AddTerms(float* Gains, const double* Terms, const double* Slacks,
                                     int32_t Count, float* Before) {
  // Gathered without branches, so that the loop runs on vector instructions.
  unsigned AnyNear = 0;
  for (int32_t I = 0; I < Count; ++I) {
    float& Gain = Gains[Step * I];
    const double Sum = Gain + Terms[Constant ? 0 : I];
    Before[I] = Gain;
    Gain = static_cast<float>(Sum);
    AnyNear |= NearFloatMidpoint(Sum, Slacks[Constant ? 0 : I]);
  }
  return AnyNear;
}

template <int Step, bool Constant>
bool AddTermsSse2(float* Gains, const double* Terms, const double* Slacks, int32_t Count,
                  float* Before) {
  return AddTerms<Step, Constant>(Gains, Terms, Slacks, Count, Before);
}
template <int Step, bool Constant>
VELTRONE_TARGET_AVX2 bool AddTermsAvx2(float* Gains, const double* Terms, const double* Slacks,
                                       int32_t Count, float* Before) {
  return AddTerms<Step, Constant>(Gains, Terms, Slacks, Count, Before);
}
template <int Step, bool Constant>
VELTRONE_TARGET_AVX512 bool AddTermsAvx512(float* Gains, const double* Terms, const double* Slacks,
                                           int32_t Count, float* Before) {
  return AddTerms<Step, Constant>(Gains, Terms, Slacks, Count, Before);
}

}  // namespace

template <int Step, bool Constant>
bool AddTermsOnActivePath(float* Gains, const double* Terms, const double* Slacks, int32_t Count,
                          float* Before) {
  return ActiveClone(AddTermsSse2<Step, Constant>, AddTermsAvx2<Step, Constant>,
                     AddTermsAvx512<Step, Constant>)(Gains, Terms, Slacks, Count, Before);
}

// The flanks run both ways, the plateau forwards.
template bool AddTermsOnActivePath<1, false>(float*, const double*, const double*, int32_t, float*);
template bool AddTermsOnActivePath<-1, false>(float*, const double*, const double*, int32_t,
                                              float*);
template bool AddTermsOnActivePath<1, true>(float*, const double*, const double*, int32_t, float*);
