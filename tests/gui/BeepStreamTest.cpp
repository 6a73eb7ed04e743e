// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation beeps of a save and the tuned hum as the listener hears them: the
// played stream on SDL's disk driver.

#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "audio/Mixer.h"
#include "synth/Wave.h"
#include "tests/gui/FeatureFixture.h"
#include "tests/testkit/DiskAudioStream.h"

namespace {

const auto* const Registered = testing::AddGlobalTestEnvironment(new DiskAudioStream);

using BeepStreamTest = FeatureFixture;

// The first position from From on where Sound plays, sample for sample after the
// player's fade-in from silence; To when none.
uint64_t FindSound(const std::vector<int16_t>& Stream, uint64_t From, uint64_t To,
                   const std::vector<int16_t>& Sound) {
  for (uint64_t At = From; At + Sound.size() <= To; ++At)
    if (std::equal(Sound.begin() + Mixer::FadeFrames, Sound.end(),
                   Stream.begin() + At + Mixer::FadeFrames))
      return At;
  return To;
}

// The stream from Before until the sounds asked for so far have been played.
std::vector<int16_t> StreamSince(uint64_t Before) {
  return DiskAudioStream::Frames(Before, DiskAudioStream::Written() + 8 * DiskAudioStream::BufferFrames);
}

// The hum started from silence (Start, and the restart after the beeps of a save) and the
// stimulation rise over the player's fade-in: around each start the samples bend no more
// than the sine's own largest bend allows (a start at full slope bends by a sample's whole
// first step).
TEST_F(BeepStreamTest, TheHumFromSilenceStartsWithoutAClick) {
  WriteSettings(std::string(KnownVersion) + "[Envelope]\nOn=0\n");
  Open();
  const struct {
    const char* Name;
    const char* Key;       // of the measured figures in the test's report
    double Hz, Amplitude;  // of the sine that starts
    std::function<void()> StartIt;
  } Starts[] = {
      {"Start", "Start", 60, 0.7 * 0.7,
       [this] { QTest::mouseClick(Control("BtStart"), Qt::LeftButton); }},
      {"the restart after a save", "Restart", 60, 0.7 * 0.7, [this] {
         Dialogs.ChooseFileNext(InHome("P.txt"));
         Dialogs.AnswerNext(BoxAnswer::Yes);
         Window->Session().SaveFrequency();
       }},
      {"the stimulation", "Stimulation", 100, 0.5 * 0.7,
       [this] { QTest::mouseClick(Control("BtStartStimulation"), Qt::LeftButton); }}};
  for (const auto& [Name, Key, Hz, Amplitude, StartIt] : Starts) {
    SCOPED_TRACE(Name);
    TWave Sine;
    ASSERT_FALSE(Sine.GenerateSinus(Hz, 1, Amplitude, 0));
    const int OwnBend = LargestBend(Sine.Samples());
    ASSERT_GT(LargestStep(Sine.Samples()), 10 * OwnBend) << "a full-slope start would show";
    QTest::keyClick(Field("EdFreq"), Qt::Key_Escape);
    if (DiskAudioStream::Written() > 0) {  // the stream begins with the first sound
      StreamSince(0);
      StreamSince(0);  // past the stop's hold and fade
    }
    const uint64_t Before = DiskAudioStream::Written();
    StartIt();
    const std::vector<int16_t> Stream = StreamSince(Before);
    // The hum's start: the last sound in the stream after a silence (the stream follows
    // silence; the hum's own zeros are single samples).
    constexpr size_t Silence = 32;
    size_t Start = Stream.size();
    for (size_t I = 0, Zeros = Silence; I < Stream.size(); ++I) {
      if (Stream[I] != 0 && Zeros >= Silence) Start = I;
      Zeros = Stream[I] == 0 ? Zeros + 1 : 0;
    }
    ASSERT_GT(Stream.size(), Start + 2 * Mixer::FadeFrames) << "the hum plays";
    std::vector<int16_t> Around = {0, 0};
    Around.insert(Around.end(), Stream.begin() + Start, Stream.begin() + Start + 2 * Mixer::FadeFrames);
    RecordProperty(std::string(Key) + "Bend", LargestBend(Around));
    RecordProperty(std::string(Key) + "Above500HzCentiDbfs",
                   int(std::lround(DbfsAbove500Hz(Stream, Start) * 100)));
    EXPECT_LE(LargestBend(Around), 2 * OwnBend) << "the sine's own largest bend is " << OwnBend;
  }
}

TEST_F(BeepStreamTest, TheTwoBeepsOfASaveHaveAPauseBetweenThem) {
  Open();
  Dialogs.ChooseFileNext(InHome("P.txt"));
  Trigger("Start1");
  const uint64_t Before = DiskAudioStream::Written();
  Window->Session().SaveFrequency();
  const uint64_t After = DiskAudioStream::Written();
  TWave Expected;
  ASSERT_FALSE(Expected.GenerateSinus(2640, 0.1, 0.01, 0.02));
  const std::vector<int16_t> Beep = Expected.Samples();
  ASSERT_EQ(Beep.size(), 4410u);

  const std::vector<int16_t> Stream = DiskAudioStream::Frames(Before, After + 8 * DiskAudioStream::BufferFrames);
  const uint64_t First = FindSound(Stream, 0, Stream.size(), Beep);
  ASSERT_LT(First, Stream.size()) << "the first beep, sample for sample";
  const uint64_t Second = FindSound(Stream, First + Beep.size(), Stream.size(), Beep);
  ASSERT_LT(Second, Stream.size()) << "the second beep, sample for sample";
  const std::vector<int16_t> Between(Stream.begin() + First + Beep.size(), Stream.begin() + Second);
  EXPECT_GE(Between.size(), 2646u) << "60 ms";
  EXPECT_LE(Between.size(), 2646u + 2 * DiskAudioStream::BufferFrames);
  EXPECT_EQ(LongestSilence(Between), Between.size()) << "silence all through";
}

}  // namespace

