// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process-wide pseudo-random generator (std::mt19937_64). Randomize seeds it from
// the time of day in milliseconds, unless a test has fixed the seed.

#include <cstdint>
#include <optional>
#include <random>

void Randomize();
// A uniform number in [0, 1).
double Random();
// A uniform whole number from 0 to Range - 1 (0 when Range < 1).
int32_t RandomInt(int32_t Range);

// For work on several threads: Randomize, then a copy of the generator that gives the
// next Draws numbers Random would give, while the shared generator moves past them.
std::mt19937_64 RandomizedStream(uint64_t Draws);
// A uniform number in [0, 1) from Stream, as Random draws it.
double RandomFrom(std::mt19937_64& Stream);

// For tests: seed the generator now, and make every later Randomize use the same seed
// (std::nullopt returns Randomize to the clock).
void SetFixedRandomSeed(std::optional<uint64_t> Seed);
