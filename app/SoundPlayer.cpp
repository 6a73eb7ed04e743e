#include "app/SoundPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "support/MessageBoxes.h"

namespace {

constexpr int OutputRate = 44100;
constexpr Uint16 BufferFrames = 512;

uint32_t LittleEndian(const std::string& Bytes, size_t At, size_t Count) {
  uint32_t Value = 0;
  for (size_t I = 0; I < Count; ++I)
    Value |= uint32_t(static_cast<unsigned char>(Bytes[At + I])) << (8 * I);
  return Value;
}

struct WaveFormat {
  uint16_t Tag = 0;
  uint16_t Channels = 0;
  uint32_t Rate = 0;
  uint16_t BlockAlign = 0;
  uint16_t Bits = 0;
};

// The SDL sample format of a WAV format; 0 when SDL cannot convert it.
SDL_AudioFormat SdlFormatOf(const WaveFormat& Format) {
  constexpr uint16_t Pcm = 1, Float = 3;
  if (Format.Tag == Pcm && Format.Bits == 8) return AUDIO_U8;
  if (Format.Tag == Pcm && Format.Bits == 16) return AUDIO_S16LSB;
  if (Format.Tag == Pcm && Format.Bits == 32) return AUDIO_S32LSB;
  if (Format.Tag == Float && Format.Bits == 32) return AUDIO_F32LSB;
  return 0;
}

std::vector<int16_t> DecodeS16(const std::string& Bytes, size_t At, size_t Length) {
  std::vector<int16_t> Samples(Length / 2);
  for (size_t I = 0; I < Samples.size(); ++I)
    Samples[I] = static_cast<int16_t>(LittleEndian(Bytes, At + 2 * I, 2));
  return Samples;
}

// The samples of a RIFF/WAVE file as 16-bit mono at 44100 Hz, converted by SDL when the
// file holds another PCM or float format; nothing when the file cannot be used.
std::optional<std::vector<int16_t>> ReadWaveSamples(const std::string& FileName) {
  std::string Bytes;
  {
    // One block read: copying through stream iterators costs milliseconds per sound.
    std::ifstream In(FileName, std::ios::binary | std::ios::ate);
    const std::streamoff Size = In ? static_cast<std::streamoff>(In.tellg()) : -1;
    if (Size < 0) return std::nullopt;
    Bytes.resize(static_cast<size_t>(Size));
    if (!In.seekg(0) || !In.read(Bytes.data(), Size)) return std::nullopt;
  }
  if (Bytes.size() < 12 || Bytes.compare(0, 4, "RIFF") != 0 || Bytes.compare(8, 4, "WAVE") != 0)
    return std::nullopt;

  std::optional<WaveFormat> Format;
  for (size_t At = 12; At + 8 <= Bytes.size();) {
    const std::string Id = Bytes.substr(At, 4);
    const size_t Size = LittleEndian(Bytes, At + 4, 4);
    const size_t Body = At + 8;
    const size_t Available = std::min(Size, Bytes.size() - Body);
    if (Id == "fmt " && Available >= 16) {
      WaveFormat F;
      F.Tag = LittleEndian(Bytes, Body, 2);
      F.Channels = LittleEndian(Bytes, Body + 2, 2);
      F.Rate = LittleEndian(Bytes, Body + 4, 4);
      F.BlockAlign = LittleEndian(Bytes, Body + 12, 2);
      F.Bits = LittleEndian(Bytes, Body + 14, 2);
      constexpr uint16_t Extensible = 0xFFFE;
      if (F.Tag == Extensible && Available >= 26) F.Tag = LittleEndian(Bytes, Body + 24, 2);
      Format = F;
    } else if (Id == "data") {
      if (!Format || Format->Channels == 0 || Format->Rate == 0 ||
          Format->BlockAlign != Format->Channels * Format->Bits / 8)
        return std::nullopt;
      const size_t Length = Available - Available % Format->BlockAlign;
      if (Format->Tag == 1 && Format->Bits == 16 && Format->Channels == 1 &&
          Format->Rate == OutputRate)
        return DecodeS16(Bytes, Body, Length);
      const SDL_AudioFormat Source = SdlFormatOf(*Format);
      SDL_AudioCVT Conversion;
      if (Source == 0 ||
          SDL_BuildAudioCVT(&Conversion, Source, static_cast<Uint8>(Format->Channels),
                            static_cast<int>(Format->Rate), AUDIO_S16LSB, 1, OutputRate) < 0)
        return std::nullopt;
      std::string Buffer(Length * std::max(1, Conversion.len_mult), '\0');
      std::copy_n(Bytes.begin() + static_cast<std::ptrdiff_t>(Body), Length, Buffer.begin());
      Conversion.buf = reinterpret_cast<Uint8*>(Buffer.data());
      Conversion.len = static_cast<int>(Length);
      if (SDL_ConvertAudio(&Conversion) != 0) return std::nullopt;
      return DecodeS16(Buffer, 0, static_cast<size_t>(Conversion.len_cvt));
    }
    At = Body + Size + Size % 2;
  }
  return std::nullopt;
}

}  // namespace