namespace {

// The hum as the listener hears it while tuning: started, moved by the frequency keys,
// stopped. From its first to its last sound no sample steps by more than twice the
// highest sine's own largest step (no click), and no silence comes between the sounds
// (no gap).
TEST_F(BeepStreamTest, TuningTheHumMakesNoClickAndNoGap) {
  WriteSettings(std::string(KnownVersion) + "[Envelope]\nOn=0\n");
  Open();
  const uint64_t Before = DiskAudioStream::Written();
  const auto Listen = [] { DiskAudioStream::Frames(0, DiskAudioStream::Written() + 4000); };
  QTest::keyClick(Field("EdFreq"), Qt::Key_F9);
  Listen();
  for (int Key : {Qt::Key_F5, Qt::Key_F5, Qt::Key_F5, Qt::Key_F6}) {
    QTest::keyClick(Field("EdFreq"), Key);
    Listen();
  }
  QTest::keyClick(Field("EdFreq"), Qt::Key_Escape);
  const std::vector<int16_t> Stream =
      DiskAudioStream::Frames(Before, DiskAudioStream::Written() + 8 * DiskAudioStream::BufferFrames);

  size_t First = 0, Last = Stream.size();
  while (First < Last && Stream[First] == 0) ++First;
  while (Last > First && Stream[Last - 1] == 0) --Last;
  const std::vector<int16_t> Sound(Stream.begin() + First, Stream.begin() + Last);
  ASSERT_GT(Sound.size(), 20000u);
  // 63 Hz at 0.7 x 0.7 of full scale.
  TWave Highest;
  ASSERT_FALSE(Highest.GenerateSinus(63, 1, 0.7 * 0.7, 0));
  const int OwnStep = LargestStep(Highest.Samples());
  EXPECT_LE(LargestStep(Sound), 2 * OwnStep) << "the sine's own largest step is " << OwnStep;
  EXPECT_LE(LongestSilence(Sound), 1u) << "frames of silence between the sounds";
}

}  // namespace
