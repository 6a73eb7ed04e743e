// SPDX-License-Identifier: GPL-3.0-or-later
// The output on SDL's disk driver, which writes the exact output stream into a file:
// the tests compare that stream with the samples they handed over. Every test starts
// from silence: the fixture stops the sound and waits until the device is paused.
#include "audio/SdlAudioOut.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/testkit/DiskAudioStream.h"

namespace {

constexpr uint64_t BufferFrames = DiskAudioStream::BufferFrames;
constexpr uint64_t FadeFrames = 441;        // the 10 ms ramp
constexpr uint64_t StopHoldFrames = 4410;   // a stopped sound's 100 ms before it fades
// How far behind the next played frame the stream file may lag: a buffer on its way
// and the driver's file buffer.
constexpr uint64_t Latency = 6 * BufferFrames;

const auto* const Registered = testing::AddGlobalTestEnvironment(new DiskAudioStream);

// One output for the binary, as SDL opens its driver once.
SdlAudioOut& Player() {
  static SdlAudioOut Output;
  return Output;
}

// A request that reached the device.
testing::AssertionResult Played(const Outcome& Problem) {
  if (!Problem) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Problem->Text;
}

// Distinct, non-zero samples, so that any position in a sound can be recognised.
std::vector<int16_t> Ramp(size_t Count, int16_t First) {
  std::vector<int16_t> Samples(Count);
  for (size_t I = 0; I < Count; ++I) Samples[I] = static_cast<int16_t>(First + int(I % 30000));
  return Samples;
}

// One period of a sine of amplitude 16000 in Length samples, from phase 0.
std::vector<int16_t> SinePeriod(size_t Length) {
  std::vector<int16_t> Samples(Length);
  for (size_t I = 0; I < Length; ++I)
    Samples[I] = static_cast<int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * double(I) / double(Length))));
  return Samples;
}

// Frames of the output stream from a position on, addressed by their stream position.
class StreamPart {
 public:
  StreamPart(uint64_t From, uint64_t To) : From(From), Frames(DiskAudioStream::Frames(From, To)) {}
  uint64_t End() const { return From + Frames.size(); }
  int16_t operator[](uint64_t Position) const { return Frames.at(Position - From); }
  // The first position from Start on where Sound, started from silence, plays for
  // Count samples from its first, repeated as a loop: sample for sample after the
  // fade-in; End() when none.
  uint64_t Find(const std::vector<int16_t>& Sound, uint64_t Start, size_t Count) const {
    for (uint64_t At = Start; At < End(); ++At)
      if (Repeats(At + FadeFrames, Sound, FadeFrames, Count - FadeFrames)) return At;
    return End();
  }
  // True when Sound repeats from Start, sample Offset first, for Count samples.
  bool Repeats(uint64_t Start, const std::vector<int16_t>& Sound, size_t Offset, size_t Count) const {
    if (Start + Count > End()) return false;
    for (size_t I = 0; I < Count; ++I)
      if ((*this)[Start + I] != Sound[(Offset + I) % Sound.size()]) return false;
    return true;
  }
  std::vector<int16_t> Slice(uint64_t A, uint64_t B) const {
    return {Frames.begin() + (A - From), Frames.begin() + (B - From)};
  }

 private:
  uint64_t From;
  std::vector<int16_t> Frames;
};

// Stops the sound and waits until it has faded and the device is paused, and until the
// stream file holds the silence after it, so that Written() lies beyond the sound.
bool SilenceAndPause() {
  Player().Stop();
  for (int Attempt = 0; Attempt < 400; ++Attempt) {
    if (Player().DevicePaused()) {
      const uint64_t Paused = DiskAudioStream::Written();
      DiskAudioStream::Frames(Paused, Paused + Latency);
      return true;
    }
    SDL_Delay(5);
  }
  return false;
}

class SdlAudioOutTest : public testing::Test {
 protected:
  void SetUp() override {
    if (Player().FramesDelivered() > 0) {
      ASSERT_TRUE(SilenceAndPause());
    }
  }
  void TearDown() override { EXPECT_TRUE(SilenceAndPause()) << "the device was not paused"; }
};

void ExpectSilence(const StreamPart& Stream, uint64_t From, uint64_t To) {
  ASSERT_GE(Stream.End(), To);
  for (uint64_t I = From; I < To; ++I) ASSERT_EQ(Stream[I], 0) << "frame " << I;
}

