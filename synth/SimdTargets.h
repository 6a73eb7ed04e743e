#pragma once
// Attributes that compile one function for a wider instruction set than the baseline;
// the inline functions it calls are compiled into it. The rounding stays that of single
// operations: no fused multiply-add is allowed (the synth library builds with
// -ffp-contract=off, which holds for these clones too).

#if defined(__GNUC__) && defined(__x86_64__)
#define VELTRONE_HAS_SIMD_CLONES 1
#define VELTRONE_TARGET_AVX2 [[gnu::target("avx2")]]
#define VELTRONE_TARGET_AVX512 \
  [[gnu::target("avx512f,avx512dq,avx512bw,avx512vl,prefer-vector-width=512")]]
#define VELTRONE_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define VELTRONE_HAS_SIMD_CLONES 0
#define VELTRONE_ALWAYS_INLINE inline
#endif
