// The confirmation beeps of a save as the listener hears them: the played stream on
// SDL's disk driver.

#include <gtest/gtest.h>

#include "audio/WaveReader.h"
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
  Window->PlayBeep();
  const uint64_t After = DiskAudioStream::Written();
  WaveReader Reader;
  ASSERT_EQ(Reader.ReadFile(BeepFile()), WaveReader::Outcome::Read);
  const std::vector<int16_t> Beep = Reader.TakeSamples();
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
