// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SDL's disk audio driver for tests that look at what was played: it writes the exact
// output stream into a file. The driver is chosen before SDL's first start in the test
// binary (a global environment) and stays for the whole run. The stream runs in about
// real time, as a device would, so that the timing of calls against the stream is the
// user's; a Fast stream takes 1 ms per buffer, many times faster, for tests of long
// steady sounds. The stream file grows with silence also while the player's device is
// paused, so positions are file positions.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/AudioOut.h"

class DiskAudioStream final : public testing::Environment {
 public:
  static constexpr uint64_t BufferFrames = 512;  // the player's buffer

  enum class Speed { RealTime, Fast };
  explicit DiskAudioStream(Speed Pace = Speed::RealTime) : Pace(Pace) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    std::string Pattern = (fs::temp_directory_path() / "veltrone-sound-XXXXXX").string();
    Folder = mkdtemp(Pattern.data());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", File().c_str(), 1);
    if (Pace == Speed::Fast) setenv("SDL_DISKAUDIODELAY", "1", 1);
  }
  void TearDown() override {
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }

  // Frames in the stream file so far. The driver writes through a buffered file, so the
  // next frame to be played lies at or after this position.
  static uint64_t Written() {
    std::error_code Missing;
    const uint64_t Size = std::filesystem::file_size(File(), Missing);
    return Missing ? 0 : Size / 2;
  }

  // The stream's frames from From to To, once the driver has written them. Only that
  // part is read: the file grows by about a megabyte a second.
  static std::vector<int16_t> Frames(uint64_t From, uint64_t To) {
    for (int Attempt = 0; Attempt < 4000; ++Attempt) {
      if (Written() >= To) {
        std::vector<int16_t> Part(To - From);
        std::ifstream In(File(), std::ios::binary);
        In.seekg(static_cast<std::streamoff>(From * 2));
        In.read(reinterpret_cast<char*>(Part.data()), static_cast<std::streamsize>(Part.size() * 2));
        return Part;
      }
      SDL_Delay(5);
    }
    ADD_FAILURE() << "the stream did not reach " << To << " frames";
    return {};
  }

 private:
  static std::string File() { return Folder + "/stream.raw"; }
  static inline std::string Folder;
  Speed Pace;
};

// The longest run of exact zeros in Samples.
inline size_t LongestSilence(const std::vector<int16_t>& Samples) {
  size_t Longest = 0;
  for (size_t Run = 0, I = 0; I < Samples.size(); ++I) {
    Run = Samples[I] == 0 ? Run + 1 : 0;
    Longest = std::max(Longest, Run);
  }
  return Longest;
}

// The largest difference between neighbouring samples.
inline int LargestStep(const std::vector<int16_t>& Samples) {
  int Largest = 0;
  for (size_t I = 1; I < Samples.size(); ++I)
    Largest = std::max(Largest, std::abs(int(Samples[I]) - int(Samples[I - 1])));
  return Largest;
}

// The largest second difference of Samples: the bend of the curve, which a sound that
// starts at full slope from silence shows as a click.
inline int LargestBend(const std::vector<int16_t>& Samples) {
  int Largest = 0;
  for (size_t I = 2; I < Samples.size(); ++I)
    Largest = std::max(Largest, std::abs(int(Samples[I]) - 2 * int(Samples[I - 1]) + int(Samples[I - 2])));
  return Largest;
}

// The power above 500 Hz in dBFS (a full-scale sine is 0 dBFS) of the 4096 samples around
// At, under a Hann window centred on At: the click of a start shows here, a low tone does not.
inline double DbfsAbove500Hz(const std::vector<int16_t>& Samples, size_t At) {
  constexpr size_t N = 4096;
  std::vector<double> Windowed(N, 0);
  double WindowPower = 0;
  for (size_t I = 0; I < N; ++I) {
    const double W = 0.5 * (1 - std::cos(2 * M_PI * double(I) / N));
    const size_t From = At + I;
    if (From >= N / 2 && From - N / 2 < Samples.size()) Windowed[I] = W * Samples[From - N / 2];
    WindowPower += W * W;
  }
  std::vector<double> Cos(N), Sin(N);
  for (size_t I = 0; I < N; ++I) {
    Cos[I] = std::cos(2 * M_PI * double(I) / N);
    Sin[I] = std::sin(2 * M_PI * double(I) / N);
  }
  double Band = 0;
  for (size_t K = static_cast<size_t>(std::ceil(500.0 * N / AudioOutputRate)); K < N / 2; ++K) {
    double Re = 0, Im = 0;
    for (size_t I = 0; I < N; ++I) Re += Windowed[I] * Cos[K * I % N], Im -= Windowed[I] * Sin[K * I % N];
    Band += 2 * (Re * Re + Im * Im) / N;
  }
  const double FullScaleSine = 0.5 * 32768.0 * 32768.0;
  return 10 * std::log10(std::max(Band / WindowPower, 1e-12) / FullScaleSine);
}
