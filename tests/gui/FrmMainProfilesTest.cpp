// SPDX-License-Identifier: GPL-3.0-or-later
// Sound profiles and the wave export of the main window.

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "settings/Options.h"
#include "tests/gui/FeatureFixture.h"

namespace {

using ProfilesTest = FeatureFixture;

const char* const EnvelopeFields[] = {"EdEnvPeaksPerSecond", "EdEnvMinHeight", "EdEnvMaxHeight",
                                      "EdEnvMinLength",      "EdEnvMaxLength", "EdEnvMinTransition",
                                      "EdEnvMaxTransition",  "EdEnvSpeed"};
const char* const DefaultTexts[] = {"6", "0.3", "0.6", "0", "0.2", "0.03", "0.08", "1"};
const char* const OtherTexts[] = {"4", "0.2", "0.7", "0.01", "0.3", "0.02", "0.1", "1.5"};

class ProfileFields : public FeatureFixture {
 protected:
  void Fill(const char* const (&Texts)[8]) {
    for (int I = 0; I < 8; ++I) Field(EnvelopeFields[I])->setText(Texts[I]);
  }
  void ExpectFields(const char* const (&Texts)[8]) {
    for (int I = 0; I < 8; ++I) EXPECT_EQ(Field(EnvelopeFields[I])->text(), Texts[I]) << EnvelopeFields[I];
  }
};

TEST_F(ProfileFields, SavedProfileLoadsBackAndStartsTheHum) {
  WriteSettings(std::string(KnownVersion) + "[Sound]\nSound Duration=0.5\n");
  Open();
  Fill(OtherTexts);
  Field("EdFreq")->setText("63.5");
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  const std::string Saved = InHome("Soundprofile_14.12.2024_1.vt");
  Dialogs.ChooseFileNext(Saved);
  Trigger("SaveProfile1");
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
  const FileDialogRequest& Request = Dialogs.FileDialogs[0].Request;
  EXPECT_EQ(Request.Kind, FileDialogKind::Save);
  EXPECT_EQ(Request.Title, "Save sound profile");
  EXPECT_EQ(Request.Filter, "Veltrone *.VT|*.VT");
  EXPECT_EQ(Request.FileName, "Soundprofile_14.12.2024_1.vt");
  EXPECT_EQ(Request.InitialFolder, Home());
  const std::string LastProfilePath = Window->Settings().LastProfilePath;

  Fill(DefaultTexts);
  Control<QCheckBox>("ChBEnvOn")->setChecked(false);
  Field("EdFreq")->setText("80");
  Window->Session().EnterFrequency(Field("EdFreq")->text().toStdString());
  Window->Session().StopPlaying();
  EXPECT_EQ(Window->Settings().LastProfilePath, LastProfilePath);

  Dialogs.ChooseFileNext(Saved);
  Trigger("Load1");
  const FileDialogRequest& OpenRequest = Dialogs.FileDialogs[1].Request;
  EXPECT_EQ(OpenRequest.Kind, FileDialogKind::Open);
  EXPECT_EQ(OpenRequest.Title, "Load Sound Profile");
  EXPECT_EQ(OpenRequest.Filter, "Veltrone *.VT|*.VT");
  EXPECT_EQ(OpenRequest.FileName, "");
  EXPECT_EQ(OpenRequest.InitialFolder, LastProfilePath);
  ExpectFields(OtherTexts);
  EXPECT_TRUE(Control<QCheckBox>("ChBEnvOn")->isChecked());
  EXPECT_EQ(Field("EdFreq")->text(), "63.50");
  EXPECT_EQ(Window->Session().Frequency(), 63.5);
  EXPECT_EQ(Window->Settings().SoundDuration, 0.5);
  EXPECT_EQ(Window->Settings().Envelope.Speed, 1.5);
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_EQ(Window->Settings().LastProfilePath, Saved);
  EXPECT_TRUE(Dialogs.Boxes.empty());

  // The next save offers the next number; the next load starts on the last profile.
  Dialogs.ChooseFileNext(std::nullopt);
  Trigger("SaveProfile1");
  EXPECT_EQ(Dialogs.FileDialogs[2].Request.FileName, "Soundprofile_14.12.2024_2.vt");
  Dialogs.ChooseFileNext(std::nullopt);
  Trigger("Load1");
  EXPECT_EQ(Dialogs.FileDialogs[3].Request.FileName, Saved);
}

// A load shows and uses the profile's envelope values in every case, also when it turns
// the envelope on while the hum plays.
struct LoadCase {
  const char* Name;
  bool OnBefore;
  const char* Profile;
  bool OnAfter;
};

class LoadTest : public ProfileFields, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, FieldsShowTheProfile) {
  WriteSettings(std::string(KnownVersion) + "[Sound]\nSound Duration=0.5\n");
  Open();
  Control<QCheckBox>("ChBEnvOn")->setChecked(GetParam().OnBefore);
  Fill(DefaultTexts);
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  const std::string Profile = InHome("P.vt");
  WriteWholeFile(Profile, std::string("[Sound]\nSound Duration=0.5\n[Envelope]\n") +
                              GetParam().Profile +
                              "Peaks Per Second=4\nMin Height=0.2\nMax Height=0.7\n"
                              "Min Length=0.01\nMax Length=0.3\nMin Transition=0.02\n"
                              "Max Transition=0.1\nSpeed=1.5\n");
  Dialogs.ChooseFileNext(Profile);
  Trigger("Load1");
  EXPECT_EQ(Control<QCheckBox>("ChBEnvOn")->isChecked(), GetParam().OnAfter);
  ExpectFields(OtherTexts);
  EXPECT_EQ(Window->Settings().Envelope.PeaksPerSecond, 4);
  EXPECT_EQ(Window->Settings().Envelope.Speed, 1.5);
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadTest,
    testing::Values(LoadCase{"OnWhileOffAndPlaying", false, "On=1\n", true},
                    LoadCase{"OnWhileOn", true, "On=1\n", true},
                    LoadCase{"OffKeepsTheValues", true, "On=0\n", false}),
    [](const testing::TestParamInfo<LoadCase>& Info) { return std::string(Info.param.Name); });

