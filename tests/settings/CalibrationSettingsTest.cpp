#include <gtest/gtest.h>

#include "../testkit/TestHome.h"
#include "settings/CalibrationSettings.h"

namespace {

TEST(CalibrationSettings, RemembersEachDeviceInItsOwnSectionAndKeepsTheRest) {
  const std::string Path = TestHomeFolder() + "/Veltrone.ini";
  WriteWholeFile(Path, "[Options]\nVolume=50\n");
  CalibrationSettings Settings(Path);
  EXPECT_FALSE(Settings.OffsetFor("USB Audio: Mic"));
  ASSERT_TRUE(Settings.Remember("USB Audio: Mic", 101.25, 2));
  ASSERT_TRUE(Settings.Remember("odd=name[1]", 95, 1));
  EXPECT_EQ(CalibrationSettings(Path).OffsetFor("USB Audio: Mic"), 101.25);
  EXPECT_EQ(CalibrationSettings(Path).ChannelFor("USB Audio: Mic"), 2);
  EXPECT_EQ(CalibrationSettings(Path).OffsetFor("odd=name[1]"), 95);
  EXPECT_EQ(CalibrationSettings(Path).ChannelFor("odd=name[1]"), 1);
  EXPECT_FALSE(CalibrationSettings(Path).OffsetFor("Built-in Mic"));
  EXPECT_FALSE(CalibrationSettings(Path).ChannelFor("Built-in Mic"));
  EXPECT_EQ(ReadWholeFile(Path), "[Options]\nVolume=50\n\n[Calibration]\nUSB Audio: Mic=101.25\nodd_name_1_=95\n\n"
                                 "[Channel]\nUSB Audio: Mic=2\nodd_name_1_=1\n");
}

TEST(CalibrationSettings, AFileThatCannotBeWrittenIsSaid) {
  CalibrationSettings Settings(TestHomeFolder() + "/no such folder/Veltrone.ini");
  EXPECT_FALSE(Settings.Remember("Mic", 100, 1));
}

}  // namespace
