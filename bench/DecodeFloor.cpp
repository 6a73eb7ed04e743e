// SPDX-License-Identifier: GPL-3.0-or-later
// The floor under any analysis of a recording, for bench/one-pass: libsndfile's decode of
// every frame to floats in large blocks and nothing else, or (--raw) a plain read() of a
// 16-bit PCM WAV file's bytes in 1 MiB blocks and their conversion to floats. Prints the
// frames (or samples) and the sum of each block's first sample, so that the conversion
// cannot be left out while the floor stays a floor.
//
//   decode_floor FILE
//   decode_floor --raw FILE.wav

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int Decode(const char* Path) {
  SF_INFO Info{};
  SNDFILE* File = sf_open(Path, SFM_READ, &Info);
  if (File == nullptr) {
    std::fprintf(stderr, "decode_floor: %s: %s\n", Path, sf_strerror(nullptr));
    return 1;
  }
  constexpr sf_count_t Block = 1 << 16;
  std::vector<float> Samples(static_cast<size_t>(Block * Info.channels));
  double Firsts = 0;
  int64_t Frames = 0;
  for (sf_count_t Count; (Count = sf_readf_float(File, Samples.data(), Block)) > 0; Frames += Count) Firsts += Samples[0];
  sf_close(File);
  std::printf("%lld frames, first samples' sum %.6g\n", static_cast<long long>(Frames), Firsts);
  return 0;
}

int ReadRaw(const char* Path) {
  const int File = open(Path, O_RDONLY);
  if (File < 0) {
    std::perror(Path);
    return 1;
  }
  constexpr size_t Block = size_t{1} << 20;
  std::vector<int16_t> Raw(Block / 2);
  std::vector<float> Samples(Block / 2);
  double Firsts = 0;
  int64_t Count = 0;
  for (ssize_t Got; (Got = read(File, Raw.data(), Block)) > 0;) {
    const size_t N = static_cast<size_t>(Got) / 2;
    for (size_t I = 0; I < N; ++I) Samples[I] = static_cast<float>(Raw[I]) * (1.0f / 32768);
    Firsts += Samples[N / 2];
    Count += static_cast<int64_t>(N);
  }
  close(File);
  std::printf("%lld samples (the header among them), middle samples' sum %.6g\n", static_cast<long long>(Count), Firsts);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--raw") == 0) return ReadRaw(argv[2]);
  if (argc == 2) return Decode(argv[1]);
  std::fprintf(stderr, "usage: decode_floor FILE | decode_floor --raw FILE.wav\n");
  return 2;
}
