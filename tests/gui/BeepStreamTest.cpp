// The confirmation beeps of a save and the tuned hum as the listener hears them: the
// played stream on SDL's disk driver.

#include <QTest>
#include <gtest/gtest.h>

#include "synth/Wave.h"
#include "tests/gui/FeatureFixture.h"
#include "tests/testkit/DiskAudioStream.h"

namespace {

const auto* const Registered = testing::AddGlobalTestEnvironment(new DiskAudioStream);

using BeepStreamTest = FeatureFixture;

// The first position from From on where Sound plays sample for sample; To when none.
uint64_t FindSound(const std::vector<int16_t>& Stream, uint64_t From, uint64_t To,
                   const std::vector<int16_t>& Sound) {
  for (uint64_t At = From; At + Sound.size() <= To; ++At)
    if (std::equal(Sound.begin(), Sound.end(), Stream.begin() + At)) return At;
  return To;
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
