// SPDX-License-Identifier: GPL-3.0-or-later
// The generators compute most samples and gains in double precision and only a few in
// extended precision; these tests hold them to the plain extended-precision definitions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "EveryPath.h"
#include "ReferenceSynth.h"
#include "support/Random.h"
#include "synth/Envelope.h"
#include "synth/SimdPath.h"
#include "synth/Wave.h"

namespace {

struct SinusCase {
  double Frequency, Duration, Amplitude, Transition;
};

std::vector<int16_t> Generated(const SinusCase& C) {
  TWave Wave;
  EXPECT_FALSE(Wave.GenerateSinus(C.Frequency, C.Duration, C.Amplitude, C.Transition));
  EXPECT_EQ(Wave.Right, Wave.Left);
  return Wave.Left;
}

// The index of the first differing sample, or -1.
int64_t FirstDifference(const std::vector<int16_t>& A, const std::vector<int16_t>& B) {
  if (A.size() != B.size()) return static_cast<int64_t>(std::min(A.size(), B.size()));
  const auto Mismatch = std::mismatch(A.begin(), A.end(), B.begin());
  return Mismatch.first == A.end() ? -1 : Mismatch.first - A.begin();
}

class SinusExactness : public OnEveryPath {};
INSTANTIATE_TEST_SUITE_P(EveryPath, SinusExactness, testing::ValuesIn(AvailableSimdPaths()),
                         PathName);

}  // namespace

TEST_P(SinusExactness, SinusMatchesTheExtendedPrecisionDefinition) {
  const SinusCase Cases[] = {
      {60, 3, 0.7 * 0.7, 0.02},  // the default hum
      {47.3, 3, 0.7, 0.05},      // trimmed duration
      {11025, 0.001, 0.5, 0},    // exact quarter turns
      {100, 1, 1.0, 0},          // saturation
      {100, 0.1, 0.6, 0.07},     // ramps longer than half the sound
      {11025, 0.001, 0.5, 1.0},  // pure fade-out
      {60, 1, 0.5, -0.1},        // no fade
      {-440, 1, 0.7, 0.01},      // negative frequency
      {2640, 0.1, 0.01, 0.02},   // the beep
      {19999.7, 30, 0.7, 0.2},   // high phases
      {1e15, 3e-15, 0.5, 0},     // beyond the fast path's range
  };
  for (const SinusCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Frequency << " Hz " << C.Duration << " s amplitude "
                                    << C.Amplitude << " transition " << C.Transition);
    EXPECT_EQ(FirstDifference(Generated(C),
                              ReferenceSinus(C.Frequency, C.Duration, C.Amplitude, C.Transition)),
              -1);
  }
}

TEST_P(SinusExactness, SinusMatchesTheDefinitionForRandomArguments) {
  std::mt19937_64 Draw(20240611);
  std::uniform_real_distribution<double> Frequency(1, 22000), Amplitude(0, 1), Transition(0, 0.2);
  for (int I = 0; I < 100; ++I) {
    const SinusCase C{Frequency(Draw), 0.25, Amplitude(Draw), Transition(Draw)};
    SCOPED_TRACE(testing::Message() << C.Frequency << " Hz amplitude " << C.Amplitude
                                    << " transition " << C.Transition);
    ASSERT_EQ(FirstDifference(Generated(C),
                              ReferenceSinus(C.Frequency, C.Duration, C.Amplitude, C.Transition)),
              -1);
  }
}

// Over 20 million samples the phase grows large enough that a plain double computation
// rounds hundreds of samples differently from the definition.
TEST_P(SinusExactness, SinusMatchesTheDefinitionWhereDoublePrecisionFails) {
  const SinusCase C{997.3, 20'000'000 / 44100.0, 0.5, 0.02};
  const std::vector<int16_t> Expected =
      ReferenceSinus(C.Frequency, C.Duration, C.Amplitude, C.Transition);
  ASSERT_GT(Expected.size(), 19'999'000u);

  const std::vector<int16_t> Samples = Generated(C);
  EXPECT_EQ(FirstDifference(Samples, Expected), -1);

  int64_t PlainDoubleMisses = 0;
  const auto Count = static_cast<int64_t>(Expected.size());
  const double Ramp = 882;
  for (int64_t I = 0; I < Count; ++I) {
    double Gain = 1;
    if (I < Ramp) Gain = I / Ramp;
    if (Count - 1 - I < Ramp) Gain = (Count - 1 - I) / Ramp;
    const double Value = ((32768 * C.Amplitude) * Gain) *
                         std::sin(((I * C.Frequency) / 44100) * 2 * std::numbers::pi);
    PlainDoubleMisses += std::nearbyint(Value) != Expected[I];
  }
  EXPECT_GT(PlainDoubleMisses, 0);
}

