#include "audio/SoundCapture.h"

#include <SDL.h>

namespace {

constexpr int WantedRate = 48000;
constexpr Uint16 BufferFrames = 2048;

}  // namespace

SoundCapture::SoundCapture() = default;

SoundCapture::~SoundCapture() { Stop(); }

std::string SoundCapture::Start() {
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
  Wanted.freq = WantedRate;
  Wanted.format = AUDIO_F32SYS;
  Wanted.channels = 1;
  Wanted.samples = BufferFrames;
  Wanted.callback = &SoundCapture::Receive;
  Wanted.userdata = this;
  SDL_AudioSpec Obtained{};
  // A device that runs at another rate records at that rate; SDL converts the format.
  DeviceId = SDL_OpenAudioDevice(nullptr, 1, &Wanted, &Obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (DeviceId == 0) {
    std::string Reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Reason.empty() ? "no capture device" : Reason;
  }
  Rate = Obtained.freq;
  SDL_PauseAudioDevice(DeviceId, 0);
  return "";
}

void SoundCapture::Stop() {
  if (DeviceId == 0) return;
  SDL_CloseAudioDevice(DeviceId);  // waits for the callback to end
  DeviceId = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
