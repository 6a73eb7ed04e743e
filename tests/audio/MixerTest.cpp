// SPDX-License-Identifier: GPL-3.0-or-later
// The mix of the output stream without a device: loops, crossfades, stops and sounds
// played once, frame by frame.
#include "audio/Mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int16_t> Mix(Mixer& M, size_t Frames) {
  std::vector<int16_t> Out(Frames);
  M.Fill(Out);
  return Out;
}

SoundSamples Constant(size_t Count, int16_t Value) {
  return ShareSamples(std::vector<int16_t>(Count, Value));
}

TEST(MixerTest, LoopsTheSamplesSampleForSampleAfterTheFadeIn) {
  static_assert(Mixer::FadeFrames % 3 == 0);
  Mixer M;
  EXPECT_TRUE(M.Silent());
  M.Start(ShareSamples({1, 2, 3}), true);
  EXPECT_TRUE(M.Playing());
  Mix(M, Mixer::FadeFrames);
  EXPECT_EQ(Mix(M, 8), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1, 2}));
  EXPECT_EQ(M.FramesMixed(), Mixer::FadeFrames + 8);
}

// A sound started while nothing is audible (a new mixer, or one whose stop has faded)
// rises from silence over the ramp, the silence taking the part of the sound it
// replaces; the samples stay as handed over and play at full level from the ramp's end.
TEST(MixerTest, ASoundFromSilenceFadesInOverTheRamp) {
  for (const bool AfterAStop : {false, true}) {
    SCOPED_TRACE(AfterAStop ? "after a stop" : "a new mixer");
    Mixer M;
    if (AfterAStop) {
      M.Start(Constant(64, 3000), true);
      M.Stop();
      Mix(M, Mixer::StopHoldFrames + 2 * Mixer::FadeFrames);
      ASSERT_TRUE(M.Silent());
    }
    const SoundSamples Sound = Constant(100, 10000);
    M.Start(Sound, true);
    const std::vector<int16_t> Out = Mix(M, Mixer::FadeFrames + 100);
    EXPECT_EQ(Out[0], 0) << "from silence";
    EXPECT_LT(Out[Mixer::FadeFrames - 10], 10000) << "still rising";
    for (size_t I = 1; I < Mixer::FadeFrames; ++I) {
      ASSERT_GE(Out[I], Out[I - 1]) << "frame " << I;
      ASSERT_LE(Out[I], 10000) << "frame " << I;
    }
    EXPECT_NEAR(Out[Mixer::FadeFrames / 4], 10000 * 0.1464, 30) << "a quarter: (1 - cos 45°) / 2";
    EXPECT_NEAR(Out[Mixer::FadeFrames / 2], 5000, 30) << "half way up";
    for (size_t I = Mixer::FadeFrames; I < Out.size(); ++I) ASSERT_EQ(Out[I], 10000) << I;
    EXPECT_EQ(*Sound, std::vector<int16_t>(100, 10000)) << "the samples as handed over";
  }
}

// A tone that follows a silence inside one sound (the octave check's B and C) gets the
// player's ramp of its own at both ends; the middle stays as it was.
TEST(MixerTest, FadeInAndOutShapesBothEndsByThePlayersRamp) {
  std::vector<int16_t> Tone(3 * Mixer::FadeFrames, 10000);
  FadeInAndOut(Tone);
  EXPECT_EQ(Tone.front(), 0);
  EXPECT_EQ(Tone.back(), 0);
  EXPECT_NEAR(Tone[Mixer::FadeFrames / 4], 10000 * 0.1464, 30) << "a quarter: (1 - cos 45°) / 2";
  EXPECT_NEAR(Tone[Mixer::FadeFrames / 2], 5000, 30) << "half way up";
  for (size_t I = 1; I < Mixer::FadeFrames; ++I) {
    ASSERT_GE(Tone[I], Tone[I - 1]) << "rising at " << I;
    ASSERT_EQ(Tone[Tone.size() - 1 - I], Tone[I]) << "falling as it rose, at " << I;
  }
  for (size_t I = Mixer::FadeFrames; I < 2 * Mixer::FadeFrames; ++I) ASSERT_EQ(Tone[I], 10000) << I;

  std::vector<int16_t> Short(8, 10000);
  FadeInAndOut(Short);
  EXPECT_EQ(Short.front(), 0);
  EXPECT_EQ(Short.back(), 0);
  std::vector<int16_t> Nothing;
  FadeInAndOut(Nothing);
  EXPECT_TRUE(Nothing.empty());
}

