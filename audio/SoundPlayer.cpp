#include "audio/SoundPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "audio/WaveReader.h"
#include "support/MessageBoxes.h"

namespace {

constexpr int OutputRate = WaveReader::OutputRate;
constexpr Uint16 BufferFrames = 512;
// The crossfade and the fade-out of a stop: 10 ms.
constexpr uint64_t FadeFrames = OutputRate / 100;
// A stopped sound goes on this long before it fades (100 ms), so that a new sound handed
// over meanwhile replaces it without a gap.
constexpr uint64_t StopHoldFrames = OutputRate / 10;
// Sounds fading out at once; more come only from replacements faster than the fade.
constexpr size_t MaxFading = 8;
// How often the pause watch looks whether everything has faded.
constexpr Uint32 PauseCheckMs = 10;

// The raised-cosine gain of a sound that began fading Elapsed frames ago: 1 down to 0.
float FadeGain(uint64_t Elapsed) {
  static const auto Table = [] {
    std::array<float, FadeFrames> Gains{};
    for (size_t I = 0; I < FadeFrames; ++I)
      Gains[I] = static_cast<float>(0.5 * (1 + std::cos(std::numbers::pi * double(I) / FadeFrames)));
    return Gains;
  }();
  return Elapsed < FadeFrames ? Table[Elapsed] : 0.0f;
}

// One sound in the mix.
struct Voice {
  std::vector<int16_t> Samples;
  size_t Position = 0;
  bool Looping = false;
  float Base = 0;  // a fading sound's gain when its fade began; 0 once it is silent

  bool Audible() const { return Looping ? !Samples.empty() : Position < Samples.size(); }
  int16_t Next() {
    if (Position >= Samples.size()) {
      if (!Looping || Samples.empty()) return 0;
      Position = 0;
    }
    return Samples[Position++];
  }
};

}  // namespace

// The output device and the sounds it mixes. The sound fields are shared with SDL's
// audio thread and only touched while the device is locked (SDL_LockAudioDevice). The
// audio thread never frees memory: sounds it is done with are freed by the next call.
//
// Gains: every sound that is replaced or stopped joins Fading with the gain it had at
// that frame, and all fading sounds fall together by one raised-cosine ramp from
// FadeStart; the current sound gets the rest, 1 - FadingSum * FadeGain, so the gains
// always add up to 1 while a sound plays, and the current one plays at exactly 1 once
// the fade is over.
struct SoundPlayer::Device {
  SDL_AudioDeviceID Id = 0;
  bool FailureReported = false;
  bool Missing = false;

  Voice Current;
  std::array<Voice, MaxFading> Fading;
  float FadingSum = 0;  // the sum of the fading sounds' Base
  uint64_t FadeStart = 0;
  bool StopPending = false;
  uint64_t StopAt = 0;
  bool Ended = true;  // every sample of a sound played once has been delivered
  bool PauseWatched = false;
  uint64_t Delivered = 0;

  bool Silent() const { return !Current.Audible() && FadingSum == 0 && !StopPending; }

  // The current sound and every fading one start (or restart) a common fade at frame At,
  // each from the gain it has there.
  void FadeOutAt(uint64_t At) {
    const float Fall = FadeGain(At - FadeStart);
    float Sum = 0;
    for (Voice& V : Fading) Sum += V.Base *= Fall;
    if (Current.Audible()) {
      // Into a silent slot, or else in place of the quietest sound; the slot's samples
      // go to Current, which is no longer played, and are freed by the next call.
      Voice& Slot = *std::min_element(Fading.begin(), Fading.end(),
                                      [](const Voice& A, const Voice& B) { return A.Base < B.Base; });
      Sum -= Slot.Base;
      std::swap(Slot, Current);
      Slot.Base = std::max(0.0f, 1 - FadingSum * Fall);  // the gain it had as current sound
      Sum += Slot.Base;
      Current.Position = Current.Samples.size();
      Current.Looping = false;
    }
    FadingSum = Sum;
    FadeStart = At;
    StopPending = false;
  }

