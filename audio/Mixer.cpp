// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The raised-cosine gain of a sound that began fading Elapsed frames ago: 1 down to 0.
float FadeGain(uint64_t Elapsed) {
  static const auto Table = [] {
    std::array<float, Mixer::FadeFrames> Gains{};
    for (size_t I = 0; I < Mixer::FadeFrames; ++I)
      Gains[I] = static_cast<float>(
          0.5 * (1 + std::cos(std::numbers::pi * double(I) / Mixer::FadeFrames)));
    return Gains;
  }();
  return Elapsed < Mixer::FadeFrames ? Table[Elapsed] : 0.0f;
}

}  // namespace

int16_t Mixer::Voice::Next() {
  if (Position >= Size()) {
    if (!Looping || Size() == 0) return 0;
    Position = 0;
  }
  return (*Samples)[Position++];
}

bool Mixer::Playing() const { return Current.Audible() && !StopPending; }

bool Mixer::Silent() const { return !Current.Audible() && FadingSum == 0 && !StopPending; }

// The current sound and every fading one start (or restart) a common fade at frame At,
// each from the gain it has there.
void Mixer::FadeOutAt(uint64_t At) {
  const float Fall = FadeGain(At - FadeStart);
  float Sum = Silence *= Fall;
  for (Voice& V : Fading) Sum += V.Base *= Fall;
  if (Current.Audible()) {
    // Into a silent slot, or else in place of the quietest sound; the slot's samples go
    // to Current, which is no longer played, and are released by the next Start.
    Voice& Slot = *std::min_element(Fading.begin(), Fading.end(),
                                    [](const Voice& A, const Voice& B) { return A.Base < B.Base; });
    Sum -= Slot.Base;
    std::swap(Slot, Current);
    Slot.Base = std::max(0.0f, 1 - FadingSum * Fall);  // the gain it had as current sound
    Sum += Slot.Base;
    Current.Position = Current.Size();
    Current.Looping = false;
  }
  FadingSum = Sum;
  FadeStart = At;
  StopPending = false;
}

int16_t Mixer::NextFrame() {
  if (StopPending && Delivered == StopAt) FadeOutAt(Delivered);
  float Mix = 0;
  float CurrentGain = 1;
  if (FadingSum > 0) {
    const float Fall = FadeGain(Delivered - FadeStart);
    for (Voice& V : Fading)
      if (V.Base > 0) Mix += V.Base * Fall * float(V.Next());
    CurrentGain = 1 - FadingSum * Fall;
  }
  Mix += CurrentGain * float(Current.Next());
  ++Delivered;
  return static_cast<int16_t>(std::clamp(std::lrint(Mix), -32768L, 32767L));
}

void Mixer::Fill(std::span<int16_t> Out) {
  for (int16_t& Frame : Out) Frame = NextFrame();
  // The last fade's end silences the faded sounds.
  if (FadingSum > 0 && Delivered - FadeStart >= FadeFrames) {
    for (Voice& V : Fading) V.Base = 0;
    Silence = 0;
    FadingSum = 0;
  }
  if (!Current.Looping && !Current.Audible()) OnceEnded = true;
}

std::array<SoundSamples, Mixer::MaxFading + 1> Mixer::Start(SoundSamples Samples, bool Looping) {
  std::array<SoundSamples, MaxFading + 1> Done;
  for (size_t I = 0; I < MaxFading; ++I)
    if (Fading[I].Base == 0) std::swap(Done[I], Fading[I].Samples);
  FadeOutAt(Delivered);
  // The gains missing from a full level are silence, which fades out like a sound.
  Silence += std::max(0.0f, 1 - FadingSum);
  FadingSum = std::max(FadingSum, 1.0f);
  std::swap(Done[MaxFading], Current.Samples);
  Current.Samples = std::move(Samples);
  Current.Position = 0;
  Current.Looping = Looping;
  OnceEnded = false;
  return Done;
}

void Mixer::Stop() {
  if (Current.Audible() && !StopPending) {
    StopPending = true;
    StopAt = Delivered + StopHoldFrames;
  }
}

void FadeInAndOut(std::vector<int16_t>& Samples) {
  const size_t Ramp = std::min<size_t>(Mixer::FadeFrames, Samples.size() / 2);
  const auto Scale = [](int16_t& Sample, float Gain) {
    Sample = static_cast<int16_t>(std::lround(Sample * Gain));
  };
  for (size_t I = 0; I < Ramp; ++I) {
    const float Rise = 1 - FadeGain(I);
    Scale(Samples[I], Rise);
    Scale(Samples[Samples.size() - 1 - I], Rise);
  }
}
