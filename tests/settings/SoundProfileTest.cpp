// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SoundProfile.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "settings/IniFile.h"
#include "settings/Options.h"
#include "support/Locale.h"
#include "tests/testkit/OrdinaryUser.h"
#include "support/MessageBoxes.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/TestHome.h"

namespace {

// True when written or found to be a profile; false after the failure's box.
bool Write(const std::string& Name, const TOptions& Source, double MainFrequency) {
  return !ShowFailure(WriteSoundProfile(Name, Source, MainFrequency));
}
bool Check(const std::string& Name) { return !ShowFailure(CheckSoundProfile(Name)); }

// The sound and envelope values a profile carries, for comparing whole profiles.
struct ProfileValues {
  double SoundDuration, TransitionTime, Frequency;
  bool EnvOn;
  double PeaksPerSecond, MinHeight, MaxHeight, MinLength, MaxLength, MinTransition,
      MaxTransition, Speed;
  bool operator==(const ProfileValues&) const = default;
};

ProfileValues ValuesOf(const TOptions& O, double MainFrequency) {
  return {O.SoundDuration,   O.TransitionTime, MainFrequency,     O.EnvOn,
          O.Envelope.PeaksPerSecond, O.Envelope.MinHeight, O.Envelope.MaxHeight,    O.Envelope.MinLength,
          O.Envelope.MaxLength,    O.Envelope.MinTransition, O.Envelope.MaxTransition, O.Envelope.Speed};
}

const ProfileValues Defaults{3, 0, 60, true, 6, 0.3, 0.6, 0, 0.2, 0.03, 0.08, 1};

// Options with a value other than the default in every profile field.
TOptions Changed() {
  TOptions O;
  O.SoundDuration = 2.5;
  O.TransitionTime = 0.125;
  O.EnvOn = false;
  O.Envelope.PeaksPerSecond = 3.75;
  O.Envelope.MinHeight = 0.1;
  O.Envelope.MaxHeight = 0.9;
  O.Envelope.MinLength = 0.05;
  O.Envelope.MaxLength = 0.4;
  O.Envelope.MinTransition = 0.01;
  O.Envelope.MaxTransition = 0.15;
  O.Envelope.Speed = 2;
  return O;
}

std::string InHome(const std::string& Name) { return TestHomeFolder() + "/" + Name; }

TEST(SoundProfile, RoundTripRestoresEveryValueInKeyOrder) {
  ScriptedUserDialogs Dialogs;
  const std::string Name = InHome("Soundprofile_1.vt");
  ASSERT_TRUE(Write(Name, Changed(), 63.25));

  TOptions Read;
  double MainFrequency = 0;
  ReadSoundProfile(Name, Read, MainFrequency);
  EXPECT_EQ(ValuesOf(Read, MainFrequency), ValuesOf(Changed(), 63.25));

  const std::string Text = ReadWholeFile(Name);
  size_t Position = 0;
  for (const char* Key : {"[Sound]", "Sound Duration", "Transition Time", "Frequency",
                          "[Envelope]", "On", "Peaks Per Second", "Min Height", "Max Height",
                          "Min Length", "Max Length", "Min Transition", "Max Transition",
                          "Speed"}) {
    const size_t Found = Text.find(Key, Position);
    ASSERT_NE(Found, std::string::npos) << Key << " in order in\n" << Text;
    Position = Found;
  }
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST(SoundProfile, WritingKeepsTheOtherLinesOfAnExistingFile) {
  ScriptedUserDialogs Dialogs;
  const std::string Name = InHome("Veltrone.ini");
  WriteWholeFile(Name,
                 "[Paths]\nTemp Folder=/somewhere\n[Sound]\nVolume=5\nFrequency=1\n"
                 "[Envelope]\nSpeed=7\n[Batch]\nFilename Postfix=Test\n");
  ASSERT_TRUE(Write(Name, Changed(), 41));

  const IniFile Written(Name);
  EXPECT_EQ(Written.ReadString("Paths", "Temp Folder", ""), "/somewhere");
  EXPECT_EQ(Written.ReadString("Sound", "Volume", ""), "5");
  EXPECT_EQ(Written.ReadString("Batch", "Filename Postfix", ""), "Test");
  EXPECT_EQ(Written.ReadFloat("Sound", "Frequency", 0), 41);
  EXPECT_EQ(Written.ReadFloat("Envelope", "Speed", 0), 2);
}

TEST(SoundProfile, OnAt0ClearsTheEnvelopeAndKeepsItsValues) {
  const std::string Name = InHome("Off.vt");
  WriteWholeFile(Name, "[Envelope]\nOn=0\nPeaks Per Second=2\nSpeed=3\n");
  TOptions Read;
  double MainFrequency = 0;
  ReadSoundProfile(Name, Read, MainFrequency);
  EXPECT_FALSE(Read.EnvOn);
  EXPECT_EQ(Read.Envelope.PeaksPerSecond, 2);
  EXPECT_EQ(Read.Envelope.Speed, 3);
}

TEST(SoundProfile, AProfileReadsTheSameUnderTheOtherSeparator) {
  for (const auto& [Writer, Reader] : {std::pair{',', '.'}, std::pair{'.', ','}}) {
    LocaleFormats Formats;
    Formats.DecimalSeparator = Writer;
    SetLocale(Formats);
    const std::string Name = InHome(std::string("Written with ") + Writer + ".vt");
    ASSERT_TRUE(Write(Name, Changed(), 38.55));
    EXPECT_NE(ReadWholeFile(Name).find(std::string("Frequency=38") + Writer + "55"),
              std::string::npos);

    Formats.DecimalSeparator = Reader;
    SetLocale(Formats);
    TOptions Read;
    double MainFrequency = 0;
    ReadSoundProfile(Name, Read, MainFrequency);
    EXPECT_EQ(ValuesOf(Read, MainFrequency), ValuesOf(Changed(), 38.55)) << Writer;
  }
  LocaleFormats Point;
  Point.DecimalSeparator = '.';
  SetLocale(Point);
}

TEST(SoundProfile, GarbageOrMissingFilesGiveTheDefaults) {
  std::filesystem::create_directory(InHome("Folder.vt"));
  WriteWholeFile(InHome("Garbage.vt"), std::string("\0\xff[[[\n=\n[Sound\nFrequency==x\n", 26));
  WriteWholeFile(InHome("Words.vt"),
                 "[Sound]\nSound Duration=long\nFrequency=\n[Envelope]\nOn=yes\nSpeed=1e999x\n");
  for (const char* File : {"Missing.vt", "Folder.vt", "Garbage.vt", "Words.vt"}) {
    TOptions Read = Changed();
    double MainFrequency = 5;
    ReadSoundProfile(InHome(File), Read, MainFrequency);
    EXPECT_EQ(ValuesOf(Read, MainFrequency), Defaults) << File;
  }
}

TEST(SoundProfile, CheckAcceptsAFileWithAnyProfileKey) {
  ASSERT_TRUE(Write(InHome("Full.vt"), Changed(), 60));
  WriteWholeFile(InHome("OneKey.vt"), "[Other]\nA=1\n[Envelope]\nSpeed=2\n");
  for (const char* File : {"Full.vt", "OneKey.vt"}) {
    ScriptedUserDialogs Dialogs;
    EXPECT_TRUE(Check(InHome(File))) << File;
    EXPECT_TRUE(Dialogs.Boxes.empty()) << File;
  }
}

TEST(SoundProfile, CheckNamesWhyAFileCannotBeLoaded) {
  std::filesystem::create_directory(InHome("Folder.vt"));
  WriteWholeFile(InHome("Garbage.vt"), std::string("\0\xff[[[\n=\n[Sound\nFrequency==x\n", 26));
  WriteWholeFile(InHome("Settings.ini"), "[Sound]\nVolume=1\n[Options]\nFrequency=50\n");
  ASSERT_EQ(mkfifo(InHome("Pipe.vt").c_str(), 0600), 0);
  WriteWholeFile(InHome("Film.vt"), "[Sound]\nFrequency=50\n");
  std::filesystem::resize_file(InHome("Film.vt"), 200 << 20);
  const struct {
    const char* File;
    const char* Reason;
  } Cases[] = {
      {"Missing.vt", "No such file or directory"},
      {"Folder.vt", "It is a folder"},
      {"Garbage.vt", "It holds no sound profile"},
      {"Settings.ini", "It holds no sound profile"},
      // Neither waited for (a pipe without a writer) nor read whole into memory.
      {"Pipe.vt", "It is not a file of its own (a device or pipe)"},
      {"Film.vt", "It is larger than 1 MiB, too large for a sound profile"},
  };
  for (const auto& Case : Cases) {
    ScriptedUserDialogs Dialogs;
    EXPECT_FALSE(Check(InHome(Case.File))) << Case.File;
    ASSERT_EQ(Dialogs.Boxes.size(), 1u) << Case.File;
    EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "Could not load the sound profile\r\r" +
                                                 InHome(Case.File) + "\r\r" + Case.Reason + ".");
    EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
    EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
  }
}

// A read-only profile is kept, and a missing folder is not made.
TEST(SoundProfile, FailedWriteIsReported) {
  std::filesystem::create_directory(InHome("Folder.vt"));
  WriteWholeFile(InHome("Plain.txt"), "a file, not a folder");
  WriteWholeFile(InHome("ReadOnly.vt"), "[Sound]\nFrequency=50\n");
  std::filesystem::permissions(InHome("ReadOnly.vt"), std::filesystem::perms(0444));
  for (const std::string& Name : {InHome("Plain.txt/P.vt"), InHome("Folder.vt"),
                                  InHome("ReadOnly.vt"), InHome("nodir/p.vt")}) {
    ScriptedUserDialogs Dialogs;
    EXPECT_FALSE(Write(Name, Changed(), 60));
    ASSERT_EQ(Dialogs.Boxes.size(), 1u) << Name;
    EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "Could not write Options into\r\r" + Name);
    EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
    EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
  }
  EXPECT_EQ(ReadWholeFile(InHome("ReadOnly.vt")), "[Sound]\nFrequency=50\n");
  EXPECT_FALSE(std::filesystem::exists(InHome("nodir")));
}

// A profile the user may write, in a folder the user may not write to, is saved in place.
TEST(SoundProfile, AWritableProfileInALockedFolderIsSaved) {
  SKIP_UNLESS_ORDINARY_USER();
  std::filesystem::create_directory(InHome("shared"));
  const std::string Name = InHome("shared/p.vt");
  WriteWholeFile(Name, "[Sound]\nFrequency=50\n");
  std::filesystem::permissions(InHome("shared"), std::filesystem::perms(0555));
  ScriptedUserDialogs Dialogs;
  EXPECT_TRUE(Write(Name, Changed(), 60));
  EXPECT_TRUE(Dialogs.Boxes.empty());
  TOptions Read;
  double MainFrequency = 0;
  ReadSoundProfile(Name, Read, MainFrequency);
  EXPECT_EQ(MainFrequency, 60);
}

}  // namespace
