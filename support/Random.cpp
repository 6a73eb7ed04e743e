// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace {

std::mt19937_64 Generator{0};
std::optional<uint64_t> FixedSeed;

uint64_t MillisecondOfDay() {
  using namespace std::chrono;
  const auto Now = system_clock::now().time_since_epoch();
  return static_cast<uint64_t>(duration_cast<milliseconds>(Now).count() % (24LL * 60 * 60 * 1000));
}

std::mutex StreamLock;  // for RandomizedStream, called from worker threads

}  // namespace

void Randomize() { Generator.seed(FixedSeed ? *FixedSeed : MillisecondOfDay()); }

// 53 random bits scaled into [0, 1): never 1, unlike some library distributions.
double RandomFrom(std::mt19937_64& Stream) { return static_cast<double>(Stream() >> 11) * 0x1.0p-53; }

double Random() { return RandomFrom(Generator); }

std::mt19937_64 RandomizedStream(uint64_t Draws) {
  const std::lock_guard Lock(StreamLock);
  Randomize();
  std::mt19937_64 Stream = Generator;
  Generator.discard(Draws);
  return Stream;
}

int32_t RandomInt(int32_t Range) {
  if (Range < 1) return 0;
  return std::uniform_int_distribution<int32_t>(0, Range - 1)(Generator);
}

void SetFixedRandomSeed(std::optional<uint64_t> Seed) {
  FixedSeed = Seed;
  if (Seed) Generator.seed(*Seed);
}
