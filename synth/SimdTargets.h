// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Attributes that compile one function for a wider instruction set than the baseline;
// the inline functions it calls are compiled into it. The rounding stays that of single
// operations: no fused multiply-add is allowed (the synth library builds with
// -ffp-contract=off, which holds for these clones too). A compiler without them builds the
// clones as copies of the baseline, so callers need no conditions of their own.

#include "synth/SimdPath.h"

#if defined(__GNUC__) && defined(__x86_64__)
#define VELTRONE_TARGET_AVX2 [[gnu::target("avx2")]]
#define VELTRONE_TARGET_AVX512 \
  [[gnu::target("avx512f,avx512dq,avx512bw,avx512vl,prefer-vector-width=512")]]
#define VELTRONE_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define VELTRONE_TARGET_AVX2
#define VELTRONE_TARGET_AVX512
#define VELTRONE_ALWAYS_INLINE inline
#endif

// The clone of a function for Path, from its baseline, AVX2 and AVX-512 builds.
template <class Function>
Function CloneFor(SimdPath Path, Function Baseline, Function Avx2, Function Avx512) {
  switch (Path) {
    case SimdPath::Avx512:
      return Avx512;
    case SimdPath::Avx2:
      return Avx2;
    case SimdPath::Sse2:
      break;
  }
  return Baseline;
}

// The clone for the path the loops run with.
template <class Function>
Function ActiveClone(Function Baseline, Function Avx2, Function Avx512) {
  return CloneFor(ActiveSimdPath(), Baseline, Avx2, Avx512);
}
