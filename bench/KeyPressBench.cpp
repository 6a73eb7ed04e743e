// SPDX-License-Identifier: GPL-3.0-or-later
// The road of a frequency key (F5/F6) as the main window runs it: the session's SetFreq
// asks the window for edited envelope fields, computes the hum, writes the hum file and
// hands the samples to the output from memory.
// One iteration is one key press; the repetitions give the median per press.
// Runs offscreen with SDL's dummy audio driver in a throw-away home folder.

#include <QApplication>
#include <QCheckBox>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

#include "app/FrmMain.h"
#include "bench/ThrowAwayHome.h"
#include "settings/Options.h"

namespace {

TFrmMain* Window = nullptr;

void PrepareHum(bool EnvelopeOn, bool AutoDuration, double StartFrequency) {
  Window->findChild<QCheckBox*>(QStringLiteral("ChBEnvOn"))->setChecked(EnvelopeOn);
  Window->Settings().AutoSoundDuration = AutoDuration;
  Window->Session().PlayFrequency(StartFrequency);  // the first sound, and the envelope
}

// Alternates F5 and F6, so the frequency moves between two neighbours.
void PressFrequencyKeys(benchmark::State& State) {
  bool Up = true;
  for (auto _ : State) {
    if (Up)
      Window->Session().FreqUp(1);
    else
      Window->Session().FreqDown(1);
    Up = !Up;
  }
  if (!Window->Session().Playing()) State.SkipWithError("the hum did not reach the player");
}

// 60 and 61 Hz both fill exactly 3 s, so the envelope is kept from press to press.
void EnvelopeOn3s(benchmark::State& State) {
  PrepareHum(true, true, 60);
  PressFrequencyKeys(State);
}

// 47.3 and 48.3 Hz trim 3 s to different lengths: a new envelope at every press.
void EnvelopeOn3sNewEnvelope(benchmark::State& State) {
  PrepareHum(true, true, 47.3);
  PressFrequencyKeys(State);
}

void EnvelopeOff3s(benchmark::State& State) {
  PrepareHum(false, false, 60);
  PressFrequencyKeys(State);
}

// The default with the envelope off: ten periods.
void EnvelopeOffAutoDuration(benchmark::State& State) {
  PrepareHum(false, true, 60);
  PressFrequencyKeys(State);
}

void PerPress(benchmark::internal::Benchmark* Bench) {
  Bench->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(60)->ReportAggregatesOnly();
}

BENCHMARK(EnvelopeOn3s)->Apply(PerPress);
BENCHMARK(EnvelopeOn3sNewEnvelope)->Apply(PerPress);
BENCHMARK(EnvelopeOff3s)->Apply(PerPress);
BENCHMARK(EnvelopeOffAutoDuration)->Apply(PerPress);

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string Home = EnterThrowAwayHome();

  int Result = 0;
  {
    QApplication Application(argc, argv);
    TFrmMain FrmMain;
    Window = &FrmMain;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
      Result = 1;
    else
      benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Window = nullptr;
  }
  std::error_code Ignored;
  fs::remove_all(Home, Ignored);
  return Result;
}
