// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's life, the road of the hum sound, typed input and the Help menu.

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "widgets/HelpViewer.h"
#include "tests/gui/MainWindowFixture.h"

namespace {

using FrmMainTest = MainWindowFixture;

const std::string NoWholePeriod =
    "The sound duration or the frequency\r\ris too small to generate at least ONE Sinuswave.";

TEST_F(FrmMainTest, StartsSilentWithTheStoredFrequencyAndEnvelope) {
  WriteSettings(std::string(KnownVersion) +
                "[Sound]\nFrequency=47.5\n[Envelope]\nOn=0\nPeaks Per Second=4\n");
  Open();
  EXPECT_EQ(Field("EdFreq")->text(), "47.50");
  EXPECT_FALSE(Control<QCheckBox>("ChBEnvOn")->isChecked());
  EXPECT_EQ(Field("EdEnvPeaksPerSecond")->text(), "4");
  EXPECT_EQ(Field("EdEnvMinHeight")->text(), "0.3");
  EXPECT_EQ(Field("EdEnvMinTransition")->text(), "0.03");
  EXPECT_EQ(Control<QProgressBar>("PBVolume")->value(), 70);
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_EQ(HumFileSize(), 0u);
  EXPECT_TRUE(Dialogs.Boxes.empty());
  EXPECT_EQ(Window->windowTitle(), "Veltrone");
  EXPECT_EQ(Window->size(), QSize(577, 501));
  EXPECT_TRUE(Control("GaStimulation")->isHidden());
}

TEST_F(FrmMainTest, ControlsAndMenuCarryTheirTexts) {
  Open();
  const std::pair<const char*, const char*> Buttons[] = {
      {"BtUp", "Up    "}, {"BtDown", "Down"}, {"BtOctaveUp", "Oct"}, {"BtOctaveDown", "Oct"},
      {"BtStart", "Start"}, {"BtStop", "Stop"}, {"BtSaveFreq", "Save"}, {"BtVolumeDown", "<"},
      {"BtVolumeUp", ">"}, {"BtStartStimulation", "Start Stimulation"},
      {"BtGenerateNewEnvelope", "Generate new envelope"}};
  for (const auto& [Name, Text] : Buttons) EXPECT_EQ(Control<QPushButton>(Name)->text(), Text);
  EXPECT_TRUE(Control<QPushButton>("BtStart")->font().bold());
  EXPECT_FALSE(Control<QPushButton>("BtStart")->icon().isNull());
  EXPECT_EQ(Control<QLabel>("LbMainFrequency")->text(), "Main frequency");
  EXPECT_EQ(Control<QLabel>("LbProtocolStatus")->text(), QString(24, ' '));
  EXPECT_EQ(Control<QCheckBox>("ChBHideFreq")->text(), "Hide");
  EXPECT_EQ(Control<QGroupBox>("GBEnvelope")->title(), "Envelope");
  EXPECT_EQ(Field("EdFreq")->toolTip(), "Use F1, F2 to change frequency");
  EXPECT_EQ(Control("PBVolume")->toolTip(), "Use F3, F4 to change volume");
  EXPECT_EQ(Control("BtOctaveUp")->toolTip(), "Octave up");

  const std::pair<const char*, const char*> Actions[] = {
      {"Load1", "&Load Profile"}, {"SaveProfile1", "&Save Profile"},
      {"SaveWavefile1", "Save &Wavefile"}, {"Start1", "&Start"}, {"End1", "&End"},
      {"Quit1", "&Quit"}, {"Options1", "&Options"}, {"Batchmode1", "&Batch"},
      {"AnalyseRecording1", "&Analyse recording…"},
      {"ListenWithMicrophone1", "&Listen with microphone…"},
      {"VeltroneHelp1", "Help - &Content"},
      {"HelpParametersofEnvelope1", "Help - &Parameters of Envelope"},
      {"HelpKeyboard1", "Help - &Keyboard Controls"}, {"About2", "&About"}};
  for (const auto& [Name, Text] : Actions)
    EXPECT_EQ(Window->findChild<QAction*>(Name)->text(), Text) << Name;
  const std::pair<const char*, const char*> Menus[] = {
      {"File1", "&File"}, {"Edit1", "&Edit"}, {"Run1", "&Run"}, {"Help1", "&Help"},
      {"Protocol1", "&Protocol"}};
  for (const auto& [Name, Title] : Menus) EXPECT_EQ(Control<QMenu>(Name)->title(), Title);
}

// --- the hum file ---

struct HumCase {
  const char* Settings;
  std::size_t FileSize;  // 44-byte header + 2 bytes per sample
};
void PrintTo(const HumCase& Case, std::ostream* Out) { *Out << Case.FileSize << " bytes"; }

class HumFileTest : public MainWindowFixture, public testing::WithParamInterface<HumCase> {};

TEST_P(HumFileTest, StartWritesAndLoopsTheHum) {
  WriteSettings(std::string(KnownVersion) + GetParam().Settings);
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_EQ(HumFileSize(), GetParam().FileSize);
  EXPECT_TRUE(Dialogs.Boxes.empty());
  EXPECT_TRUE(Window->statusBar()->currentMessage().isEmpty());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  QTest::mouseClick(Control("BtStop"), Qt::LeftButton);
  EXPECT_FALSE(Window->Session().Playing());
}

INSTANTIATE_TEST_SUITE_P(
    Durations, HumFileTest,
    testing::Values(
        // 3 s at 60 Hz: 132300 samples.
        HumCase{"[Sound]\nAuto Sound Duration=1\n[Envelope]\nOn=1\n", 264644},
        HumCase{"[Sound]\nAuto Sound Duration=0\n[Envelope]\nOn=0\n", 264644},
        // Automatic length with the envelope off: ten periods, 1/6 s, 7350 samples.
        HumCase{"[Sound]\nAuto Sound Duration=1\n[Envelope]\nOn=0\n", 14744},
        // 47.3 Hz for 3 s: 142 whole periods, 132393 samples.
        HumCase{"[Sound]\nFrequency=47.3\nAuto Sound Duration=0\n[Envelope]\nOn=0\n", 264830}));

TEST_F(FrmMainTest, StartWhilePlayingRecomputesFromTheFields) {
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  Field("EdFreq")->setText("120");
  Control<QCheckBox>("ChBEnvOn")->setChecked(false);  // recomputes at 60 Hz: ten periods
  EXPECT_EQ(HumFileSize(), 14744u);
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(Window->Session().Frequency(), 120);
  EXPECT_EQ(HumFileSize(), 44u + 2 * 3675);  // ten periods of 120 Hz
  EXPECT_TRUE(Window->Session().Playing());
}

// A frequency of 0 (the wheel turned below 0) ends in the generator's refusal, whatever
// the duration settings, with the status line and the cursor restored afterwards.
struct ZeroCase {
  const char* Settings;
  bool Hidden;
  const char* StatusWhileBusy;
};
void PrintTo(const ZeroCase& Case, std::ostream* Out) { *Out << Case.StatusWhileBusy; }

class ZeroFrequencyTest : public MainWindowFixture,
                          public testing::WithParamInterface<ZeroCase> {};

TEST_P(ZeroFrequencyTest, IsRefusedInOrder) {
  WriteSettings(std::string(KnownVersion) + "[Sound]\nFrequency=0\n" + GetParam().Settings);
  Open();
  if (GetParam().Hidden) Control<QCheckBox>("ChBHideFreq")->setChecked(true);
  std::vector<QString> Status;
  std::vector<bool> Busy;
  Dialogs.WhileShowing = [&](const MessageBoxRequest&) {
    Status.push_back(Window->statusBar()->currentMessage());
    Busy.push_back(QGuiApplication::overrideCursor() != nullptr);
  };

  QTest::keyClick(Field("EdFreq"), Qt::Key_F9);  // the stored 0 Hz

  EXPECT_EQ(Window->Session().Frequency(), 0);
  EXPECT_EQ(Field("EdFreq")->text(), "0.00");
  ASSERT_EQ(Dialogs.Boxes.size(), 2u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, NoWholePeriod);
  EXPECT_EQ(Dialogs.Boxes[1].Request.Text, "Generate sinus stopped");
  EXPECT_EQ(Dialogs.Boxes[1].Request.Caption, "info");
  EXPECT_EQ(Dialogs.Boxes[1].Request.Icon, BoxIcon::Information);
  EXPECT_EQ(Status, std::vector<QString>(2, GetParam().StatusWhileBusy));
  EXPECT_EQ(Busy, std::vector<bool>(2, true));
  EXPECT_TRUE(Window->statusBar()->currentMessage().isEmpty());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_EQ(HumFileSize(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ZeroFrequencyTest,
    testing::Values(
        ZeroCase{"[Sound]\nAuto Sound Duration=1\n[Envelope]\nOn=0\n", false,
                 "Calculating 0.00 Hz wave .."},
        ZeroCase{"[Sound]\nAuto Sound Duration=0\n[Envelope]\nOn=0\n", false,
                 "Calculating 0.00 Hz wave .."},
        ZeroCase{"[Envelope]\nOn=1\n", true, "Calculating wave .."}));

TEST_F(FrmMainTest, AStimulationKeepsTheHumFromBeingComputed) {
  Open();
  Window->Session().StartStimulation();
  QTest::mouseClick(Control("BtUp"), Qt::LeftButton);
  QTest::mouseClick(Control("BtVolumeUp"), Qt::LeftButton);
  EXPECT_EQ(Field("EdFreq")->text(), "61.00");
  EXPECT_EQ(Control<QProgressBar>("PBVolume")->value(), 75);
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_EQ(HumFileSize(), 0u);
}

TEST_F(FrmMainTest, VolumeBarRoundsHalvesToEven) {
  Open();
  for (const auto& [Volume, Bar] : {std::pair{0.125, 12}, {0.375, 38}, {0.7, 70}, {1.0, 100}}) {
    Window->Session().SetVolume(Volume);
    EXPECT_EQ(Control<QProgressBar>("PBVolume")->value(), Bar) << Volume;
  }
}

// --- typed input ---

struct TypedFrequency {
  const char* Text;
  const char* Shown;  // nullptr: refused
  double Value;      // refused: 0 when not a number of 1 or more, else too high
};
void PrintTo(const TypedFrequency& Case, std::ostream* Out) { *Out << '"' << Case.Text << '"'; }

class TypedFrequencyTest : public MainWindowFixture,
                           public testing::WithParamInterface<TypedFrequency> {};

TEST_P(TypedFrequencyTest, EnterTakesItOrShowsTheError) {
  Open();
  QLineEdit* EdFreq = Field("EdFreq");
  EdFreq->setText(GetParam().Text);
  QTest::keyClick(EdFreq, Qt::Key_Return);
  if (GetParam().Shown != nullptr) {
    EXPECT_EQ(EdFreq->text(), GetParam().Shown);
    EXPECT_DOUBLE_EQ(Window->Session().Frequency(), GetParam().Value);
    EXPECT_TRUE(Window->Session().Playing());
    EXPECT_TRUE(Dialogs.Boxes.empty());
  } else {
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
              GetParam().Value == 0
                  ? "The Frequency must be a floting point number bigger than 1"
                  : "The Frequency must be below 22050 Hz,\rhalf the sample rate of 44100 Hz.");
    EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
    EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
    EXPECT_EQ(EdFreq->text(), GetParam().Text);
    EXPECT_DOUBLE_EQ(Window->Session().Frequency(), 60);
    EXPECT_FALSE(Window->Session().Playing());
    EXPECT_EQ(HumFileSize(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, TypedFrequencyTest,
                         testing::Values(TypedFrequency{"60,5", "60.50", 60.5},
                                         TypedFrequency{"60.5", "60.50", 60.5},
                                         TypedFrequency{" 1 ", "1.00", 1},
                                         TypedFrequency{"0.99", nullptr, 0},
                                         TypedFrequency{"-5", nullptr, 0},
                                         TypedFrequency{"", nullptr, 0},
                                         TypedFrequency{"abc", nullptr, 0},
                                         TypedFrequency{"22049.99", "22049.99", 22049.99},
                                         TypedFrequency{"22050", nullptr, 1},
                                         TypedFrequency{"1e9", nullptr, 1}));

TEST_F(FrmMainTest, ATypedCommaBecomesAPoint) {
  Open();
  QLineEdit* EdFreq = Field("EdFreq");
  EdFreq->clear();
  QTest::keyClicks(EdFreq, "72,25");
  EXPECT_EQ(EdFreq->text(), "72.25");
  EXPECT_DOUBLE_EQ(Window->Session().Frequency(), 60);  // not taken before Enter
  QTest::keyClick(EdFreq, Qt::Key_Enter);
  EXPECT_DOUBLE_EQ(Window->Session().Frequency(), 72.25);
}

TEST_F(FrmMainTest, AnUnconfirmedFrequencyIsReplacedByTheNextStep) {
  Open();
  Field("EdFreq")->setText("90");
  QTest::mouseClick(Control("BtUp"), Qt::LeftButton);
  EXPECT_EQ(Field("EdFreq")->text(), "61.00");
}

struct EnvelopeCase {
  const char* FieldName;
  const char* Text;
  const char* Message;  // nullptr: accepted
};
void PrintTo(const EnvelopeCase& Case, std::ostream* Out) {
  *Out << Case.FieldName << " \"" << Case.Text << '"';
}

class EnvelopeFieldTest : public MainWindowFixture,
                          public testing::WithParamInterface<EnvelopeCase> {};

TEST_P(EnvelopeFieldTest, StartChecksTheFieldsInOrder) {
  Open();
  Field(GetParam().FieldName)->setText(GetParam().Text);
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  if (GetParam().Message == nullptr) {
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_TRUE(Window->Session().Playing());
  } else {
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Request.Text, GetParam().Message);
    EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
    EXPECT_FALSE(Window->Session().Playing());
    EXPECT_EQ(HumFileSize(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, EnvelopeFieldTest,
    testing::Values(
        EnvelopeCase{"EdEnvPeaksPerSecond", "-1",
                     "Envelope peaks per second must be a positive floating point number"},
        EnvelopeCase{"EdEnvPeaksPerSecond", "0", nullptr},
        EnvelopeCase{"EdEnvMinHeight", "1.5",
                     "Envelope min height must be a floating point number\r\rbetween 0 and 1"},
        EnvelopeCase{"EdEnvMaxHeight", "abc",
                     "Envelope max height must be a floating point number\r\rbetween 0 and 1"},
        EnvelopeCase{"EdEnvMinHeight", "0.7", "Envelope min height must be smaller than max height"},
        EnvelopeCase{"EdEnvMinHeight", "0,6", nullptr},  // equal heights
        EnvelopeCase{"EdEnvMinLength", "-0.1",
                     "Envelope min length must be a positive floating point number"},
        EnvelopeCase{"EdEnvMaxLength", "-0.1",
                     "Envelope max length must be a positive floating point number\r\r"
                     "bigger than min length"},
        EnvelopeCase{"EdEnvMinTransition", "",
                     "Envelope min transition must be a positive floating point number"},
        EnvelopeCase{"EdEnvMaxTransition", "0.01",
                     "Envelope max transition must be a positive floating point number\r\r"
                     "bigger than min transition"},
        EnvelopeCase{"EdEnvMaxTransition", "0.03", nullptr},  // equal transitions
        EnvelopeCase{"EdEnvSpeed", "0",
                     "Envelope speed must be a floating point number\r\rbigger than zero."}));

TEST_F(FrmMainTest, EnvelopeValuesBeforeAFailureStayInTheSettings) {
  Open();
  Field("EdEnvPeaksPerSecond")->setText("3");
  Field("EdEnvMinHeight")->setText("0.65");
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Texts(),
            std::vector<std::string>{"Envelope min height must be smaller than max height"});
  EXPECT_EQ(Window->Settings().Envelope.PeaksPerSecond, 3);
  EXPECT_EQ(Window->Settings().Envelope.MinHeight, 0.65);
}

TEST_F(FrmMainTest, InvalidEnvelopeFieldsAreIgnoredWithTheEnvelopeOff) {
  Open();
  Control<QCheckBox>("ChBEnvOn")->setChecked(false);
  Field("EdEnvSpeed")->setText("fast");
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  EXPECT_TRUE(Dialogs.Boxes.empty());
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_FALSE(Window->Settings().EnvOn);
}

TEST_F(FrmMainTest, AnInvalidEnvelopeFieldLeavesThePlayingSound) {
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  const std::string Before = ReadWholeFile(HumFile());
  Field("EdEnvSpeed")->setText("0");
  QTest::mouseClick(Control("BtUp"), Qt::LeftButton);
  EXPECT_EQ(Field("EdFreq")->text(), "61.00");  // shown although not played
  EXPECT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_EQ(ReadWholeFile(HumFile()), Before);
}

TEST_F(FrmMainTest, EnvelopeCheckBoxRecomputesOnlyWhilePlaying) {
  Open();
  QCheckBox* ChBEnvOn = Control<QCheckBox>("ChBEnvOn");
  ChBEnvOn->setChecked(false);
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_EQ(HumFileSize(), 0u);
  EXPECT_TRUE(Window->Settings().EnvOn);  // taken with the next read of the fields

  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  EXPECT_EQ(HumFileSize(), 14744u);  // ten periods
  ChBEnvOn->click();
  EXPECT_TRUE(Window->Settings().EnvOn);
  EXPECT_EQ(HumFileSize(), 264644u);  // 3 s with the envelope
  EXPECT_TRUE(Window->Session().Playing());
}

TEST_F(FrmMainTest, GenerateNewEnvelopeNeedsASoundAndThenReplacesTheEnvelope) {
  Open();
  QTest::mouseClick(Control("BtGenerateNewEnvelope"), Qt::LeftButton);
  EXPECT_FALSE(Window->Session().Envelope().Generated);
  EXPECT_EQ(HumFileSize(), 0u);

  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  const std::vector<float> Old = Window->Session().Envelope().Left;
  const std::string OldSound = ReadWholeFile(HumFile());
  QTest::mouseClick(Control("BtGenerateNewEnvelope"), Qt::LeftButton);
  EXPECT_NE(Window->Session().Envelope().Left, Old);
  EXPECT_NE(ReadWholeFile(HumFile()), OldSound);
  EXPECT_EQ(HumFileSize(), 264644u);
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_DOUBLE_EQ(Window->Session().Frequency(), 60);
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

// --- life of the window ---

struct FirstShowCase {
  const char* Settings;  // nullptr: no settings file
  bool AboutBox;
};
void PrintTo(const FirstShowCase& Case, std::ostream* Out) {
  *Out << (Case.AboutBox ? "about box" : "no about box");
}

class FirstShowTest : public MainWindowFixture,
                      public testing::WithParamInterface<FirstShowCase> {};

TEST_P(FirstShowTest, ShowsTheAboutBoxOnAFirstStartOrANewVersion) {
  if (GetParam().Settings != nullptr) WriteSettings(GetParam().Settings);
  const ModalDialogCloser Closer;
  Window = std::make_unique<TFrmMain>();
  Window->show();
  EXPECT_EQ(Closer.ShownClass, GetParam().AboutBox ? "TFrmAbout" : "");
  EXPECT_TRUE(Window->Settings().AboutBoxShowed);
  EXPECT_TRUE(Dialogs.Boxes.empty());  // the default temporary folder is made

  CloseAndDestroy();
  const std::string Saved = ReadWholeFile(SettingsFile());
  EXPECT_NE(Saved.find("About Box Showed=1"), std::string::npos);
  EXPECT_NE(Saved.find("Version=0.65"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FirstShowTest,
    testing::Values(FirstShowCase{nullptr, true},
                    FirstShowCase{"[General]\nAbout Box Showed=1\nVersion=0.6\n", true},
                    FirstShowCase{"[General]\nAbout Box Showed=0\nVersion=0.65\n", true},
                    FirstShowCase{"[General]\nAbout Box Showed=1\n", true},
                    FirstShowCase{"[General]\nAbout Box Showed=1\nVersion=0.65\n", false}));

TEST_F(FrmMainTest, MissingFoldersAreReportedOrReplacedAtFirstShow) {
  const std::string Missing = TestHomeFolder() + "/missing";
  WriteSettings(std::string(KnownVersion) + "[Paths]\nTemp Folder=" + Missing +
                "\nProtocol Folder=" + TestHomeFolder() + "/gone\nBatch Folder=" +
                TestHomeFolder() + "\n");
  const ModalDialogCloser Closer;
  Open();
  EXPECT_EQ(Closer.ShownClass, "TFrmOptions");
  EXPECT_EQ(Window->findChild<QTabWidget*>("PageControl1")->currentWidget()->objectName(),
            "TSPaths");
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "The program needs a folder to store temporary data.");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Info");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Information);
  EXPECT_EQ(Window->Settings().ProtocolFolder, Missing);
  EXPECT_EQ(Window->Settings().BatchFolder, TestHomeFolder());
}

TEST_F(FrmMainTest, DestroyingTheWindowSavesTheSettings) {
  Open();
  QTest::mouseClick(Control("BtUp"), Qt::LeftButton);
  Control<QCheckBox>("ChBHideFreq")->setChecked(true);
  EXPECT_EQ(ReadWholeFile(SettingsFile()), KnownVersion);  // nothing written before
  CloseAndDestroy();
  const std::string Saved = ReadWholeFile(SettingsFile());
  EXPECT_NE(Saved.find("Frequency=61"), std::string::npos);
  EXPECT_NE(Saved.find("Hide Frequency=1"), std::string::npos);
}

TEST_F(FrmMainTest, ClosingWithoutAProtocolAsksNothing) {
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  Window->findChild<QAction*>("Quit1")->trigger();
  EXPECT_FALSE(Window->isVisible());
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(FrmMainTest, ClosingWithAnOpenProtocolAsks) {
  Open();
  Dialogs.ChooseFileNext(TestHomeFolder() + "/P.txt");
  ASSERT_TRUE(Window->Session().StartProtocol());
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);

  Dialogs.AnswerNext(BoxAnswer::No);
  EXPECT_FALSE(Window->close());
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "End protocol session?");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Question");
  EXPECT_TRUE(Window->isVisible());
  EXPECT_TRUE(Window->Session().Playing());  // resumed

  Dialogs.AnswerNext(BoxAnswer::Yes);
  EXPECT_TRUE(Window->close());
  EXPECT_FALSE(Window->isVisible());
  EXPECT_FALSE(Window->Session().Playing());
}

// --- help and about box ---

TEST_F(FrmMainTest, HelpMenuOpensItsTopicsWithoutStoppingTheHum) {
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  for (const auto& [Action, Topic] : {std::pair{"VeltroneHelp1", "Content"},
                                      {"HelpParametersofEnvelope1", "Envelope"},
                                      {"HelpKeyboard1", "Keyboard"}}) {
    Window->findChild<QAction*>(Action)->trigger();
    EXPECT_EQ(HelpViewer::CurrentTopic(), Topic);
  }
  EXPECT_TRUE(Window->Session().Playing());
}

TEST_F(FrmMainTest, F1OpensTheHelpOfTheNearestControlWithANumber) {
  static const bool HelpKeyInstalled = (HelpViewer::InstallHelpKey(*qApp), true);
  ASSERT_TRUE(HelpKeyInstalled);
  Open();
  for (const auto& [Name, Topic] :
       {std::pair{"EdFreq", "context-100"}, {"EdEnvMinHeight", "context-102"}}) {
    Window->activateWindow();  // the help window took it
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Field(Name)->setFocus();
    QTest::keyClick(Field(Name), Qt::Key_F1);
    EXPECT_EQ(HelpViewer::CurrentTopic(), Topic) << Name;
  }
  EXPECT_EQ(HelpViewer::HelpContextOf(Control("BtStartStimulation")), 108);
}

TEST_F(FrmMainTest, AboutItemShowsTheAboutBoxModally) {
  Open();
  const ModalDialogCloser Closer;
  Window->findChild<QAction*>("About2")->trigger();
  EXPECT_EQ(Closer.ShownClass, "TFrmAbout");
}

}  // namespace
