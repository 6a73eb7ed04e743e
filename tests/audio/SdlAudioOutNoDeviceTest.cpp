// SPDX-License-Identifier: GPL-3.0-or-later
// The output without a usable device: the failure comes back once per run of failures,
// the requests return, and the device is tried again at every request.
#include "audio/SdlAudioOut.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(SdlAudioOutNoDeviceTest, ReportsOnceAndTriesAgainAtTheNextRequest) {
  // Chosen before SDL's first start in this process: a driver SDL does not have.
  setenv("SDL_AUDIODRIVER", "veltrone-no-such-driver", 1);
  SdlAudioOut Output;
  const SoundSamples Sound = ShareSamples(std::vector<int16_t>(4410, 1000));

  EXPECT_FALSE(Output.DeviceMissing());
  const Outcome First = Output.Loop(Sound);
  EXPECT_TRUE(Output.DeviceMissing());
  EXPECT_FALSE(Output.PlayOnce(Sound)) << "one failure per run of failures";
  EXPECT_FALSE(Output.Loop(Sound));
  Output.Stop();
  EXPECT_FALSE(Output.IsPlaying());
  EXPECT_TRUE(Output.DeviceMissing());

  ASSERT_TRUE(First);
  EXPECT_EQ(First->Caption, "Sound");
  EXPECT_EQ(First->Text.rfind("No sound output device could be opened:\r\r", 0), 0u) << First->Text;
  EXPECT_NE(First->Text.find("veltrone-no-such-driver"), std::string::npos)
      << "SDL's reason names the driver: " << First->Text;
  EXPECT_NE(First->Text.find("\r\rVeltrone goes on without sound."), std::string::npos);

  // A device that works again is taken at the next request; the dummy driver, which plays
  // nowhere, still ends a sound played once.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(Output.PlayOnce(Sound));
  EXPECT_FALSE(Output.DeviceMissing());
  EXPECT_FALSE(Output.Loop(Sound));
  EXPECT_TRUE(Output.IsPlaying());
  Output.Stop();
}

}  // namespace