TEST_F(SdlAudioOutTest, LoopFromSilenceFadesInThenRepeatsTheSamplesExactly) {
  // Shorter than a buffer, not a multiple of it, and longer than several buffers.
  for (size_t Length : {300u, 1000u, 5000u}) {
    SCOPED_TRACE(Length);
    const std::vector<int16_t> Sound = Ramp(Length, 100);
    const SoundSamples File = ShareSamples(Sound);
    const uint64_t Before = DiskAudioStream::Written();
    ASSERT_TRUE(Played(Player().Loop(File)));
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_FALSE(Player().DevicePaused());

    const int Loops = 5;
    const StreamPart Stream(Before, Before + Latency + Loops * Length);
    const uint64_t Start = Stream.Find(Sound, Before, Loops * Length);
    EXPECT_LE(Start, Before + Latency) << "the sound repeated sample for sample, soon";
    EXPECT_EQ(Start % BufferFrames, 0u) << "at a buffer's start";
    ASSERT_TRUE(SilenceAndPause());
  }
}

TEST_F(SdlAudioOutTest, ANewLoopCrossfadesFromTheNextBufferAndThenRepeatsExactly) {
  const std::vector<int16_t> Old = Ramp(40001, 1);
  const std::vector<int16_t> New = Ramp(700, -20000);
  const uint64_t OldBefore = DiskAudioStream::Written();
  ASSERT_TRUE(Played(Player().Loop(ShareSamples(Old))));
  DiskAudioStream::Frames(OldBefore, OldBefore + Latency + 3000);

  const SoundSamples NewFile = ShareSamples(New);
  const uint64_t Before = DiskAudioStream::Written();
  ASSERT_TRUE(Played(Player().Loop(NewFile)));
  const StreamPart Stream(OldBefore, Before + Latency + FadeFrames + 4 * New.size());

  const uint64_t OldStart = Stream.Find(Old, OldBefore, 2000);
  uint64_t Differs = OldStart + FadeFrames;
  while (Differs < Stream.End() && Stream[Differs] == Old[(Differs - OldStart) % Old.size()]) ++Differs;
  // The fade begins at a buffer's start with the old sound at full level, so the first
  // differing frame follows a few frames later.
  const uint64_t Switch = (Differs - 1) / BufferFrames * BufferFrames;
  EXPECT_LT(Differs - Switch, 8u);
  EXPECT_GE(Switch, Before);
  EXPECT_LE(Switch, Before + Latency);
  EXPECT_NE((Switch - OldStart) % Old.size(), 0u) << "waited for the old sound's end";
  // Meanwhile every frame lies between the old and the new sound.
  for (uint64_t I = 0; I < FadeFrames; ++I) {
    const int A = Old[(Switch + I - OldStart) % Old.size()], B = New[I];
    ASSERT_GE(Stream[Switch + I], std::min(A, B) - 1) << "frame " << I << " of the fade";
    ASSERT_LE(Stream[Switch + I], std::max(A, B) + 1) << "frame " << I << " of the fade";
  }
  EXPECT_TRUE(Stream.Repeats(Switch + FadeFrames, New, FadeFrames, 4 * New.size()))
      << "the new sound, sample for sample, after the fade";
}

// The road of every change: stop, compute a moment, loop the new sound. Two sines of
// one period each, replaced directly, by that road, and stopped at the end: no step larger
// than twice the sines' own, no silence between them, and after the last crossfade the
// new sound repeated exactly.
TEST_F(SdlAudioOutTest, ReplacingAndStoppingMakeNoClickAndNoGap) {
  const std::vector<int16_t> A = SinePeriod(441), B = SinePeriod(294);  // 100 and 150 Hz
  const SoundSamples FileA = ShareSamples(A), FileB = ShareSamples(B);
  std::vector<int16_t> Twice = A;
  Twice.insert(Twice.end(), A.begin(), A.end());
  int OwnStep = LargestStep(Twice);
  Twice = B;
  Twice.insert(Twice.end(), B.begin(), B.end());
  OwnStep = std::max(OwnStep, LargestStep(Twice));

  auto PlayAWhile = [] { DiskAudioStream::Frames(0, DiskAudioStream::Written() + 5000); };
  const uint64_t Begin = DiskAudioStream::Written();
  ASSERT_TRUE(Played(Player().Loop(FileA)));
  PlayAWhile();
  ASSERT_TRUE(Played(Player().Loop(FileB)));
  PlayAWhile();
  Player().Stop();
  SDL_Delay(5);
  const uint64_t RoadLoop = DiskAudioStream::Written();
  ASSERT_TRUE(Played(Player().Loop(FileA)));
  PlayAWhile();
  ASSERT_TRUE(SilenceAndPause());
  const StreamPart Stream(Begin, DiskAudioStream::Written());

  uint64_t First = Begin, Last = Stream.End();
  while (First < Last && Stream[First] == 0) ++First;
  while (Last > First && Stream[Last - 1] == 0) --Last;
  const std::vector<int16_t> Sound = Stream.Slice(First, Last);
  ASSERT_GT(Sound.size(), 15000u);
  EXPECT_LE(LargestStep(Sound), 2 * OwnStep) << "the sines' own largest step is " << OwnStep;
  EXPECT_LE(LongestSilence(Sound), 1u) << "frames of silence between the sounds";

  bool Exact = false;
  for (uint64_t Switch = RoadLoop / BufferFrames * BufferFrames; !Exact && Switch <= RoadLoop + Latency;
       Switch += BufferFrames)
    Exact = Stream.Repeats(Switch + FadeFrames, A, FadeFrames, 3 * A.size());
  EXPECT_TRUE(Exact) << "A, sample for sample, after the crossfade of the road";
}

