// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "../testkit/FileSizeLimit.h"
#include "../testkit/ScriptedUserDialogs.h"
#include "../testkit/TestHome.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "support/AppPaths.h"
#include "support/Locale.h"
#include "support/MessageBoxes.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The record and the main frequency under test, read and written as the program does.
TOptions Options;
double Frequency = 0;

void Load() { Options.Load(Frequency); }
void Save() { ShowFailure(Options.Save(Frequency)); }

void UseSeparator(char Separator) {
  LocaleFormats Formats;
  Formats.DecimalSeparator = Separator;
  SetLocale(Formats);
}

void WriteSettings(const std::string& Text) {
  fs::create_directories(fs::path(SettingsFilePath()).parent_path());
  WriteWholeFile(SettingsFilePath(), Text);
}

// The record as Save writes it into a new file.
std::string SavedInto(const std::string& Path) {
  Options.IniFile = std::make_shared<IniFile>(Path);
  Save();
  return ReadWholeFile(Path);
}

// The file a save of the defaults writes in the test's home (no documents folder).
std::string DefaultFile() {
  return "[Paths]\nTemp Folder=\nProtocol Folder=\nBatch Folder=\nLast Profile Path="
         "\n\n[Sound]\nSound Duration=3\nAuto Sound Duration=1\nTransition Time=0\n"
         "Delta Frequency=1\nFrequency=60\n"
         "\n[Controls]\nHide Frequency=0\nLeft Mouse Button Task=0\nRight Mouse Button Task=0\n"
         "Change Frequency=1\n"
         "\n[Batch]\nStart Frequency=1\nEnd Frequency=98\nFrequency Step=1\nDuration=30\n"
         "Transition Time=0.2\nFilename Postfix=Test\n"
         "\n[Stimulation]\nFrequency=100\nTime=60\nVolume=0.5\n"
         "\n[Envelope]\nOn=1\nPeaks Per Second=6\nMin Height=0.3\nMax Height=0.6\nMin Length=0\n"
         "Max Length=0.2\nMin Transition=0.03\nMax Transition=0.08\nSpeed=1\n"
         "\n[General]\nAbout Box Showed=0\nVersion=0.65\n";
}

class OptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    Options = TOptions{};
    Frequency = 0;
  }
  void TearDown() override { Options = TOptions{}; }
};

}  // namespace