  int16_t NextFrame() {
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

  // Fills the device's buffer with the mix; the last fade's end silences the faded sounds.
  static void SDLCALL Fill(void* User, Uint8* Stream, int Length) {
    Device& D = *static_cast<Device*>(User);
    int16_t* Out = reinterpret_cast<int16_t*>(Stream);
    const size_t Frames = static_cast<size_t>(Length) / sizeof(int16_t);
    for (size_t I = 0; I < Frames; ++I) Out[I] = D.NextFrame();
    if (D.FadingSum > 0 && D.Delivered - D.FadeStart >= FadeFrames) {
      for (Voice& V : D.Fading) V.Base = 0;
      D.FadingSum = 0;
    }
    if (!D.Current.Looping && !D.Current.Audible()) D.Ended = true;
  }

  // Pauses the device once everything has faded; SDL's timer thread asks again every
  // PauseCheckMs until then, or until a new sound has made the watch needless.
  static Uint32 SDLCALL PauseIfSilent(Uint32 Interval, void* User) {
    Device& D = *static_cast<Device*>(User);
    SDL_LockAudioDevice(D.Id);
    const bool Silent = D.Silent();
    const bool Playing = D.Current.Audible() && !D.StopPending;
    if (Silent) SDL_PauseAudioDevice(D.Id, 1);
    const bool WatchOn = !Silent && !Playing;
    D.PauseWatched = WatchOn;
    SDL_UnlockAudioDevice(D.Id);
    return WatchOn ? Interval : 0;
  }
};

SoundPlayer& SoundPlayer::Instance() {
  static SoundPlayer Player;
  return Player;
}

SoundPlayer::SoundPlayer() : Output(std::make_unique<Device>()) {}

SoundPlayer::~SoundPlayer() {
  if (Output->Id != 0) {
    SDL_CloseAudioDevice(Output->Id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER);
  }
}

// Opens the device when it is not open (or was lost), paused until Start hands it a
// sound. On failure the user is told once per run of failures; every later call tries
// again.
bool SoundPlayer::OpenDevice() {
  if (Output->Id != 0) {
    if (SDL_GetAudioDeviceStatus(Output->Id) != SDL_AUDIO_STOPPED) return true;
    SDL_CloseAudioDevice(Output->Id);
    Output->Id = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER);
  }
  // A lost device took its sounds with it; a new one starts from silence.
  Device& D = *Output;
  D.Current = Voice{};
  for (Voice& V : D.Fading) V = Voice{};
  D.FadingSum = 0;
  D.StopPending = false;
  D.Ended = true;
  D.Delivered = 0;
  D.FadeStart = 0;

  std::string Reason;
  // SDL would turn SIGINT and SIGTERM into events nobody reads, so the program could no
  // longer be ended by them; the program handles those signals itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0) {
    Reason = SDL_GetError();
  } else {
    SDL_AudioSpec Wanted{};
    Wanted.freq = OutputRate;
    Wanted.format = AUDIO_S16SYS;
    Wanted.channels = 1;
    Wanted.samples = BufferFrames;
    Wanted.callback = &Device::Fill;
    Wanted.userdata = Output.get();
    D.Id = SDL_OpenAudioDevice(nullptr, 0, &Wanted, nullptr, 0);
    if (D.Id == 0) {
      Reason = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER);
    }
  }
  D.Missing = D.Id == 0;
  if (D.Missing) {
    if (!D.FailureReported)
      ErrorBox("No sound output device could be opened:\r\r" + Reason +
                   "\r\rVeltrone goes on without sound.",
               "Sound");
    D.FailureReported = true;
    return false;
  }
  D.FailureReported = false;
  return true;
}

// The samples of FileName; a file that is there but cannot be played is reported.
std::optional<std::vector<int16_t>> SoundPlayer::ReadSound(const std::string& FileName) {
  WaveReader Reader;
  switch (Reader.ReadFile(FileName)) {
    case WaveReader::Outcome::Read:
      return Reader.TakeSamples();
    case WaveReader::Outcome::Refused:
      ErrorBox("The sound file \"" + FileName + "\" cannot be played:\r\r" + Reader.Problem() +
                   ".",
               "Sound");
      break;
    case WaveReader::Outcome::Missing:
      break;
  }
  return std::nullopt;
}