TEST_F(SdlAudioOutTest, StopHoldsFadesOutAndPausesTheDevice) {
  const std::vector<int16_t> Sound = Ramp(2000, 7);
  const uint64_t Before = DiskAudioStream::Written();
  ASSERT_TRUE(Played(Player().Loop(ShareSamples(Sound))));
  DiskAudioStream::Frames(Before, Before + Latency + 3000);
  const uint64_t Stopped = DiskAudioStream::Written();
  Player().Stop();
  EXPECT_FALSE(Player().IsPlaying());
  ASSERT_TRUE(SilenceAndPause());
  // Paused: the player is no longer asked for frames, while the stream goes on silent.
  const uint64_t Delivered = Player().FramesDelivered();
  const uint64_t Paused = DiskAudioStream::Written();
  const StreamPart Stream(Before, Paused + 4 * BufferFrames);
  EXPECT_EQ(Player().FramesDelivered(), Delivered);

  const uint64_t Start = Stream.Find(Sound, Before, 2 * Sound.size());
  ASSERT_LT(Start, Stream.End());
  uint64_t Differs = Start + FadeFrames;
  while (Stream[Differs] == Sound[(Differs - Start) % Sound.size()]) ++Differs;
  const uint64_t FadeStart = Differs - 1;
  EXPECT_GE(FadeStart, Stopped + StopHoldFrames);
  EXPECT_LE(FadeStart, Stopped + StopHoldFrames + Latency);
  for (uint64_t I = FadeStart; I < FadeStart + FadeFrames; ++I) {
    const int Full = Sound[(I - Start) % Sound.size()];
    ASSERT_LE(Stream[I], Full) << "frame " << I - FadeStart << " of the fade";
    ASSERT_GE(Stream[I], 0);
  }
  ExpectSilence(Stream, FadeStart + FadeFrames, Stream.End());

  // The next sound resumes the device.
  ASSERT_TRUE(Played(Player().Loop(ShareSamples(Sound))));
  EXPECT_FALSE(Player().DevicePaused());
  DiskAudioStream::Frames(0, DiskAudioStream::Written() + 2 * Latency);
  EXPECT_GT(Player().FramesDelivered(), Delivered);
}

TEST_F(SdlAudioOutTest, PlayOnceReturnsAfterTheSoundAndPausesBeforeTheSecond) {
  const std::vector<int16_t> Sound = Ramp(3000, 500);
  const SoundSamples File = ShareSamples(Sound);
  const uint64_t Before = DiskAudioStream::Written();
  const uint64_t DeliveredBefore = Player().FramesDelivered();
  ASSERT_TRUE(Played(Player().PlayOnce(File)));
  EXPECT_GE(Player().FramesDelivered(), DeliveredBefore + Sound.size()) << "returned too early";
  EXPECT_FALSE(Player().IsPlaying());
  ASSERT_TRUE(Played(Player().PlayOnce(File, std::chrono::milliseconds(60))));
  const uint64_t Returned = DiskAudioStream::Written();

  const StreamPart Stream(Before, Returned + Latency + 4 * BufferFrames);
  const uint64_t First = Stream.Find(Sound, Before, Sound.size());
  ASSERT_LT(First, Stream.End());
  const uint64_t Second = Stream.Find(Sound, First + Sound.size(), Sound.size());
  ASSERT_LT(Second, Stream.End());
  ExpectSilence(Stream, First + Sound.size(), Second);
  EXPECT_GE(Second - (First + Sound.size()), 2646u) << "60 ms of silence between";
  EXPECT_LE(Second - (First + Sound.size()), 2646u + 2 * BufferFrames);
  ExpectSilence(Stream, Second + Sound.size(), Stream.End());
}

TEST_F(SdlAudioOutTest, EmptySoundPlaysSilence) {
  const SoundSamples File = ShareSamples(std::vector<int16_t>{});
  const uint64_t Started = DiskAudioStream::Written();
  ASSERT_TRUE(Played(Player().Loop(File)));
  EXPECT_FALSE(Player().IsPlaying());
  EXPECT_TRUE(Played(Player().PlayOnce(File)));
  const StreamPart Stream(Started, Started + 8 * BufferFrames);
  ExpectSilence(Stream, Started, Started + 8 * BufferFrames);
}

}  // namespace
