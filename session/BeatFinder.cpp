// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/BeatFinder.h"

#include <algorithm>
#include <cmath>

#include "session/BeatTone.h"

namespace {

// Offsets are kept to 0.001 Hz, so that steps added up do not drift.
double Rounded(double Hz) { return std::round(Hz * 1000) / 1000; }

}  // namespace

void BeatFinder::Begin(double Centre, double StartOffsetHz, bool Above) {
  CentreHz = Centre;
  OffsetHz = StartingOffset(StartOffsetHz, Above);
  Lowest.reset();
  Highest.reset();
}

Outcome BeatFinder::MoveTo(double StartOffsetHz, bool Above) {
  OffsetHz = StartingOffset(StartOffsetHz, Above);
  return Follow();
}

double BeatFinder::StartingOffset(double StartOffsetHz, bool Above) const {
  const double Size = std::clamp(StartOffsetHz, MinStartOffsetHz, MaxBeatOffsetHz);
  return Held(Above ? Size : -Size);
}

Outcome BeatFinder::Step(int Steps, double StepHz) {
  OffsetHz = Held(OffsetHz + Steps * StepHz);
  return Follow();
}

double BeatFinder::Held(double Offset) const {
  const double Floor = std::max(-MaxBeatOffsetHz, -CentreHz / 2);
  return Rounded(std::clamp(Offset, Floor, MaxBeatOffsetHz));
}

Outcome BeatFinder::Follow() {
  if (Now == Sound::Nothing) return {};
  return Play(Now, LastAmplitude);
}

Outcome BeatFinder::PlayTone(double Amplitude) { return Play(Sound::Tone, Amplitude); }

Outcome BeatFinder::PlayDemonstration(double Amplitude) { return Play(Sound::Demonstration, Amplitude); }

Outcome BeatFinder::Play(Sound What, double Amplitude) {
  Result<ToneLoop> Loop = What == Sound::Tone ? MakeToneLoop({Tone()}, Amplitude)
                                              : MakeToneLoop({CentreHz, Tone()}, Amplitude);
  if (!Loop.Ok()) return Loop.Problem();
  if (Outcome Problem = Output.Loop(ShareSamples(std::move(Loop.Value().Samples)))) {
    Stop();
    return Problem;
  }
  Now = What;
  LastAmplitude = Amplitude;
  Played = Loop.Value().PlayedHz;
  if (What == Sound::Tone) NoteOffset();
  return {};
}

void BeatFinder::NoteOffset() {
  Lowest = std::min(Lowest.value_or(OffsetHz), OffsetHz);
  Highest = std::max(Highest.value_or(OffsetHz), OffsetHz);
}

void BeatFinder::Stop() {
  if (Now != Sound::Nothing) Output.Stop();
  Now = Sound::Nothing;
  Played.clear();
}
