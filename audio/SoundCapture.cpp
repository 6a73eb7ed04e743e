// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/SoundCapture.h"

#include <SDL.h>

namespace {

// The rate asked of a device whose own rate is lower or unknown, in Hz.
constexpr int FallbackRate = 48000;
// The lowest of a device's own rates recorded at as it is, in Hz.
constexpr int LowestOwnRate = 44100;

// The rate a device gives of itself (SDL 2.0.16 on); 0 when it does not say.
int OwnRate(const std::string& Device) {
  SDL_AudioSpec Spec{};
  if (Device.empty()) {
    char* Name = nullptr;
    if (SDL_GetDefaultAudioInfo(&Name, &Spec, 1) != 0) return 0;
    SDL_free(Name);
    return Spec.freq;
  }
  for (int Index = 0; Index < SDL_GetNumAudioDevices(1); ++Index) {
    const char* Name = SDL_GetAudioDeviceName(Index, 1);
    if (Name != nullptr && Device == Name) return SDL_GetAudioDeviceSpec(Index, 1, &Spec) == 0 ? Spec.freq : 0;
  }
  return 0;
}
constexpr Uint16 BufferFrames = 2048;

}  // namespace

SoundCapture::SoundCapture() = default;

SoundCapture::~SoundCapture() { Stop(); }

std::vector<std::string> SoundCapture::DeviceNames() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::vector<std::string> Names;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Names;
  for (int Index = 0; Index < SDL_GetNumAudioDevices(1); ++Index)
    if (const char* Name = SDL_GetAudioDeviceName(Index, 1)) Names.emplace_back(Name);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return Names;
}

std::string SoundCapture::Start(const std::string& Device) {
  Stop();
  {
    const std::lock_guard Guard(Lock);
    Fresh.clear();
  }
  // The program handles SIGINT and SIGTERM itself; SDL must not take them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL counts the initialisations of a subsystem: the player's and this one are
  // independent.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
  SDL_AudioSpec Wanted{};
  const int Own = OwnRate(Device);
  Wanted.freq = Own >= LowestOwnRate ? Own : FallbackRate;
  Wanted.format = AUDIO_F32SYS;
  Wanted.channels = 1;
  Wanted.samples = BufferFrames;
  Wanted.callback = &SoundCapture::Receive;
  Wanted.userdata = this;
  SDL_AudioSpec Obtained{};
  // A device that runs at another rate records at that rate; SDL converts the format.
  DeviceId = SDL_OpenAudioDevice(Device.empty() ? nullptr : Device.c_str(), 1, &Wanted, &Obtained,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (DeviceId == 0) {
    std::string Reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Reason.empty() ? "no capture device" : Reason;
  }
  Rate = Obtained.freq;
  char* DefaultName = nullptr;
  SDL_AudioSpec DefaultSpec{};
  Name = Device;
  if (Device.empty() && SDL_GetDefaultAudioInfo(&DefaultName, &DefaultSpec, 1) == 0 && DefaultName != nullptr) {
    Name = DefaultName;
    SDL_free(DefaultName);
  }
  SDL_PauseAudioDevice(DeviceId, 0);
  return "";
}

void SoundCapture::Stop() {
  if (DeviceId == 0) return;
  SDL_CloseAudioDevice(DeviceId);  // waits for the callback to end
  DeviceId = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundCapture::Lost() const {
  return DeviceId != 0 && SDL_GetAudioDeviceStatus(DeviceId) == SDL_AUDIO_STOPPED;
}

void SoundCapture::TakeNew(std::vector<float>& Out) {
  const std::lock_guard Guard(Lock);
  Out.insert(Out.end(), Fresh.begin(), Fresh.end());
  Fresh.clear();
}

void SoundCapture::Receive(void* Self, unsigned char* Stream, int Length) {
  auto* Capture = static_cast<SoundCapture*>(Self);
  const auto* Samples = reinterpret_cast<const float*>(Stream);
  const size_t Count = static_cast<size_t>(Length) / sizeof(float);
  const std::lock_guard Guard(Capture->Lock);
  Capture->Fresh.insert(Capture->Fresh.end(), Samples, Samples + Count);
}