// The output device and the sound it plays. The sound fields are shared with SDL's
// audio thread and only touched while the device is locked (SDL_LockAudioDevice).
struct SoundPlayer::Device {
  SDL_AudioDeviceID Id = 0;
  bool FailureReported = false;

  std::vector<int16_t> Samples;
  size_t Position = 0;
  bool Looping = false;
  bool Ended = true;  // every sample of a sound played once has been delivered
  uint64_t Delivered = 0;

  // Fills the device's buffer: the current sound, wrapped at its end when looping,
  // silence when there is none or it has ended.
  static void SDLCALL Fill(void* User, Uint8* Stream, int Length) {
    Device& D = *static_cast<Device*>(User);
    int16_t* Out = reinterpret_cast<int16_t*>(Stream);
    const size_t Frames = static_cast<size_t>(Length) / sizeof(int16_t);
    size_t Done = 0;
    while (Done < Frames) {
      if (D.Position >= D.Samples.size()) {
        if (!D.Looping || D.Samples.empty()) break;
        D.Position = 0;
      }
      const size_t Chunk = std::min(Frames - Done, D.Samples.size() - D.Position);
      std::copy_n(D.Samples.data() + D.Position, Chunk, Out + Done);
      D.Position += Chunk;
      Done += Chunk;
    }
    std::fill(Out + Done, Out + Frames, int16_t{0});
    if (!D.Looping && D.Position >= D.Samples.size()) D.Ended = true;
    D.Delivered += Frames;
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
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::string Reason;
  Output->Delivered = 0;
  // SDL would turn SIGINT and SIGTERM into events nobody reads, so the program could no
  // longer be ended by them; the program handles those signals itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Reason = SDL_GetError();
  } else {
    SDL_AudioSpec Wanted{};
    Wanted.freq = OutputRate;
    Wanted.format = AUDIO_S16SYS;
    Wanted.channels = 1;
    Wanted.samples = BufferFrames;
    Wanted.callback = &Device::Fill;
    Wanted.userdata = Output.get();
    Output->Id = SDL_OpenAudioDevice(nullptr, 0, &Wanted, nullptr, 0);
    if (Output->Id == 0) {
      Reason = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  if (Output->Id == 0) {
    if (!Output->FailureReported)
      ErrorBox("No sound output device could be opened:\r\r" + Reason +
                   "\r\rVeltrone goes on without sound.",
               "Sound");
    Output->FailureReported = true;
    return false;
  }
  Output->FailureReported = false;
  return true;
}

// Hands Samples to the callback; the previous sound is freed here, outside the lock.
bool SoundPlayer::Start(std::vector<int16_t> Samples, bool Looping) {
  if (!OpenDevice()) return false;
  SDL_LockAudioDevice(Output->Id);
  std::swap(Output->Samples, Samples);
  Output->Position = 0;
  Output->Looping = Looping;
  Output->Ended = false;
  SDL_UnlockAudioDevice(Output->Id);
  SDL_PauseAudioDevice(Output->Id, 0);
  return true;
}

void SoundPlayer::Stop() {
  if (Output->Id == 0) return;
  std::vector<int16_t> Old;
  SDL_LockAudioDevice(Output->Id);
  std::swap(Output->Samples, Old);
  Output->Position = 0;
  Output->Looping = false;
  Output->Ended = true;
  SDL_UnlockAudioDevice(Output->Id);
}

bool SoundPlayer::Loop(const std::string& FileName) {
  auto Samples = ReadWaveSamples(FileName);
  if (!Samples) {
    Stop();
    return false;
  }
  return Start(std::move(*Samples), true);
}

bool SoundPlayer::PlayOnce(const std::string& FileName) {
  auto Samples = ReadWaveSamples(FileName);
  if (!Samples) {
    Stop();
    return false;
  }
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
      return true;
    SDL_Delay(1);
  }
}

bool SoundPlayer::IsPlaying() const {
  if (Output->Id == 0) return false;
  SDL_LockAudioDevice(Output->Id);
  const bool Playing = !Output->Samples.empty() && (Output->Looping || !Output->Ended);
  SDL_UnlockAudioDevice(Output->Id);
  return Playing;
}

bool SoundPlayer::DeviceMissing() const { return Output->FailureReported; }

uint64_t SoundPlayer::FramesDelivered() const {
  if (Output->Id == 0) return 0;
  SDL_LockAudioDevice(Output->Id);
  const uint64_t Frames = Output->Delivered;
  SDL_UnlockAudioDevice(Output->Id);
  return Frames;
}
