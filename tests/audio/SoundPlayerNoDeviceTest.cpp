// The player without a usable output device: one error box per run of failures, the
// calls report failure and return, and the device is tried again at every call.
#include "audio/SoundPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "../testkit/ScriptedUserDialogs.h"
#include "../testkit/TestHome.h"
#include "WaveFixture.h"

namespace {

TEST(SoundPlayerNoDeviceTest, ReportsOnceAndTriesAgainAtTheNextCall) {
  // Chosen before SDL's first start in this process: a driver SDL does not have.
  setenv("SDL_AUDIODRIVER", "veltrone-no-such-driver", 1);
  ScriptedUserDialogs Dialogs;
  const std::string File = TestHomeFolder() + "/hum.wav";
  WriteWaveFile(File, std::vector<int16_t>(4410, 1000));

  EXPECT_FALSE(SoundPlayer::Instance().DeviceMissing());
  EXPECT_FALSE(SoundPlayer::Instance().Loop(File));
  EXPECT_TRUE(SoundPlayer::Instance().DeviceMissing());
  EXPECT_FALSE(SoundPlayer::Instance().PlayOnce(File));
  EXPECT_FALSE(SoundPlayer::Instance().Loop(File));
  SoundPlayer::Instance().Stop();
  EXPECT_FALSE(SoundPlayer::Instance().IsPlaying());
  EXPECT_TRUE(SoundPlayer::Instance().DeviceMissing());

  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  const MessageBoxRequest& Box = Dialogs.Boxes[0].Request;
  EXPECT_EQ(Box.Caption, "Sound");
  EXPECT_EQ(Box.Icon, BoxIcon::Error);
  EXPECT_EQ(Box.Text.rfind("No sound output device could be opened:\r\r", 0), 0u) << Box.Text;
  EXPECT_NE(Box.Text.find("veltrone-no-such-driver"), std::string::npos)
      << "SDL's reason names the driver: " << Box.Text;
  EXPECT_NE(Box.Text.find("\r\rVeltrone goes on without sound."), std::string::npos);

  // A device that works again is taken at the next call; the dummy driver, which plays
  // nowhere, still ends a sound played once.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(SoundPlayer::Instance().PlayOnce(File));
  EXPECT_FALSE(SoundPlayer::Instance().DeviceMissing());
  EXPECT_TRUE(SoundPlayer::Instance().Loop(File));
  EXPECT_TRUE(SoundPlayer::Instance().IsPlaying());
  SoundPlayer::Instance().Stop();
  EXPECT_EQ(Dialogs.Boxes.size(), 1u);
}

}  // namespace