// The two sounds' gains add up to 1 all through the fade: a constant old and new sound
// give a mix that moves from one to the other without overshoot, and the new one plays
// alone at full level from the end of the fade.
TEST(MixerTest, ANewSoundCrossfadesOverTheRamp) {
  Mixer M;
  M.Start(Constant(100, 10000), true);
  Mix(M, Mixer::FadeFrames + 50);
  M.Start(Constant(100, -10000), true);
  const std::vector<int16_t> Fade = Mix(M, Mixer::FadeFrames + 100);
  EXPECT_EQ(Fade[0], 10000) << "the old sound at full level at the switch";
  for (size_t I = 1; I < Mixer::FadeFrames; ++I) {
    ASSERT_LE(Fade[I], Fade[I - 1]) << "frame " << I;
    ASSERT_GE(Fade[I], -10000) << "frame " << I;
  }
  for (size_t I = Mixer::FadeFrames; I < Fade.size(); ++I) ASSERT_EQ(Fade[I], -10000) << I;
}

TEST(MixerTest, AStopHoldsTheSoundThenFadesItToSilence) {
  Mixer M;
  M.Start(Constant(64, 8000), true);
  Mix(M, Mixer::FadeFrames);
  M.Stop();
  EXPECT_FALSE(M.Playing());
  EXPECT_FALSE(M.Silent());
  const std::vector<int16_t> Out = Mix(M, Mixer::StopHoldFrames + Mixer::FadeFrames + 50);
  for (size_t I = 0; I <= Mixer::StopHoldFrames; ++I) ASSERT_EQ(Out[I], 8000) << I;
  for (size_t I = Mixer::StopHoldFrames + 1; I < Mixer::StopHoldFrames + Mixer::FadeFrames; ++I) {
    ASSERT_LE(Out[I], Out[I - 1]) << I;
    ASSERT_GE(Out[I], 0) << I;
  }
  EXPECT_NEAR(Out[Mixer::StopHoldFrames + Mixer::FadeFrames / 2], 4000, 30) << "half way down";
  for (size_t I = Mixer::StopHoldFrames + Mixer::FadeFrames; I < Out.size(); ++I)
    ASSERT_EQ(Out[I], 0) << I;
  EXPECT_TRUE(M.Silent());
}

// The road of every change (stop, then a new sound within the hold) replaces the sound
// without a gap: the new sound crossfades in while the old one still plays.
TEST(MixerTest, ANewSoundWithinTheHoldLeavesNoGap) {
  Mixer M;
  M.Start(Constant(64, 8000), true);
  Mix(M, Mixer::FadeFrames + 100);
  M.Stop();
  Mix(M, 200);
  M.Start(Constant(64, 6000), true);
  const std::vector<int16_t> Out = Mix(M, Mixer::StopHoldFrames + 2 * Mixer::FadeFrames);
  for (size_t I = 0; I < Out.size(); ++I) ASSERT_GE(Out[I], 6000) << I;
  EXPECT_EQ(Out.back(), 6000);
  EXPECT_TRUE(M.Playing());
}

TEST(MixerTest, ASoundPlayedOnceEndsInSilence) {
  Mixer M;
  M.Start(Constant(Mixer::FadeFrames + 3, 5), false);
  EXPECT_FALSE(M.Ended());
  Mix(M, Mixer::FadeFrames);
  EXPECT_EQ(Mix(M, 6), (std::vector<int16_t>{5, 5, 5, 0, 0, 0}));
  EXPECT_TRUE(M.Ended());
  EXPECT_TRUE(M.Silent());
}

// The audio thread never frees a sound: the mix keeps what it is done with until the
// next Start hands it back, to be freed by the caller.
TEST(MixerTest, StartHandsBackTheSoundsTheMixIsDoneWith) {
  Mixer M;
  const SoundSamples First = Constant(10, 1);
  M.Start(First, true);
  M.Start(Constant(10, 2), true);
  Mix(M, Mixer::FadeFrames + 1);
  EXPECT_GT(First.use_count(), 1) << "kept while the mix may still hold it";
  auto Done = M.Start(Constant(10, 3), true);
  EXPECT_GT(First.use_count(), 1) << "handed back, still alive";
  Done = {};
  EXPECT_EQ(First.use_count(), 1);
}

TEST(MixerTest, AnEmptySoundPlaysSilence) {
  Mixer M;
  M.Start(ShareSamples({}), true);
  EXPECT_FALSE(M.Playing());
  EXPECT_EQ(Mix(M, 4), (std::vector<int16_t>(4, 0)));
}

}  // namespace
