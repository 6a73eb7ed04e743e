// The player on SDL's disk driver, which writes the exact output stream into a file:
// the tests compare that stream with the samples they handed over. FramesDelivered()
// tells where in the stream a call took effect.
#include "app/SoundPlayer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <optional>

#include "../testkit/TestHome.h"
#include "WaveFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t BufferFrames = 512;

// The disk driver is chosen before SDL's first start in this process; its stream file
// lives in a folder of its own for the whole run, since the device stays open across
// tests. A delay of 1 ms per buffer runs the stream about ten times faster than real time.
class DiskAudio final : public testing::Environment {
 public:
  void SetUp() override {
    std::string Pattern = (fs::temp_directory_path() / "veltrone-sound-XXXXXX").string();
    Folder = mkdtemp(Pattern.data());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", StreamFile().c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
  }
  void TearDown() override {
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
  }
  static std::string StreamFile() { return Folder + "/stream.raw"; }

 private:
  static inline std::string Folder;
};

const auto* const Registered = testing::AddGlobalTestEnvironment(new DiskAudio);

// Distinct, non-zero samples, so that any position in a sound can be recognised.
std::vector<int16_t> Ramp(size_t Count, int16_t First) {
  std::vector<int16_t> Samples(Count);
  for (size_t I = 0; I < Count; ++I) Samples[I] = static_cast<int16_t>(First + int(I % 30000));
  return Samples;
}

// Frames of the output stream from a position on, addressed by their stream position.
class StreamPart {
 public:
  StreamPart(uint64_t From, std::vector<int16_t> Frames) : From(From), Frames(std::move(Frames)) {}
  uint64_t End() const { return From + Frames.size(); }
  int16_t operator[](uint64_t Position) const { return Frames.at(Position - From); }
  // The first position from Start on that holds Value; End() when none does.
  uint64_t Find(int16_t Value, uint64_t Start) const {
    return From + static_cast<uint64_t>(std::find(Frames.begin() + (Start - From), Frames.end(),
                                                  Value) - Frames.begin());
  }

 private:
  uint64_t From;
  std::vector<int16_t> Frames;
};

class SoundPlayerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Frames the driver wrote before the first callback (while the device was paused
    // after opening) shift file positions against FramesDelivered(); a first sound
    // played right after opening shows how far.
    if (StreamOffset) return;
    const std::string Marker = fs::temp_directory_path() / "veltrone-marker.wav";
    WriteWaveFile(Marker, {1234});
    ASSERT_TRUE(SoundPlayer::Instance().PlayOnce(Marker));
    fs::remove(Marker);
    for (int Attempt = 0; Attempt < 2000 && !StreamOffset; ++Attempt) {
      std::error_code Missing;
      const uint64_t Written = fs::file_size(DiskAudio::StreamFile(), Missing) / 2;
      const StreamPart Stream = WaitForStream(0, Missing ? 0 : Written);
      if (const uint64_t First = Stream.Find(1234, 0); First < Stream.End()) StreamOffset = First;
      SDL_Delay(5);
    }
    ASSERT_TRUE(StreamOffset) << "the first sound never reached the stream";
    ASSERT_EQ(StreamOffset.value() % BufferFrames, 0u);
  }

  void TearDown() override { SoundPlayer::Instance().Stop(); }

  std::string WaveFile(const std::string& Name, const std::vector<int16_t>& Samples) {
    const std::string Path = TestHomeFolder() + "/" + Name;
    WriteWaveFile(Path, Samples);
    return Path;
  }

  // The stream's frames from From to To, once the driver has written them. Only that
  // part is read: the file grows by about a megabyte a second.
  static StreamPart WaitForStream(uint64_t From, uint64_t To) {
    for (int Attempt = 0; Attempt < 2000; ++Attempt) {
      std::error_code Missing;
      if (fs::file_size(DiskAudio::StreamFile(), Missing) >= To * 2 && !Missing) {
        std::vector<int16_t> Frames(To - From);
        std::ifstream In(DiskAudio::StreamFile(), std::ios::binary);
        In.seekg(static_cast<std::streamoff>(From * 2));
        In.read(reinterpret_cast<char*>(Frames.data()), static_cast<std::streamsize>(Frames.size() * 2));
        return {From, std::move(Frames)};
      }
      SDL_Delay(5);
    }
    ADD_FAILURE() << "the stream did not reach " << To << " frames";
    return {From, {}};
  }

  // File position of the player's current output position.
  static uint64_t Now() { return *StreamOffset + SoundPlayer::Instance().FramesDelivered(); }

  static inline std::optional<uint64_t> StreamOffset;
};