// A missing file or one without a single key resets every sound and envelope value.
TEST_F(ProfileFields, MissingOrGarbageFilesLoadTheDefaults) {
  WriteWholeFile(InHome("Garbage.vt"), std::string("\x01\xfe[[\n==\nOn\n", 11));
  for (const char* Name : {"Missing.vt", "Garbage.vt"}) {
    WriteSettings(std::string(KnownVersion) +
                  "[Sound]\nFrequency=80\nSound Duration=0.5\nTransition Time=0.1\n"
                  "[Envelope]\nOn=0\nPeaks Per Second=4\nSpeed=1.5\n");
    Open();
    Dialogs.ChooseFileNext(InHome(Name));
    Trigger("Load1");
    ExpectFields(DefaultTexts);
    EXPECT_TRUE(Control<QCheckBox>("ChBEnvOn")->isChecked());
    EXPECT_EQ(Field("EdFreq")->text(), "60.00");
    EXPECT_EQ(Window->Settings().SoundDuration, 3);
    EXPECT_EQ(Window->Settings().TransitionTime, 0);
    EXPECT_EQ(Window->Settings().LastProfilePath, InHome(Name));
    EXPECT_TRUE(Window->Session().Playing()) << Name;
    CloseAndDestroy();
  }
}

TEST_F(ProfilesTest, WithoutAProtocolFolderProfilesGoToTheDocuments) {
  Open();
  Window->Settings().ProtocolFolder = InHome("Gone");
  Dialogs.ChooseFileNext(std::nullopt);
  Trigger("SaveProfile1");
  EXPECT_EQ(Dialogs.FileDialogs.at(0).Request.InitialFolder, Home());
  EXPECT_EQ(Window->Settings().ProtocolFolder, Home());
}

