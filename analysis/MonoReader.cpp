#include "analysis/MonoReader.h"

#include <algorithm>

namespace {

// Interleaved samples read at once: a file of many channels is read in fewer frames.
constexpr size_t MaxInterleavedSamples = size_t{1} << 18;

// Mixes Count frames of Channels interleaved samples to one channel: their sum times Scale.
void MixDown(const float* Frames, size_t Count, int Channels, float Scale, float* Mono) {
  if (Channels == 2) {  // the common case, in a loop the compiler vectorises
    for (size_t I = 0; I < Count; ++I) Mono[I] = (Frames[2 * I] + Frames[2 * I + 1]) * Scale;
    return;
  }
  for (size_t I = 0; I < Count; ++I, Frames += Channels) {
    float Sum = 0;
    for (int Channel = 0; Channel < Channels; ++Channel) Sum += Frames[Channel];
    Mono[I] = Sum * Scale;
  }
}

}  // namespace

size_t MonoReader::Read(std::vector<float>& Mono) {
  const int Channels = Reader.Channels();
  if (Channels == 1) return Reader.Read(Mono.data(), Mono.size());
  const size_t Wanted = std::min(
      Mono.size(), std::max<size_t>(1, MaxInterleavedSamples / static_cast<size_t>(Channels)));
  Interleaved.resize(Wanted * static_cast<size_t>(Channels));
  const size_t Read = Reader.Read(Interleaved.data(), Wanted);
  MixDown(Interleaved.data(), Read, Channels, 1.0f / static_cast<float>(Channels), Mono.data());
  return Read;
}
