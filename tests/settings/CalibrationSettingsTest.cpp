// SPDX-License-Identifier: GPL-3.0-or-later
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

// A value no microphone gives (typed by hand, or a damaged file) counts as no calibration.
TEST(CalibrationSettings, OnlyAPlausibleCalibrationIsTaken) {
  const std::string Path = TestHomeFolder() + "/Veltrone.ini";
  WriteWholeFile(Path, "[Calibration]\nhuge=1e308\nlarge=1e70\nlow=19.99\nhigh=200.01\nnan=nan\nlowest=20\nhighest=200\n");
  const CalibrationSettings Settings(Path);
  for (const char* Device : {"huge", "large", "low", "high", "nan"}) EXPECT_FALSE(Settings.OffsetFor(Device)) << Device;
  EXPECT_EQ(Settings.OffsetFor("lowest"), 20);
  EXPECT_EQ(Settings.OffsetFor("highest"), 200);
}

TEST(CalibrationSettings, AFileThatCannotBeWrittenIsSaid) {
  CalibrationSettings Settings(TestHomeFolder() + "/no such folder/Veltrone.ini");
  EXPECT_FALSE(Settings.Remember("Mic", 100, 1));
}

}  // namespace
