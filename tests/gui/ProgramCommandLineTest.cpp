// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the program as the running application reads it, and the sound
// profile it names, loaded into the main window.

#include <QDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <gmock/gmock.h>

#include "app/ProgramCommandLine.h"
#include "app/SingleInstance.h"
#include "settings/Options.h"
#include "settings/SoundProfile.h"
#include "tests/gui/FeatureFixture.h"

namespace {

struct ArgumentsCase {
  const char* Name;
  QStringList Arguments;
  std::optional<int> ExitCode;
  QString ProfileFile;
};

class StartArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(StartArguments, GiveTheProfileToLoadOrTheExitCode) {
  const StartRequest Request = ReadStartRequest(GetParam().Arguments);
  EXPECT_EQ(Request.ExitCode, GetParam().ExitCode);
  EXPECT_EQ(QString::fromStdString(Request.ProfileFile), GetParam().ProfileFile);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartArguments,
    testing::Values(
        ArgumentsCase{"None", {"veltrone"}, std::nullopt, ""},
        ArgumentsCase{"RelativeBecomesAbsolute", {"veltrone", "Hum.vt"}, std::nullopt,
                      QDir::current().absoluteFilePath("Hum.vt")},
        ArgumentsCase{"FirstOfSeveral", {"veltrone", "/p/A.vt", "/p/B.vt"}, std::nullopt,
                      "/p/A.vt"},
        ArgumentsCase{"AfterDoubleDash", {"veltrone", "--", "/p/-odd.vt"}, std::nullopt,
                      "/p/-odd.vt"},
        ArgumentsCase{"QtOptionsLeftToQt",
                      {"veltrone", "-platform", "offscreen", "--style=fusion", "-reverse",
                       "/p/A.vt"},
                      std::nullopt, "/p/A.vt"},
        ArgumentsCase{"UnknownOption", {"veltrone", "--bogus", "/p/A.vt"}, ExitUsage, ""},
        ArgumentsCase{"QtOptionWithoutItsValue", {"veltrone", "-style"}, ExitUsage, ""}),
    [](const testing::TestParamInfo<ArgumentsCase>& Info) { return std::string(Info.param.Name); });

// Two starts with one settings file in this process: the later ones hand over their
// profile; a start with other settings starts on its own.
TEST(SingleInstance, ALaterStartWithTheSameSettingsHandsOverItsProfile) {
  const std::string Runtime = TestHomeFolder() + "/run";
  std::filesystem::create_directory(Runtime);
  const char* Before = std::getenv("XDG_RUNTIME_DIR");
  const std::string Kept = Before ? Before : "";
  setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
  const auto SocketFiles = [&] {
    std::vector<std::string> Found;
    for (const auto& Entry : std::filesystem::directory_iterator(Runtime))
      if (Entry.path().extension() == ".socket") Found.push_back(Entry.path());
    return Found;
  };
  const std::string Settings = TestHomeFolder() + "/config/Veltrone.ini";
  {
    std::vector<std::string> Requests;
    SingleInstance First(Settings);
    QObject::connect(&First, &SingleInstance::StartRequested,
                     [&](const std::string& Profile) { Requests.push_back(Profile); });
    ASSERT_FALSE(First.HandOverToRunning("/p/First.vt"));
    EXPECT_TRUE(SingleInstance(Settings).HandOverToRunning("/p/odd\nname.vt"));
    EXPECT_TRUE(SingleInstance(Settings).HandOverToRunning(""));
    SingleInstance Elsewhere(TestHomeFolder() + "/other/Veltrone.ini");
    EXPECT_FALSE(Elsewhere.HandOverToRunning(""));
    for (int Tries = 0; Tries < 200 && Requests.size() < 2; ++Tries) QTest::qWait(10);
    EXPECT_EQ(Requests, (std::vector<std::string>{"/p/odd\nname.vt", ""}));
    EXPECT_EQ(SocketFiles().size(), 2u);
  }
  EXPECT_TRUE(SocketFiles().empty()) << "an ending program removes its socket";

  // A socket file left behind by a program that crashed is taken over.
  std::string SocketFile;
  {
    SingleInstance Probe(Settings);
    ASSERT_FALSE(Probe.HandOverToRunning(""));
    ASSERT_EQ(SocketFiles().size(), 1u);
    SocketFile = SocketFiles()[0];
  }
  WriteWholeFile(SocketFile, "");
  SingleInstance Taker(Settings);
  EXPECT_FALSE(Taker.HandOverToRunning(""));
  EXPECT_TRUE(SingleInstance(Settings).HandOverToRunning(""));

  if (Before) setenv("XDG_RUNTIME_DIR", Kept.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
}

using ProfileOnStart = FeatureFixture;

TEST_F(ProfileOnStart, LoadsLikeTheMenuAndStartsTheHum) {
  Open();
  TOptions Profile;
  Profile.SoundDuration = 0.5;
  Profile.EnvOn = false;
  Profile.Envelope.Speed = 2;
  const std::string File = InHome("Hum.vt");
  ASSERT_FALSE(WriteSoundProfile(File, Profile, 123.5));

  Window->LoadProfile(File);
  EXPECT_TRUE(Dialogs.Boxes.empty());
  EXPECT_EQ(Field("EdFreq")->text(), "123.50");
  EXPECT_EQ(Window->Session().Frequency(), 123.5);
  EXPECT_EQ(Window->Settings().SoundDuration, 0.5);
  EXPECT_FALSE(Window->Settings().EnvOn);
  EXPECT_EQ(Field("EdEnvSpeed")->text(), "2");
  EXPECT_EQ(Window->Settings().LastProfilePath, File);
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_GT(HumFileSize(), 44u);
}

TEST_F(ProfileOnStart, AWrongFileIsReportedAndChangesNothing) {
  WriteSettings(std::string(KnownVersion) + "[Sound]\nFrequency=77\n");
  Open();
  const std::string LastProfilePath = Window->Settings().LastProfilePath;
  WriteWholeFile(InHome("Notes.txt"), "not a profile\n");
  for (const std::string& File : {InHome("Missing.vt"), InHome("Notes.txt")}) {
    Dialogs.Boxes.clear();
    Window->LoadProfile(File);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u) << File;
    EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
    EXPECT_THAT(Dialogs.Boxes[0].Request.Text,
                testing::StartsWith("Could not load the sound profile\r\r" + File + "\r\r"));
    EXPECT_EQ(Window->Session().Frequency(), 77) << File;
    EXPECT_EQ(Field("EdFreq")->text(), "77.00");
    EXPECT_EQ(Window->Settings().LastProfilePath, LastProfilePath);
    EXPECT_FALSE(Window->Session().Playing());
  }
}

}  // namespace
