// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "../testkit/TestHome.h"
#include "settings/DiarySettings.h"

namespace {

TEST(DiarySettings, TheDiaryLiesInTheProtocolFolderUntilAnotherIsChosen) {
  const std::string Path = TestHomeFolder() + "/Veltrone.ini";
  WriteWholeFile(Path, "[Paths]\nProtocol Folder=/home/a/Documents\n");
  DiarySettings Settings(Path);
  EXPECT_EQ(Settings.DiaryFile("/home/a/Documents"), "/home/a/Documents/HumDiary.tsv");
  EXPECT_EQ(Settings.DiaryFile("/home/a/Documents/"), "/home/a/Documents/HumDiary.tsv");
  ASSERT_TRUE(Settings.RememberDiaryFile("/home/a/Nights/diary.tsv"));
  EXPECT_EQ(DiarySettings(Path).DiaryFile("/home/a/Documents"), "/home/a/Nights/diary.tsv");
  EXPECT_EQ(ReadWholeFile(Path),
            "[Paths]\nProtocol Folder=/home/a/Documents\n\n[Diary]\nFile=/home/a/Nights/diary.tsv\n");
}

TEST(DiarySettings, PlacesKeepTheLastFirstOnceEachAndAtMostEight) {
  DiarySettings Settings(TestHomeFolder() + "/Veltrone.ini");
  EXPECT_TRUE(Settings.Places().empty());
  for (const char* Place : {"bedroom", "kitchen", " bedroom ", "", "garden"}) ASSERT_TRUE(Settings.RememberPlace(Place));
  EXPECT_EQ(Settings.Places(), (std::vector<std::string>{"garden", "bedroom", "kitchen"}));
  for (int I = 0; I < 10; ++I) ASSERT_TRUE(Settings.RememberPlace("room " + std::to_string(I)));
  const std::vector<std::string> Places = Settings.Places();
  ASSERT_EQ(Places.size(), MaxDiaryPlaces);
  EXPECT_EQ(Places.front(), "room 9");
  EXPECT_EQ(Places.back(), "room 2");
}

TEST(DiarySettings, AFileThatCannotBeWrittenIsSaid) {
  DiarySettings Settings(TestHomeFolder() + "/no such folder/Veltrone.ini");
  EXPECT_FALSE(Settings.RememberPlace("bedroom"));
  EXPECT_FALSE(Settings.RememberDiaryFile("/x.tsv"));
}

}  // namespace