TEST_F(ProfilesTest, AProfileThatCannotBeWrittenIsReported) {
  Open();
  std::filesystem::create_directory(InHome("Folder.vt"));
  Dialogs.ChooseFileNext(InHome("Folder.vt"));
  Trigger("SaveProfile1");
  ASSERT_EQ(Dialogs.Texts(),
            std::vector<std::string>{"Could not write Options into\r\r" + InHome("Folder.vt")});
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
}

// --- wave export ---

TEST_F(ProfilesTest, ExportBeforeAnySoundComputesTheSoundOfTheSettingsFirst) {
  Open();
  Control<QCheckBox>("ChBEnvOn")->setChecked(false);  // a sine alone, the same each time
  Dialogs.ChooseFileNext(InHome("HumSound_1.wav"));
  Trigger("SaveWavefile1");
  const FileDialogRequest& Request = Dialogs.FileDialogs.at(0).Request;
  EXPECT_EQ(Request.Kind, FileDialogKind::Save);
  EXPECT_EQ(Request.Title, "Save Wavefile");
  EXPECT_EQ(Request.Filter, "Wavefile *.wav|*.wav");
  EXPECT_EQ(Request.FileName, InHome("HumSound_1.wav"));
  EXPECT_EQ(Request.InitialFolder, Home());
  EXPECT_TRUE(Dialogs.Boxes.empty());
  EXPECT_FALSE(Window->Session().Playing()) << "computed, not played";
  // Without the envelope the automatic duration holds ten periods: 60 Hz at 44100 samples
  // per second has 735 to a period, 16-bit mono after the 44-byte header.
  EXPECT_EQ(FileSize(InHome("HumSound_1.wav")), 44u + 2 * 10 * 735);

  // The sound that Start then plays is the one exported.
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  EXPECT_EQ(ReadWholeFile(InHome("HumSound_1.wav")), ReadWholeFile(HumFile()));
}

TEST_F(ProfilesTest, ExportBeforeAnySoundSaysWhyTheSoundCannotBeComputed) {
  Open();
  Field("EdEnvSpeed")->setText("0");
  Trigger("SaveWavefile1");
  EXPECT_EQ(Dialogs.Texts(),
            std::vector<std::string>{"Envelope speed must be a floating point number\r\rbigger than zero."});
  EXPECT_TRUE(Dialogs.FileDialogs.empty()) << "no file asked for without a sound";
  EXPECT_FALSE(std::filesystem::exists(InHome("HumSound_1.wav")));
}

TEST_F(ProfilesTest, ExportWhilePlayingWritesTheLoopingSamples) {
  WriteSettings(std::string(KnownVersion) + "[Sound]\nSound Duration=0.5\n");
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  ASSERT_TRUE(Window->Session().Playing());
  WriteWholeFile(InHome("HumSound_1.wav"), "an earlier export");
  Dialogs.ChooseFileNext(InHome("Mine.wav"));
  Trigger("SaveWavefile1");
  EXPECT_EQ(Dialogs.FileDialogs.at(0).Request.FileName, InHome("HumSound_2.wav"));
  EXPECT_GT(FileSize(HumFile()), 44u);
  EXPECT_EQ(ReadWholeFile(InHome("Mine.wav")), ReadWholeFile(HumFile()));

  // Overwriting asks first; No keeps the file.
  Dialogs.ChooseFileNext(InHome("HumSound_1.wav"));
  Dialogs.AnswerNext(BoxAnswer::No);
  Trigger("SaveWavefile1");
  EXPECT_EQ(ReadWholeFile(InHome("HumSound_1.wav")), "an earlier export");
  EXPECT_TRUE(Dialogs.ScriptUsedUp());
}

TEST_F(ProfilesTest, WithoutAProtocolFolderExportsGoToTheTemporaryFolder) {
  Open();
  Window->Settings().ProtocolFolder = InHome("Gone");
  Dialogs.ChooseFileNext(std::nullopt);
  Trigger("SaveWavefile1");
  EXPECT_EQ(Window->Settings().ProtocolFolder, Window->Settings().TempFolder);
  EXPECT_EQ(Dialogs.FileDialogs.at(0).Request.InitialFolder, Window->Settings().TempFolder);
}

}  // namespace
