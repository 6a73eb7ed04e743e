// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instruction sets the sample loops are compiled for, and the one they run with: the
// best the CPU offers, or the one VELTRONE_SIMD names (sse2, avx2, avx512) when the CPU
// has it. Every path computes the same bits.

#include <optional>
#include <string>
#include <vector>

enum class SimdPath { Sse2, Avx2, Avx512 };

// The paths this build has and this CPU runs, from the baseline up.
std::vector<SimdPath> AvailableSimdPaths();
SimdPath ActiveSimdPath();
// For tests and benchmarks: runs the loops on Path (one of AvailableSimdPaths()).
void UseSimdPath(SimdPath Path);

std::string SimdPathName(SimdPath Path);
std::optional<SimdPath> SimdPathNamed(const std::string& Name);
