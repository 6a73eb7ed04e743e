#include "support/Random.h"

#include <chrono>
#include <random>

namespace {

std::mt19937_64 Generator{0};
std::optional<uint64_t> FixedSeed;

uint64_t MillisecondOfDay() {
  using namespace std::chrono;
  const auto Now = system_clock::now().time_since_epoch();
  return static_cast<uint64_t>(duration_cast<milliseconds>(Now).count() % (24LL * 60 * 60 * 1000));
}

}  // namespace

void Randomize() { Generator.seed(FixedSeed ? *FixedSeed : MillisecondOfDay()); }

// 53 random bits scaled into [0, 1): never 1, unlike some library distributions.
double Random() { return static_cast<double>(Generator() >> 11) * 0x1.0p-53; }

int32_t RandomInt(int32_t Range) {
  if (Range < 1) return 0;
  return std::uniform_int_distribution<int32_t>(0, Range - 1)(Generator);
}

void SetFixedRandomSeed(std::optional<uint64_t> Seed) {
  FixedSeed = Seed;
  if (Seed) Generator.seed(*Seed);
}