// Sound repeats Loops times from Start, without a missing or extra sample at the joins.
void ExpectLoops(const StreamPart& Stream, uint64_t Start, const std::vector<int16_t>& Sound,
                 int Loops) {
  ASSERT_GE(Stream.End(), Start + Loops * Sound.size());
  for (int Loop = 0; Loop < Loops; ++Loop)
    for (size_t I = 0; I < Sound.size(); ++I)
      ASSERT_EQ(Stream[Start + Loop * Sound.size() + I], Sound[I])
          << "loop " << Loop << ", sample " << I;
}

void ExpectSilence(const StreamPart& Stream, uint64_t From, uint64_t To) {
  ASSERT_GE(Stream.End(), To);
  for (uint64_t I = From; I < To; ++I) ASSERT_EQ(Stream[I], 0) << "frame " << I;
}

TEST_F(SoundPlayerTest, LoopRepeatsTheSamplesExactlyFromTheCall) {
  // Shorter than a buffer, not a multiple of it, and longer than several buffers.
  for (size_t Length : {1u, 300u, 1000u, 5000u}) {
    SCOPED_TRACE(Length);
    const std::vector<int16_t> Sound = Ramp(Length, 100);
    const std::string File = WaveFile("loop.wav", Sound);
    const uint64_t Before = Now();
    ASSERT_TRUE(SoundPlayer::Instance().Loop(File));
    const uint64_t After = Now();
    EXPECT_TRUE(SoundPlayer::Instance().IsPlaying());

    const int Loops = Length < 100 ? 2000 : 5;
    const StreamPart Stream = WaitForStream(Before, After + Loops * Length + BufferFrames);
    const uint64_t Start = Stream.Find(Sound[0], Before);
    EXPECT_GE(Start, Before);
    EXPECT_LE(Start, After);
    ExpectLoops(Stream, Start, Sound, Loops);
    SoundPlayer::Instance().Stop();
  }
}

TEST_F(SoundPlayerTest, NewLoopReplacesTheOldOneWithinOneBuffer) {
  const std::vector<int16_t> Old = Ramp(40001, 1);
  const std::vector<int16_t> New = Ramp(700, -20000);
  const uint64_t OldStart = Now();
  ASSERT_TRUE(SoundPlayer::Instance().Loop(WaveFile("old.wav", Old)));
  const uint64_t Playing = Now() + 3000;
  WaitForStream(Playing, Playing);

  const std::string NewFile = WaveFile("new.wav", New);
  const uint64_t Before = Now();
  ASSERT_TRUE(SoundPlayer::Instance().Loop(NewFile));
  const uint64_t After = Now();

  const StreamPart Stream = WaitForStream(OldStart, After + 4 * New.size() + BufferFrames);
  const uint64_t Switch = Stream.Find(New[0], OldStart);
  // Taken over at the first buffer after the call, in the middle of the old sound.
  EXPECT_GE(Switch, Before);
  EXPECT_LE(Switch, After);
  EXPECT_EQ(Switch % BufferFrames, 0u);
  const uint64_t OldPosition = Stream.Find(Old[0], OldStart);
  ASSERT_LT(OldPosition, Switch);
  EXPECT_NE((Switch - OldPosition) % Old.size(), 0u) << "waited for the old sound's end";
  for (uint64_t I = OldPosition; I < Switch; ++I)
    ASSERT_EQ(Stream[I], Old[(I - OldPosition) % Old.size()]);
  ExpectLoops(Stream, Switch, New, 4);
}

