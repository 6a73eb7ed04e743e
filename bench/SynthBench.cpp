// SPDX-License-Identifier: GPL-3.0-or-later
// The road of the hum sound: sine, envelope, file; 60 Hz for 3 s with a ramp of 0.02 s at
// the volume 0.7, and the default envelope.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "synth/Envelope.h"
#include "synth/Wave.h"

namespace {

constexpr double Frequency = 60, Duration = 3, Amplitude = 0.7 * 0.7, Transition = 0.02;

const EnvelopeParams Defaults;

// A folder of its own for the files written, removed at exit.
const std::string& BenchFolder() {
  static const std::string Folder = [] {
    std::string Pattern =
        (std::filesystem::temp_directory_path() / "veltrone-bench-XXXXXX").string();
    return std::string(mkdtemp(Pattern.data()));
  }();
  static const struct Remover {
    ~Remover() { std::filesystem::remove_all(Folder); }
  } Remove;
  return Folder;
}

TWave Hum() {
  TWave Wave;
  static_cast<void>(Wave.GenerateSinus(Frequency, Duration, Amplitude, Transition));
  return Wave;
}

void Check(benchmark::State& State, bool Refused) {
  if (Refused) State.SkipWithError("a step was refused");
}

// Time per sample of the 132300 samples, as a counter in seconds.
void PerSample(benchmark::State& State, int64_t Samples) {
  State.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(Samples),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GenerateSinus(benchmark::State& State) {
  TWave Wave;
  bool Refused = false;
  for (auto _ : State) {
    Refused |= Wave.GenerateSinus(Frequency, Duration, Amplitude, Transition).has_value();
    benchmark::DoNotOptimize(Wave.Left.data());
  }
  Check(State, Refused);
  PerSample(State, Wave.SampleCount);
}
BENCHMARK(BM_GenerateSinus)->Unit(benchmark::kMicrosecond);

// A new random course each time, seeded from the clock as in the program.
void BM_EnvelopeGenerate(benchmark::State& State) {
  const TWave Wave = Hum();
  TEnvelope Envelope;
  Envelope.AdaptToWave(Wave);
  bool Refused = false;
  for (auto _ : State) {
    Refused |= Envelope.Generate(Defaults).has_value();
    benchmark::DoNotOptimize(Envelope.Left.data());
  }
  Check(State, Refused);
}
BENCHMARK(BM_EnvelopeGenerate)->Unit(benchmark::kMicrosecond);

// Absurd but accepted envelope values on the 3 s hum: the work stays bounded by the sound.
void BM_EnvelopeGenerateAbsurd(benchmark::State& State, EnvelopeParams E) {
  const TWave Wave = Hum();
  TEnvelope Envelope;
  Envelope.AdaptToWave(Wave);
  bool Refused = false;
  for (auto _ : State) {
    Refused |= Envelope.Generate(E).has_value();
    benchmark::DoNotOptimize(Envelope.Left.data());
  }
  Check(State, Refused);
}
EnvelopeParams With(double EnvelopeParams::*Field, double Value) {
  EnvelopeParams E;
  E.*Field = Value;
  return E;
}
BENCHMARK_CAPTURE(BM_EnvelopeGenerateAbsurd, MaxLength1000, With(&EnvelopeParams::MaxLength, 1e3))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnvelopeGenerateAbsurd, MaxLength100000,
                  With(&EnvelopeParams::MaxLength, 1e5))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnvelopeGenerateAbsurd, PeaksPerSecond2000,
                  With(&EnvelopeParams::PeaksPerSecond, 2e3))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnvelopeGenerateAbsurd, PeaksPerSecond10000,
                  With(&EnvelopeParams::PeaksPerSecond, 1e4))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnvelopeGenerateAbsurd, Speed1000000, With(&EnvelopeParams::Speed, 1e6))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnvelopeGenerateAbsurd, MaxTransition300,
                  With(&EnvelopeParams::MaxTransition, 300))
    ->Unit(benchmark::kMillisecond);

void BM_DeformWave(benchmark::State& State) {
  TWave Wave = Hum();
  TEnvelope Envelope;
  Envelope.AdaptToWave(Wave);
  bool Refused = false;
  Refused |= Envelope.Generate(Defaults).has_value();
  for (auto _ : State) {
    Envelope.DeformWave(Wave);
    benchmark::DoNotOptimize(Wave.Left.data());
  }
  Check(State, Refused);
  PerSample(State, Wave.SampleCount);
}
BENCHMARK(BM_DeformWave)->Unit(benchmark::kMicrosecond);

void BM_SaveToFile(benchmark::State& State) {
  const TWave Wave = Hum();
  const std::string Path = BenchFolder() + "/Veltrone.wav";
  bool Refused = false;
  for (auto _ : State) Refused |= Wave.SaveToFile(Path).has_value();
  Check(State, Refused);
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMicrosecond);

// The floor for SaveToFile: the same 264644 bytes with one fwrite, replacing the file.
void BM_FwriteBaseline(benchmark::State& State) {
  const std::string Path = BenchFolder() + "/Baseline.wav";
  bool Refused = false;
  Refused |= Hum().SaveToFile(Path).has_value();
  Check(State, Refused);
  std::vector<char> Bytes(std::filesystem::file_size(Path));
  {
    FILE* In = std::fopen(Path.c_str(), "rb");
    if (std::fread(Bytes.data(), 1, Bytes.size(), In) != Bytes.size()) State.SkipWithError("read");
    std::fclose(In);
  }
  for (auto _ : State) {
    FILE* Out = std::fopen(Path.c_str(), "wb");
    std::fwrite(Bytes.data(), 1, Bytes.size(), Out);
    std::fclose(Out);
  }
}
BENCHMARK(BM_FwriteBaseline)->Unit(benchmark::kMicrosecond);

void BM_RoadEnvelopeOff(benchmark::State& State) {
  TWave Wave;
  const std::string Path = BenchFolder() + "/Veltrone.wav";
  bool Refused = false;
  for (auto _ : State) {
    Refused |= Wave.GenerateSinus(Frequency, Duration, Amplitude, Transition).has_value();
    Refused |= Wave.SaveToFile(Path, FileDurability::Scratch).has_value();  // the hum file, as the window writes it
  }
  Check(State, Refused);
}
BENCHMARK(BM_RoadEnvelopeOff)->Unit(benchmark::kMicrosecond);

// The road with the envelope on. Regenerating: every sound gets a new envelope (a changed
// length or setting, or "Generate new envelope"); reusing: a change of volume, or of a
// frequency that keeps the length.
template <bool Regenerating>
void BM_RoadEnvelopeOn(benchmark::State& State) {
  TWave Wave;
  TEnvelope Envelope;
  const std::string Path = BenchFolder() + "/Veltrone.wav";
  bool Refused = false;
  for (auto _ : State) {
    Refused |= Wave.GenerateSinus(Frequency, Duration, Amplitude, Transition).has_value();
    Envelope.AdaptToWave(Wave);
    if constexpr (Regenerating)
      Refused |= Envelope.Generate(Defaults).has_value();
    else
      Refused |= Envelope.GenerateIfChanged(Defaults).has_value();
    Envelope.DeformWave(Wave);
    Refused |= Wave.SaveToFile(Path, FileDurability::Scratch).has_value();
  }
  Check(State, Refused);
}
BENCHMARK(BM_RoadEnvelopeOn<true>)
    ->Name("BM_RoadEnvelopeOnRegenerating")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoadEnvelopeOn<false>)->Name("BM_RoadEnvelopeOnReusing")->Unit(benchmark::kMicrosecond);

}  // namespace
