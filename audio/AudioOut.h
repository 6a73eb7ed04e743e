// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the session and the windows need of sound output. Sounds are handed over in
// memory: mono 16-bit samples at OutputRate, shared so that nothing is copied while the
// device plays them.
//
// Nothing clicks: a new sound starts from its first sample at the next audio buffer
// while the one it replaces fades out over a 10 ms raised-cosine ramp, and the new one
// fades in by the same ramp, so that the two always add up to full level; a sound that
// starts from silence fades in by that ramp too (the samples stay as handed over). A stop holds
// the sound 100 ms before it fades, so that a new sound handed over meanwhile (the road
// of every change: stop, compute, loop) replaces it without a gap. After a crossfade the
// stream is the new sound repeated sample for sample.
//
// With no usable output device a play request does nothing and gives back the failure to
// show, once per run of failures (a further one only after the device has worked in
// between); every later request tries the device again.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "support/Failure.h"

using SoundSamples = std::shared_ptr<const std::vector<int16_t>>;

inline constexpr int AudioOutputRate = 44100;  // frames per second

class AudioOut {
 public:
  virtual ~AudioOut() = default;

  // Ends the sound: it fades out shortly; returns at once.
  virtual void Stop() = 0;
  // Loops Samples in place of any sound until the next call; returns at once.
  virtual Outcome Loop(SoundSamples Samples) = 0;
  // Plays Samples once in place of any sound, after SilenceBefore, and returns when its
  // last sample has been played (at the latest 2 s after its own length).
  virtual Outcome PlayOnce(SoundSamples Samples, std::chrono::milliseconds SilenceBefore = {}) = 0;

  // True while a sound plays that has not been stopped.
  virtual bool IsPlaying() const = 0;
  // True when the last request found no usable output device; false before the first
  // and after any request that reached the device.
  virtual bool DeviceMissing() const = 0;
};

// Samples in the shared form the output takes.
inline SoundSamples ShareSamples(std::vector<int16_t> Samples) {
  return std::make_shared<const std::vector<int16_t>>(std::move(Samples));
}