TEST_F(SoundPlayerTest, PlayOnceReturnsAfterTheSoundAndPlaysItOnce) {
  const std::vector<int16_t> Sound = Ramp(3000, 500);
  const std::string File = WaveFile("once.wav", Sound);
  const uint64_t Before = Now();
  ASSERT_TRUE(SoundPlayer::Instance().PlayOnce(File));
  const uint64_t Returned = Now();
  EXPECT_FALSE(SoundPlayer::Instance().IsPlaying());

  const StreamPart Stream = WaitForStream(Before, Returned + 4 * BufferFrames);
  const uint64_t Start = Stream.Find(Sound[0], Before);
  ASSERT_LT(Start, Stream.End());
  ExpectLoops(Stream, Start, Sound, 1);
  EXPECT_LE(Start + Sound.size(), Returned) << "returned before the last sample";
  ExpectSilence(Stream, Start + Sound.size(), Returned + 4 * BufferFrames);
}

TEST_F(SoundPlayerTest, StopSilencesAtTheNextBuffer) {
  ASSERT_TRUE(SoundPlayer::Instance().Loop(WaveFile("hum.wav", Ramp(2000, 7))));
  const uint64_t Playing = Now() + 2000;
  WaitForStream(Playing, Playing);
  SoundPlayer::Instance().Stop();
  const uint64_t Stopped = Now();
  EXPECT_FALSE(SoundPlayer::Instance().IsPlaying());
  const StreamPart Stream = WaitForStream(Stopped, Stopped + 8 * BufferFrames);
  ExpectSilence(Stream, Stopped, Stopped + 8 * BufferFrames);
}

TEST_F(SoundPlayerTest, EmptySoundPlaysSilence) {
  const std::string File = WaveFile("empty.wav", {});
  ASSERT_TRUE(SoundPlayer::Instance().Loop(File));
  const uint64_t Started = Now();
  EXPECT_FALSE(SoundPlayer::Instance().IsPlaying());
  EXPECT_TRUE(SoundPlayer::Instance().PlayOnce(File));
  const StreamPart Stream = WaitForStream(Started, Started + 8 * BufferFrames);
  ExpectSilence(Stream, Started, Started + 8 * BufferFrames);
}

TEST_F(SoundPlayerTest, FileIsReadAtOnceAndNotHeld) {
  const std::vector<int16_t> Sound = Ramp(1500, 900);
  const std::string File = WaveFile("hum.wav", Sound);
  const uint64_t Before = Now();
  ASSERT_TRUE(SoundPlayer::Instance().Loop(File));
  fs::remove(File);  // playing goes on from memory
  const StreamPart Stream = WaitForStream(Before, Now() + 3 * Sound.size() + BufferFrames);
  ExpectLoops(Stream, Stream.Find(Sound[0], Before), Sound, 3);
}

TEST_F(SoundPlayerTest, StereoFileIsConvertedToMono) {
  const std::vector<int16_t> Mono = Ramp(800, 1000);
  std::vector<int16_t> Stereo;
  for (int16_t Sample : Mono) Stereo.insert(Stereo.end(), {Sample, Sample});
  const std::string File = TestHomeFolder() + "/stereo.wav";
  WriteWaveFile(File, Stereo, 2);
  const uint64_t Before = Now();
  ASSERT_TRUE(SoundPlayer::Instance().Loop(File));
  const uint64_t After = Now();
  const StreamPart Stream = WaitForStream(Before, After + 2 * Mono.size() + BufferFrames);
  uint64_t Start = Before;
  while (Start <= After && Stream[Start] == 0) ++Start;
  ASSERT_LE(Start, After);
  for (size_t I = 0; I < 2 * Mono.size(); ++I)
    ASSERT_NEAR(Stream[Start + I], Mono[I % Mono.size()], 1) << "sample " << I;
}

TEST_F(SoundPlayerTest, UnusableFileIsRefusedAndStopsTheSound) {
  ASSERT_TRUE(SoundPlayer::Instance().Loop(WaveFile("hum.wav", Ramp(2000, 7))));
  const std::string NotAWave = TestHomeFolder() + "/text.wav";
  WriteWholeFile(NotAWave, "RIFF....WAVEnothing useful here");
  const std::string Missing = TestHomeFolder() + "/missing.wav";
  for (const std::string& File : {NotAWave, Missing}) {
    EXPECT_FALSE(SoundPlayer::Instance().Loop(File)) << File;
    EXPECT_FALSE(SoundPlayer::Instance().IsPlaying());
    EXPECT_FALSE(SoundPlayer::Instance().PlayOnce(File)) << File;
  }
}

}  // namespace
