// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/SdlAudioOut.h"

#include <SDL.h>

#include <span>

#include "audio/Mixer.h"

namespace {

constexpr Uint16 BufferFrames = 512;

}  // namespace

// The output device and its mix. The mix is shared with SDL's audio thread and only
// touched while the device is locked (SDL_LockAudioDevice).
struct SdlAudioOut::Device {
  SDL_AudioDeviceID Id = 0;
  bool FailureReported = false;
  bool Missing = false;
  bool PauseWatched = false;
  Mixer Mix;

  // Fills the device's buffer with the mix. While the pause is watched, pauses the device
  // once everything has faded, or ends the watch when a new sound plays. (SDL calls this
  // with the device locked; pausing from here only marks the device paused, and it is
  // never closed while its audio thread runs this.)
  static void SDLCALL Fill(void* User, Uint8* Stream, int Length) {
    Device& D = *static_cast<Device*>(User);
    D.Mix.Fill(std::span(reinterpret_cast<int16_t*>(Stream),
                         static_cast<size_t>(Length) / sizeof(int16_t)));
    if (!D.PauseWatched) return;
    const bool Silent = D.Mix.Silent();
    if (Silent) SDL_PauseAudioDevice(D.Id, 1);
    D.PauseWatched = !Silent && !D.Mix.Playing();
  }
};

SdlAudioOut::SdlAudioOut() : Output(std::make_unique<Device>()) {}

SdlAudioOut::~SdlAudioOut() {
  if (Output->Id != 0) {
    SDL_CloseAudioDevice(Output->Id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

// Opens the device when it is not open (or was lost), paused until Start hands it a
// sound. A failure is given back once per run of failures; every later call tries again.
Outcome SdlAudioOut::OpenDevice() {
  Device& D = *Output;
  if (D.Id != 0) {
    if (SDL_GetAudioDeviceStatus(D.Id) != SDL_AUDIO_STOPPED) return {};
    SDL_CloseAudioDevice(D.Id);
    D.Id = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // A lost device took its sounds with it; a new one starts from silence.
  D.Mix = Mixer{};

  std::string Reason;
  // SDL would turn SIGINT and SIGTERM into events nobody reads, so the program could no
  // longer be ended by them; the program handles those signals itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Reason = SDL_GetError();
  } else {
    SDL_AudioSpec Wanted{};
    Wanted.freq = AudioOutputRate;
    Wanted.format = AUDIO_S16SYS;
    Wanted.channels = 1;
    Wanted.samples = BufferFrames;
    Wanted.callback = &Device::Fill;
    Wanted.userdata = Output.get();
    D.Id = SDL_OpenAudioDevice(nullptr, 0, &Wanted, nullptr, 0);
    if (D.Id == 0) {
      Reason = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  D.Missing = D.Id == 0;
  if (!D.Missing) {
    D.FailureReported = false;
    return {};
  }
  if (D.FailureReported) return {};
  D.FailureReported = true;
  return Failure{"No sound output device could be opened:\r\r" + Reason +
                     "\r\rVeltrone goes on without sound.",
                 "Sound"};
}

// Makes Samples the current sound at the next buffer; the sounds the mix is done with
// are released here, outside the lock.
Outcome SdlAudioOut::Start(SoundSamples Samples, bool Looping) {
  if (Outcome Problem = OpenDevice()) return Problem;
  Device& D = *Output;
  if (D.Missing) return {};
  SDL_LockAudioDevice(D.Id);
  [[maybe_unused]] const auto Done = D.Mix.Start(std::move(Samples), Looping);
  SDL_PauseAudioDevice(D.Id, 0);
  SDL_UnlockAudioDevice(D.Id);
  return {};
}

// Watches for the end of every fade to pause the device (see Device::Fill).
void SdlAudioOut::PauseWhenSilent() {
  Device& D = *Output;
  SDL_LockAudioDevice(D.Id);
  D.PauseWatched = true;
  SDL_UnlockAudioDevice(D.Id);
}

void SdlAudioOut::Stop() {
  Device& D = *Output;
  if (D.Id == 0) return;
  SDL_LockAudioDevice(D.Id);
  D.Mix.Stop();
  SDL_UnlockAudioDevice(D.Id);
  PauseWhenSilent();
}

Outcome SdlAudioOut::Loop(SoundSamples Samples) { return Start(std::move(Samples), true); }

Outcome SdlAudioOut::PlayOnce(SoundSamples Samples, std::chrono::milliseconds SilenceBefore) {
  const auto Lead = static_cast<size_t>(SilenceBefore.count() * AudioOutputRate / 1000);
  if (Lead > 0) {
    std::vector<int16_t> Led(Lead, int16_t{0});
    Led.insert(Led.end(), Samples->begin(), Samples->end());
    Samples = ShareSamples(std::move(Led));
  }
  // Waits for the mix of the last sample; gives up when the device stops calling back,
  // and at the latest two seconds after the sound's own length.
  const Uint64 Deadline =
      SDL_GetTicks64() + Samples->size() * 1000 / AudioOutputRate + 2000;
  if (Outcome Problem = Start(std::move(Samples), false)) return Problem;
  if (Output->Missing) return {};
  for (;;) {
    SDL_LockAudioDevice(Output->Id);
    const bool Ended = Output->Mix.Ended();
    SDL_UnlockAudioDevice(Output->Id);
    if (Ended || SDL_GetAudioDeviceStatus(Output->Id) != SDL_AUDIO_PLAYING ||
        SDL_GetTicks64() >= Deadline)
      break;
    SDL_Delay(1);
  }
  PauseWhenSilent();
  return {};
}

bool SdlAudioOut::IsPlaying() const {
  if (Output->Id == 0) return false;
  SDL_LockAudioDevice(Output->Id);
  const bool Playing = Output->Mix.Playing();
  SDL_UnlockAudioDevice(Output->Id);
  return Playing;
}

bool SdlAudioOut::DeviceMissing() const { return Output->Missing; }

bool SdlAudioOut::DevicePaused() const {
  return Output->Id != 0 && SDL_GetAudioDeviceStatus(Output->Id) == SDL_AUDIO_PAUSED;
}

uint64_t SdlAudioOut::FramesDelivered() const {
  if (Output->Id == 0) return 0;
  SDL_LockAudioDevice(Output->Id);
  const uint64_t Frames = Output->Mix.FramesMixed();
  SDL_UnlockAudioDevice(Output->Id);
  return Frames;
}