// Makes Samples the current sound at the next buffer: whatever plays, or is held after
// a stop, fades out meanwhile. Sounds the audio thread is done with are freed here,
// outside the lock.
bool SoundPlayer::Start(std::vector<int16_t> Samples, bool Looping) {
  if (!OpenDevice()) return false;
  Device& D = *Output;
  std::array<std::vector<int16_t>, MaxFading + 1> Done;
  SDL_LockAudioDevice(D.Id);
  for (size_t I = 0; I < MaxFading; ++I)
    if (D.Fading[I].Base == 0) std::swap(Done[I], D.Fading[I].Samples);
  D.FadeOutAt(D.Delivered);
  std::swap(Done[MaxFading], D.Current.Samples);
  D.Current.Samples = std::move(Samples);
  D.Current.Position = 0;
  D.Current.Looping = Looping;
  D.Ended = false;
  SDL_PauseAudioDevice(D.Id, 0);
  SDL_UnlockAudioDevice(D.Id);
  return true;
}

// Watches for the end of every fade to pause the device (see Device::PauseIfSilent).
void SoundPlayer::PauseWhenSilent() {
  Device& D = *Output;
  SDL_LockAudioDevice(D.Id);
  const bool Start = !D.PauseWatched;
  D.PauseWatched = true;
  SDL_UnlockAudioDevice(D.Id);
  if (Start && SDL_AddTimer(PauseCheckMs, &Device::PauseIfSilent, Output.get()) == 0) {
    SDL_LockAudioDevice(D.Id);
    D.PauseWatched = false;
    SDL_UnlockAudioDevice(D.Id);
  }
}

void SoundPlayer::Stop() {
  Device& D = *Output;
  if (D.Id == 0) return;
  SDL_LockAudioDevice(D.Id);
  if (D.Current.Audible() && !D.StopPending) {
    D.StopPending = true;
    D.StopAt = D.Delivered + StopHoldFrames;
  }
  SDL_UnlockAudioDevice(D.Id);
  PauseWhenSilent();
}

bool SoundPlayer::Loop(const std::string& FileName) {
  auto Samples = ReadSound(FileName);
  if (!Samples) {
    Stop();
    return false;
  }
  return Start(std::move(*Samples), true);
}

bool SoundPlayer::PlayOnce(const std::string& FileName, std::chrono::milliseconds SilenceBefore) {
  auto Samples = ReadSound(FileName);
  if (!Samples) {
    Stop();
    return false;
  }
  const auto Lead = static_cast<size_t>(SilenceBefore.count() * OutputRate / 1000);
  Samples->insert(Samples->begin(), Lead, int16_t{0});
  // Waits for the callback to deliver the last sample; gives up when the device stops
  // calling back, and at the latest two seconds after the sound's own length.
  const Uint64 Deadline = SDL_GetTicks64() + Samples->size() * 1000 / OutputRate + 2000;
  if (!Start(std::move(*Samples), false)) return false;
  for (;;) {
    SDL_LockAudioDevice(Output->Id);
    const bool Ended = Output->Ended;
    SDL_UnlockAudioDevice(Output->Id);
    if (Ended || SDL_GetAudioDeviceStatus(Output->Id) != SDL_AUDIO_PLAYING ||
        SDL_GetTicks64() >= Deadline)
      break;
    SDL_Delay(1);
  }
  PauseWhenSilent();
  return true;
}

bool SoundPlayer::IsPlaying() const {
  if (Output->Id == 0) return false;
  SDL_LockAudioDevice(Output->Id);
  const bool Playing = Output->Current.Audible() && !Output->StopPending;
  SDL_UnlockAudioDevice(Output->Id);
  return Playing;
}

bool SoundPlayer::DeviceMissing() const { return Output->Missing; }

bool SoundPlayer::DevicePaused() const {
  return Output->Id != 0 && SDL_GetAudioDeviceStatus(Output->Id) == SDL_AUDIO_PAUSED;
}

uint64_t SoundPlayer::FramesDelivered() const {
  if (Output->Id == 0) return 0;
  SDL_LockAudioDevice(Output->Id);
  const uint64_t Frames = Output->Delivered;
  SDL_UnlockAudioDevice(Output->Id);
  return Frames;
}