namespace {

std::vector<float> GeneratedEnvelope(int32_t SampleCount, const EnvelopeParams& E) {
  TWave Wave;
  Wave.SampleCount = SampleCount;
  TEnvelope Envelope;
  Envelope.AdaptToWave(Wave);
  EXPECT_FALSE(Envelope.Generate(E));
  return Envelope.Left;
}

bool SameBits(const std::vector<float>& A, const std::vector<float>& B) {
  return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(float)) == 0;
}

// The envelope's flank terms and sums have their own loops on each instruction set.
class EnvelopeExactness : public OnEveryPath {};
INSTANTIATE_TEST_SUITE_P(EveryPath, EnvelopeExactness, testing::ValuesIn(AvailableSimdPaths()),
                         PathName);

}  // namespace

TEST_P(EnvelopeExactness, EnvelopeMatchesTheExtendedPrecisionDefinition) {
  struct Case {
    int32_t SampleCount;
    EnvelopeParams Parameters;
    int Seeds;
  };
  const Case Cases[] = {
      {132300, {6, 0.3, 0.6, 0, 0.2, 0.03, 0.08, 1}, 12},   // the defaults
      {132300, {6, 0, 0.9, 0, 0.2, 0.03, 0.08, 2.5}, 6},    // from zero, faster
      {132300, {20, 0.1, 1, 0.1, 0.5, 0.001, 0.01, 1}, 6},  // clipping, narrow flanks
      {44100, {10, 0.2, 0.7, 0.5, 2, 0.05, 0.2, 1}, 6},  // plateaus and flanks wider than the sound
      {7350, {60, 0.3, 0.6, 0, 0.2, 0.03, 0.08, 1}, 6},  // a short sound
      {132300, {6, 0.6, 0.3, 0, 0.2, 0.03, 0.08, 1}, 2},  // heights swapped: peaks lower the gains
      {132300, {6, 0.3, 0.6, 0, 0.2, 0, 0, 1}, 3},        // no flanks
      {132300, {6, 0.3, 0.6, 0, 0, 0.00001, 0.00002, 1}, 3},  // flanks of a sample or two
      // Plateaus and flanks wrapping around the gains hundreds of times: small levels that
      // climb through binades without saturating, from 0 and from a floor; levels that
      // saturate; swapped heights that lower the gains below 0.
      {441, {300, 0.3, 0.30001, 5, 20, 0, 0, 1}, 2},
      {441, {300, 0, 0.00001, 5, 20, 0, 0, 1}, 2},
      {441, {300, 0.3, 0.6, 5, 20, 0, 0, 1}, 1},
      {441, {100, 0.6, 0.59999, 5, 20, 0, 0, 1}, 2},
      {441, {200, 0.3, 0.3001, 0, 0.01, 0.2, 0.5, 1}, 2},
      {441, {200, 0, 0.001, 0, 0.01, 0.2, 0.5, 1}, 2},
      {441, {200, 0.3, 0.6, 0, 0.01, 0.2, 0.5, 1}, 1},
  };
  for (const Case& C : Cases) {
    for (int Seed = 1; Seed <= C.Seeds; ++Seed) {
      SCOPED_TRACE(testing::Message() << C.SampleCount << " samples, "
                                      << C.Parameters.PeaksPerSecond << " peaks/s, seed " << Seed);
      SetFixedRandomSeed(Seed);
      const std::vector<float> Gains = GeneratedEnvelope(C.SampleCount, C.Parameters);
      EXPECT_TRUE(SameBits(Gains, ReferenceEnvelope(C.SampleCount, C.Parameters)));
    }
  }
}

TEST(SimdPaths, TheBaselineIsAlwaysThereAndEveryPathHasItsName) {
  const std::vector<SimdPath> Paths = AvailableSimdPaths();
  ASSERT_FALSE(Paths.empty());
  EXPECT_EQ(Paths.front(), SimdPath::Sse2);
  for (const char* Name : {"sse2", "avx2", "avx512"})
    EXPECT_EQ(SimdPathName(SimdPathNamed(Name).value()), Name);
  EXPECT_EQ(SimdPathNamed("AVX2"), std::nullopt);
}