TEST_F(OptionsTest, WithoutAFileTheDefaultsHoldAndSaveWritesEveryKey) {
  ScriptedUserDialogs Dialogs;
  Load();
  EXPECT_EQ(Frequency, 60);
  EXPECT_EQ(Options.Version, 0);
  EXPECT_FALSE(fs::exists(SettingsFilePath()));
  EXPECT_TRUE(fs::is_directory(DefaultTempFolder()));  // made without a question
  Save();
  EXPECT_EQ(ReadWholeFile(SettingsFilePath()), DefaultFile());
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(OptionsTest, FoldersNeverChosenFollowTheXdgFolders) {
  const std::string Home = TestHomeFolder();
  const std::string Chosen = Home + "/chosen";
  Load();
  Options.BatchFolder = Chosen;
  Save();
  fs::create_directory(Home + "/Dokumente");
  setenv("XDG_CACHE_HOME", (Home + "/other-cache").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (Home + "/Dokumente").c_str(), 1);
  Options = TOptions{};
  Load();
  EXPECT_EQ(Options.TempFolder, Home + "/other-cache/Veltrone");
  EXPECT_EQ(Options.ProtocolFolder, Home + "/Dokumente");
  EXPECT_EQ(Options.LastProfilePath, Home + "/Dokumente");
  EXPECT_EQ(Options.BatchFolder, Chosen);
  Save();
  const std::string File = ReadWholeFile(SettingsFilePath());
  EXPECT_NE(File.find("Protocol Folder=\nBatch Folder=" + Chosen + "\n"), std::string::npos);
}

// A folder whose name ends in a blank (Linux allows it) is the same folder after a save
// and a load, and after a second save and load.
TEST_F(OptionsTest, AFolderEndingInABlankKeepsItsBlank) {
  const std::string Folder = TestHomeFolder() + "/houce /9=kitcj ";
  Load();
  Options.ProtocolFolder = Folder;
  for (int Round = 0; Round < 2; ++Round) {
    Save();
    Options = TOptions{};
    Load();
    EXPECT_EQ(Options.ProtocolFolder, Folder) << Round;
  }
}

// A folder of only delimiters normalises to nothing, so it is the default, before and
// after a save.
TEST_F(OptionsTest, AFolderOfOnlyDelimitersIsTheDefault) {
  WriteWholeFile(SettingsFilePath(), "[Paths]\nTemp Folder=/\nProtocol Folder=///\n");
  Load();
  EXPECT_EQ(Options.TempFolder, DefaultTempFolder());
  EXPECT_EQ(Options.ProtocolFolder, DefaultDocumentsFolder());
  Save();
  Options = TOptions{};
  Load();
  EXPECT_EQ(Options.TempFolder, DefaultTempFolder());
  EXPECT_EQ(Options.ProtocolFolder, DefaultDocumentsFolder());
}

TEST_F(OptionsTest, OnlyTheDefaultTempFolderIsMadeAtLoad) {
  const std::string Elsewhere = TestHomeFolder() + "/elsewhere";
  WriteSettings("[Paths]\nTemp Folder=" + Elsewhere + "\n");
  Load();
  EXPECT_EQ(Options.TempFolder, Elsewhere);
  EXPECT_FALSE(fs::exists(Elsewhere));
  EXPECT_FALSE(fs::exists(DefaultTempFolder()));
}

TEST_F(OptionsTest, ValuesAreReadAsTheFileHoldsThem) {
  struct Case {
    std::string File;
    std::function<bool()> Holds;
  };
  const Case Cases[] = {
      {"[Paths]\nTemp Folder= \t/data//hum// \n", [] { return Options.TempFolder == "/data/hum"; }},
      {"[Paths]\nBatch Folder=//server//share/\n",
       [] { return Options.BatchFolder == "//server/share"; }},
      {"[Sound]\nAuto Sound Duration=2\n", [] { return Options.AutoSoundDuration; }},
      {"[Sound]\nAuto Sound Duration=0\n", [] { return !Options.AutoSoundDuration; }},
      {"[Sound]\nAuto Sound Duration=yes\n", [] { return Options.AutoSoundDuration; }},
      {"[Controls]\nHide Frequency=yes\n", [] { return !Options.HideFrequency; }},
      {"[Controls]\nLeft Mouse Button Task=0x3\nRight Mouse Button Task=$4\n",
       [] { return Options.LeftMouseButtonTask == 3 && Options.RightMouseButtonTask == 4; }},
      {"[Controls]\nLeft Mouse Button Task=abc\n", [] { return Options.LeftMouseButtonTask == 0; }},
      {"[Sound]\nFrequency=47.5\nTransition Time=0.1\n[Stimulation]\nFrequency=80\n",
       [] {
         return Frequency == 47.5 && Options.StimulationFrequency == 80 &&
                Options.TransitionTime == 0.1 && Options.BatchTransitionTime == 0.2;
       }},
      {"[Batch]\nFilename Postfix= My Test \n",
       [] { return Options.BatchFilenamePostfix == "My Test"; }},
      {"[General]\nAbout Box Showed=1\n", [] { return Options.AboutBoxShowed; }},
      {"[sound]\nsound duration=2.5\n", [] { return Options.SoundDuration == 2.5; }},
  };
  for (const Case& C : Cases) {
    Options = TOptions{};
    WriteSettings(C.File);
    Load();
    EXPECT_TRUE(C.Holds()) << C.File;
  }
}

TEST_F(OptionsTest, TheVersionReadIsNotTheOneWritten) {
  WriteSettings("[General]\nVersion=0.6\n");
  Load();
  EXPECT_EQ(Options.Version, 0.6);
  Save();
  EXPECT_NE(ReadWholeFile(SettingsFilePath()).find("Version=0.65\n"), std::string::npos);
  EXPECT_EQ(Options.Version, 0.6);
}

TEST_F(OptionsTest, UnusableFilesGiveTheDefaults) {
  const std::string Unusable[] = {
      "",
      "\0\x01\xff\xfe[Sound]\nSound Duration=7\n"s,
      std::string(200000, 'x') + "\n[Sound" + std::string(100000, ' '),
      "[Sound]\nSound Duration=1e999\nTransition Time=nan\nDelta Frequency=inf\nFrequency=-\n"
      "Auto Sound Duration=true\n[Controls]\nLeft Mouse Button Task=99999999999\n"
      "Hide Frequency=0.5\n[Envelope]\nSpeed=1,5.0\nOn=\n[General]\nVersion=0.65.1\n",
      "[Batch\nDuration=5\n=7\n[Stimulation]Time=5\n",
  };
  Load();
  const std::string Defaults = SavedInto(TestHomeFolder() + "/defaults.ini");
  int Number = 0;
  for (const std::string& File : Unusable) {
    Options = TOptions{};
    WriteSettings(File);
    Load();
    EXPECT_EQ(SavedInto(TestHomeFolder() + "/" + std::to_string(++Number) + ".ini"), Defaults)
        << File.substr(0, 80);
  }
}

TEST_F(OptionsTest, RandomFilesLoadAndSaveConsistently) {
  const std::vector<std::string> Pieces = {"[Paths]",
                                           "[Sound]",
                                           "[Controls]",
                                           "[Envelope]",
                                           "[General]",
                                           "Temp Folder=",
                                           "Sound Duration=",
                                           "Auto Sound Duration=",
                                           "Frequency=",
                                           "Left Mouse Button Task=",
                                           "Speed=",
                                           "Version=",
                                           "On=",
                                           "1",
                                           "0",
                                           "-",
                                           ".",
                                           ",",
                                           "e",
                                           "9",
                                           "$",
                                           "0x",
                                           "nan",
                                           "1e999",
                                           " ",
                                           "/",
                                           "//",
                                           "\n",
                                           "\r\n",
                                           "\r",
                                           std::string(1, '\0'),
                                           ";",
                                           "[",
                                           "="};
  std::mt19937 Generator(99);
  for (int Round = 0; Round < 30; ++Round) {
    std::string File;
    const int Count = static_cast<int>(Generator() % 60);
    for (int I = 0; I < Count; ++I)
      File += Generator() % 10 == 0 ? std::string(1, static_cast<char>(Generator() % 256))
                                    : Pieces[Generator() % Pieces.size()];
    Options = TOptions{};
    WriteSettings(File);
    Load();
    ASSERT_TRUE(std::isfinite(Frequency) && std::isfinite(Options.Envelope.Speed)) << Round;
    Save();
    const std::string First = SavedInto(TestHomeFolder() + "/first.ini");
    // What a save wrote loads back to the same record.
    Options = TOptions{};
    Load();
    ASSERT_EQ(SavedInto(TestHomeFolder() + "/second.ini"), First) << Round;
    fs::remove(TestHomeFolder() + "/first.ini");
    fs::remove(TestHomeFolder() + "/second.ini");
  }
}

TEST_F(OptionsTest, FloatsAreWrittenWithTheLocaleSeparatorAndReadUnderAnyLocale) {
  UseSeparator(',');
  Load();
  Options.SoundDuration = 2.5;
  Save();
  const std::string File = ReadWholeFile(SettingsFilePath());
  EXPECT_NE(File.find("Sound Duration=2,5\n"), std::string::npos);
  EXPECT_NE(File.find("Transition Time=0,2\n"), std::string::npos);
  EXPECT_NE(File.find("Version=0,65\n"), std::string::npos);
  UseSeparator('.');
  Options = TOptions{};
  Load();
  EXPECT_EQ(Options.SoundDuration, 2.5);
  EXPECT_EQ(Options.Envelope.MinHeight, 0.3);
  EXPECT_EQ(Options.Version, 0.65);
  // And back: what a point locale writes reads the same under a comma locale.
  Options.SoundDuration = 1.25;
  Save();
  EXPECT_NE(ReadWholeFile(SettingsFilePath()).find("Sound Duration=1.25\n"), std::string::npos);
  UseSeparator(',');
  Options = TOptions{};
  Load();
  EXPECT_EQ(Options.SoundDuration, 1.25);
  EXPECT_EQ(Options.BatchTransitionTime, 0.2);
  UseSeparator('.');
}

TEST_F(OptionsTest, SaveKeepsTheOtherLinesOfTheFile) {
  WriteSettings("; written by hand\n[Window]\nLeft=10\n[Sound]\nSound Duration=4\n");
  Load();
  Options.SoundDuration = 5;
  Save();
  const std::string File = ReadWholeFile(SettingsFilePath());
  EXPECT_EQ(File.rfind("; written by hand\n[Window]\nLeft=10\n[Sound]\nSound Duration=5\n", 0), 0u);
  EXPECT_NE(File.find("Version=0.65\n"), std::string::npos);
}

TEST_F(OptionsTest, AFailedSaveShowsOneBoxAndKeepsTheOldFile) {
  const std::string Home = TestHomeFolder();
  const std::string Old = "[Sound]\nSound Duration=4\n";
  std::unique_ptr<FileSizeLimit> Limit;
  struct Case {
    const char* Title;
    std::function<void()> Prepare, Undo;
  };
  const Case Cases[] = {
      {"config folder cannot be made",
       [&] {
         WriteWholeFile(Home + "/plain", "a file");
         setenv("XDG_CONFIG_HOME", (Home + "/plain/config").c_str(), 1);
       },
       [&] { setenv("XDG_CONFIG_HOME", (Home + "/config").c_str(), 1); }},
      {"settings file is a folder", [] { fs::create_directories(SettingsFilePath()); },
       [] { fs::remove(SettingsFilePath()); }},
      {"read-only settings file",
       [&] {
         WriteSettings(Old);
         fs::permissions(SettingsFilePath(), static_cast<fs::perms>(0444));
       },
       [] { fs::permissions(SettingsFilePath(), static_cast<fs::perms>(0644)); }},
      {"file size limit",
       [&] {
         WriteSettings(Old);
         Limit = std::make_unique<FileSizeLimit>(64);
       },
       [&] { Limit.reset(); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Title);
    Options = TOptions{};
    C.Prepare();
    ScriptedUserDialogs Dialogs;
    const std::string Named = SettingsFilePath();
    Load();
    EXPECT_NO_THROW(Save());
    C.Undo();
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "Could not write Options into\r\r" + Named);
    EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
    EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
  }
  EXPECT_EQ(ReadWholeFile(SettingsFilePath()), Old);
}
