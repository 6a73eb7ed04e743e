#pragma once
// SDL's disk audio driver for tests that look at what was played: it writes the exact
// output stream into a file. The driver is chosen before SDL's first start in the test
// binary (a global environment) and stays for the whole run. The stream runs in about
// real time, as a device would, so that the timing of calls against the stream is the
// user's. The stream file grows with silence also while the player's device is paused,
// so positions are file positions.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class DiskAudioStream final : public testing::Environment {
 public:
  static constexpr uint64_t BufferFrames = 512;  // the player's buffer

  void SetUp() override {
    namespace fs = std::filesystem;
    std::string Pattern = (fs::temp_directory_path() / "veltrone-sound-XXXXXX").string();
    Folder = mkdtemp(Pattern.data());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", File().c_str(), 1);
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
