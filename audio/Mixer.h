// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mix of the output stream, without a device: the current sound, looping or played
// once, and the sounds it replaced fading out. Plain C++; the device's audio thread calls
// Fill, the control thread the rest, both under the device's lock. Fill never frees
// memory: the sounds it is done with are released by the next Start on the control
// thread.
//
// Gains: every sound that is replaced or stopped joins the fading sounds with the gain it
// had at that frame, and all fading sounds fall together by one raised-cosine ramp of
// FadeFrames; the current sound gets the rest, 1 minus the fading gains, so the gains
// always add up to 1 while a sound plays, and the current one plays at exactly 1 once
// the fade is over. What was silent when a sound started (nothing playing, or the part
// of the fading gains that had already died away) fades out with them as silence, so a
// sound started from silence rises over the same ramp instead of jumping in.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/AudioOut.h"

class Mixer {
 public:
  static constexpr uint64_t FadeFrames = AudioOutputRate / 100;      // 10 ms
  static constexpr uint64_t StopHoldFrames = AudioOutputRate / 10;  // 100 ms
  // Sounds fading out at once; more come only from replacements faster than the fade.
  static constexpr size_t MaxFading = 8;

  // Makes Samples the current sound from the next frame; whatever plays, or is held
  // after a stop, fades out meanwhile. Gives back the sounds the mix is done with, to be
  // released by the caller outside the device's lock.
  std::array<SoundSamples, MaxFading + 1> Start(SoundSamples Samples, bool Looping);
  // The current sound goes on for StopHoldFrames, then fades out.
  void Stop();
  // Fills Out with the next frames of the mix.
  void Fill(std::span<int16_t> Out);

  // A sound plays that has not been stopped.
  bool Playing() const;
  // Nothing left to play and every fade has ended.
  bool Silent() const;
  // Every sample of a sound played once has been mixed.
  bool Ended() const { return OnceEnded; }
  // Frames mixed since the mixer was made.
  uint64_t FramesMixed() const { return Delivered; }

 private:
  struct Voice {
    SoundSamples Samples;
    size_t Position = 0;
    bool Looping = false;
    float Base = 0;  // a fading sound's gain when its fade began; 0 once it is silent

    size_t Size() const { return Samples ? Samples->size() : 0; }
    bool Audible() const { return Looping ? Size() > 0 : Position < Size(); }
    int16_t Next();
  };

  void FadeOutAt(uint64_t At);
  int16_t NextFrame();

  Voice Current;
  std::array<Voice, MaxFading> Fading;
  float Silence = 0;    // the share of the fade that was silent when it began
  float FadingSum = 0;  // Silence plus the sum of the fading sounds' Base
  uint64_t FadeStart = 0;
  bool StopPending = false;
  uint64_t StopAt = 0;
  bool OnceEnded = true;
  uint64_t Delivered = 0;
};

// Shapes a sound that lies between silences within one longer sound, where the player's
// own fades do not reach it: its first Mixer::FadeFrames rise from 0 and its last fall to 0
// by the player's raised-cosine ramp, so that it begins and ends without a click. A sound
// shorter than two ramps rises over its first half and falls over its second.
void FadeInAndOut(std::vector<int16_t>& Samples);
