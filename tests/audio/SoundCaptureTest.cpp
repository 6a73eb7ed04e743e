// SPDX-License-Identifier: GPL-3.0-or-later
// Recording through SDL's disk driver, which reads the captured stream from a raw file
// (SDL_DISKAUDIOFILEIN) in the device's format: here mono 32-bit floats.
#include "audio/SoundCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "../testkit/TestHome.h"

namespace {

std::vector<float> Ramp(size_t Count) {
  std::vector<float> Samples(Count);
  for (size_t I = 0; I < Count; ++I) Samples[I] = static_cast<float>(I % 1000) / 1000 - 0.5f;
  return Samples;
}

class Capture : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // about ten times faster than real time
  }
  void TearDown() override {
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIODELAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // Takes what the capture records until Count samples are there (or 20 s have passed).
  static std::vector<float> Record(SoundCapture& Recorder, size_t Count) {
    std::vector<float> Taken;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Taken.size() < Count && std::chrono::steady_clock::now() < Deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Recorder.TakeNew(Taken);
    }
    return Taken;
  }
};

TEST_F(Capture, RecordsTheDeviceStreamIntoTheBuffer) {
  const std::vector<float> Stream = Ramp(48000);
  const std::string Path = TestHomeFolder() + "/capture.raw";
  WriteWholeFile(Path, std::string(reinterpret_cast<const char*>(Stream.data()),
                                   Stream.size() * sizeof(float)));
  setenv("SDL_DISKAUDIOFILEIN", Path.c_str(), 1);
  SoundCapture Recorder;
  ASSERT_EQ(Recorder.Start(), "");
  EXPECT_TRUE(Recorder.Recording());
  EXPECT_EQ(Recorder.SampleRate(), 48000);
  const std::vector<float> Taken = Record(Recorder, Stream.size());
  Recorder.Stop();
  EXPECT_FALSE(Recorder.Recording());
  ASSERT_GE(Taken.size(), Stream.size());
  for (size_t I = 0; I < Stream.size(); ++I) ASSERT_EQ(Taken[I], Stream[I]) << I;

  // A new start begins a new recording.
  ASSERT_EQ(Recorder.Start(), "");
  const std::vector<float> Again = Record(Recorder, 100);
  Recorder.Stop();
  ASSERT_GE(Again.size(), 100u);
  EXPECT_EQ(Again[0], Stream[0]);
}

TEST_F(Capture, NoAudioSystemGivesTheReason) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SoundCapture Recorder;
  const std::string Reason = Recorder.Start();
  EXPECT_NE(Reason, "");
  EXPECT_FALSE(Recorder.Recording());
  Recorder.Stop();  // harmless when nothing runs
}

}  // namespace
