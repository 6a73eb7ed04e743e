// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound output through SDL2 audio: the mix of audio/Mixer on the default output device,
// opened at the first play request. Once everything has faded, the device is paused, so
// the system's sound server may suspend it; it resumes at the next request. A device that
// is lost is opened again at the next request, from silence.

#include <cstdint>
#include <memory>
#include <string>

#include "audio/AudioOut.h"

class SdlAudioOut final : public AudioOut {
 public:
  SdlAudioOut();
  ~SdlAudioOut() override;
  SdlAudioOut(const SdlAudioOut&) = delete;
  SdlAudioOut& operator=(const SdlAudioOut&) = delete;

  void Stop() override;
  Outcome Loop(SoundSamples Samples) override;
  Outcome PlayOnce(SoundSamples Samples, std::chrono::milliseconds SilenceBefore = {}) override;
  bool IsPlaying() const override;
  bool DeviceMissing() const override;

  // True while the device is paused: nothing left to play, every fade has ended.
  bool DevicePaused() const;
  // Frames handed to the device since it was opened; the count stands still while the
  // device is paused.
  uint64_t FramesDelivered() const;

 private:
  struct Device;
  Outcome OpenDevice();
  Outcome Start(SoundSamples Samples, bool Looping);
  void PauseWhenSilent();
  std::unique_ptr<Device> Output;
};
