// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "../testkit/TestHome.h"
#include "settings/SpectrumSettings.h"

namespace {

TEST(SpectrumSettings, RemembersTheChoiceInItsOwnSectionAndKeepsTheRest) {
  const std::string Path = TestHomeFolder() + "/Veltrone.ini";
  WriteWholeFile(Path, "[Options]\nVolume=50\n");
  EXPECT_EQ(SpectrumSettings(Path).Load(), SpectrumChoice{}) << "the defaults";
  ASSERT_TRUE(SpectrumSettings(Path).Remember({20.5, 200, 0.02, 8}));
  EXPECT_EQ(SpectrumSettings(Path).Load(), (SpectrumChoice{20.5, 200, 0.02, 8}));
  EXPECT_EQ(ReadWholeFile(Path),
            "[Options]\nVolume=50\n\n[Spectrum]\nFrom=20.5\nTo=200\nResolution=0.02\nWindows=8\n");
}

TEST(SpectrumSettings, ValuesThatAreNoNumbersKeepTheirDefaults) {
  const std::string Path = TestHomeFolder() + "/Veltrone.ini";
  WriteWholeFile(Path, "[Spectrum]\nFrom=low\nTo=300\nResolution=\nWindows=many\n");
  EXPECT_EQ(SpectrumSettings(Path).Load(), (SpectrumChoice{10, 300, 0, 5}));
  EXPECT_FALSE(SpectrumSettings(TestHomeFolder() + "/no such folder/Veltrone.ini").Remember({}));
}

}  // namespace
