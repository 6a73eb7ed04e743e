// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/SimdPath.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>

namespace {

bool CpuRuns(SimdPath Path) {
#if defined(__GNUC__) && defined(__x86_64__)
  switch (Path) {
    case SimdPath::Sse2:
      return true;
    case SimdPath::Avx2:
      return __builtin_cpu_supports("avx2");
    case SimdPath::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  }
  return false;
#else
  return Path == SimdPath::Sse2;
#endif
}

SimdPath Chosen() {
  const std::vector<SimdPath> Paths = AvailableSimdPaths();
  const char* Forced = std::getenv("VELTRONE_SIMD");
  if (Forced == nullptr || *Forced == 0) return Paths.back();
  const std::optional<SimdPath> Named = SimdPathNamed(Forced);
  if (Named && std::find(Paths.begin(), Paths.end(), *Named) != Paths.end()) return *Named;
  std::cerr << "VELTRONE_SIMD=" << Forced << " is not a path this computer runs (";
  for (const SimdPath Path : Paths) std::cerr << (Path == Paths[0] ? "" : ", ") << SimdPathName(Path);
  std::cerr << "); using " << SimdPathName(Paths.back()) << ".\n";
  return Paths.back();
}

std::atomic<SimdPath>& Active() {
  static std::atomic<SimdPath> Path{Chosen()};
  return Path;
}

}  // namespace

std::vector<SimdPath> AvailableSimdPaths() {
  std::vector<SimdPath> Paths;
  for (const SimdPath Path : {SimdPath::Sse2, SimdPath::Avx2, SimdPath::Avx512})
    if (CpuRuns(Path)) Paths.push_back(Path);
  return Paths;
}

SimdPath ActiveSimdPath() { return Active().load(std::memory_order_relaxed); }

void UseSimdPath(SimdPath Path) { Active().store(Path, std::memory_order_relaxed); }

std::string SimdPathName(SimdPath Path) {
  switch (Path) {
    case SimdPath::Sse2:
      return "sse2";
    case SimdPath::Avx2:
      return "avx2";
    case SimdPath::Avx512:
      return "avx512";
  }
  return "";
}

std::optional<SimdPath> SimdPathNamed(const std::string& Name) {
  for (const SimdPath Path : {SimdPath::Sse2, SimdPath::Avx2, SimdPath::Avx512})
    if (SimdPathName(Path) == Name) return Path;
  return std::nullopt;
}
