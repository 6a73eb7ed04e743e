// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency protocol: starting and ending, saved lines, the beep, the random step
// and the failures of the protocol file.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gmock/gmock.h>

#include "protocol/ProtocolReader.h"
#include "support/Numbers.h"
#include "support/Random.h"
#include "tests/testkit/FileSizeLimit.h"
#include "tests/gui/FeatureFixture.h"

namespace {

using ProtocolTest = FeatureFixture;

const std::string Header = "Veltrone protocol on 14.12.2024\r\n\r\nTime\tFrequency / Hz\r\n";
// The conditions line after the header: the default settings, and without the jump.
const std::string JumpOn = "# Conditions\tfrequency shown\tjump on, -8 to +7 Hz\r\n";
const std::string JumpOff = "# Conditions\tfrequency shown\tjump off\r\n";
const char* const FirstName = "HumProtocol_14.12.2024_1.txt";
// 0.1 s of 2640 Hz: 4410 samples after the 44-byte header.
const std::size_t BeepFileSize = 44 + 4410 * 2;

TEST_F(ProtocolTest, StartsAndEndsWithNumberedDefaultNames) {
  Open();
  Dialogs.ChooseFileNext(InHome(FirstName));
  Trigger("Start1");
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
  const FileDialogRequest& Request = Dialogs.FileDialogs[0].Request;
  EXPECT_EQ(Request.Kind, FileDialogKind::Save);
  EXPECT_EQ(Request.Title, "Save protocol file");
  EXPECT_EQ(Request.Filter, "ASCII Text|*.txt");
  EXPECT_EQ(Request.FileName, InHome(FirstName));
  EXPECT_EQ(Request.InitialFolder, Home());

  EXPECT_TRUE(Window->Session().ProtocolOpen());
  EXPECT_EQ(Window->Session().TestNumber(), 1);
  EXPECT_EQ(Control<QLabel>("LbProtocolStatus")->text(), "1. test running");
  EXPECT_EQ(Window->windowTitle(), QString("Veltrone - ") + FirstName);
  auto* ChBHideFreq = Control<QCheckBox>("ChBHideFreq");
  EXPECT_FALSE(ChBHideFreq->isEnabled());
  EXPECT_EQ(ChBHideFreq->toolTip(), "Disabled while protocol running.");
  EXPECT_EQ(ReadWholeFile(InHome(FirstName)), Header + JumpOn);

  Trigger("Start1");
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
            std::string("Protocol \"") + FirstName +
                "\" is still open.\r\rSelect File/Protocol/End before starting a new session.");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
  EXPECT_EQ(Dialogs.FileDialogs.size(), 1u);

  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  Trigger("End1");
  EXPECT_FALSE(Window->Session().ProtocolOpen());
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_EQ(Window->Session().TestNumber(), 0);
  EXPECT_TRUE(Control<QLabel>("LbProtocolStatus")->text().isEmpty());
  EXPECT_EQ(Window->windowTitle(), "Veltrone");
  EXPECT_TRUE(ChBHideFreq->isEnabled());
  EXPECT_TRUE(ChBHideFreq->toolTip().isEmpty());

  Trigger("End1");
  ASSERT_EQ(Dialogs.Boxes.size(), 2u);
  EXPECT_EQ(Dialogs.Boxes[1].Request.Text, "Start Protocol first!");
  EXPECT_EQ(Dialogs.Boxes[1].Request.Caption, "Error");

  Dialogs.ChooseFileNext(std::nullopt);
  Trigger("Start1");
  EXPECT_EQ(Dialogs.FileDialogs.back().Request.FileName, InHome("HumProtocol_14.12.2024_2.txt"));
  EXPECT_FALSE(Window->Session().ProtocolOpen());
}

TEST_F(ProtocolTest, TwoSavesWriteTheirLinesBeepAndRestartTheHum) {
  WriteSettings(std::string(KnownVersion) + "[Controls]\nChange Frequency=0\n");
  Open();
  Field("EdFreq")->setText("63");
  Window->Session().EnterFrequency(Field("EdFreq")->text().toStdString());
  Window->Session().StopPlaying();
  Dialogs.AnswerNext(BoxAnswer::Yes);  // "Start a new protocol?"
  Dialogs.ChooseFileNext(InHome(FirstName));
  QTest::mouseClick(Control("BtSaveFreq"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "Start a new protocol?");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Question");
  EXPECT_EQ(Window->Session().TestNumber(), 2);
  EXPECT_EQ(Control<QLabel>("LbProtocolStatus")->text(), "2. test running");
  EXPECT_EQ(FileSize(BeepFile()), BeepFileSize);
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_EQ(Window->Session().Frequency(), 63);

  // The frequency as last applied, not the text standing in the field.
  Window->Session().PlayFrequency(58.5);
  Field("EdFreq")->setText("70");
  QTest::mouseClick(Control("BtSaveFreq"), Qt::LeftButton);
  EXPECT_EQ(Window->Session().TestNumber(), 3);
  EXPECT_EQ(Field("EdFreq")->text(), "58.50");
  const std::string Expected = Header + JumpOff + "14:03:27\t63.00\r\n14:04:01\t58.50\r\n";
  EXPECT_EQ(ReadWholeFile(InHome(FirstName)), Expected);  // on disk while still open
  Trigger("End1");
  EXPECT_EQ(ReadWholeFile(InHome(FirstName)), Expected);
  EXPECT_EQ(Dialogs.Boxes.size(), 1u);
}

// The protocol says how its matches were made: whether the frequency was hidden and
// whether it jumped, at its start and again when that changed.
TEST_F(ProtocolTest, TheConditionsAreWrittenAtTheStartAndWhenTheyChange) {
  WriteSettings(std::string(KnownVersion) + "[Controls]\nHide Frequency=1\n");
  Open();
  ASSERT_TRUE(Control<QCheckBox>("ChBHideFreq")->isChecked());
  Dialogs.ChooseFileNext(InHome(FirstName));
  Trigger("Start1");
  Window->Session().SaveFrequency();
  Window->Session().SaveFrequency();
  Window->Settings().ChangeFrequency = false;  // as the options dialog sets it
  Window->Session().SaveFrequency();
  Trigger("End1");
  const std::string Text = ReadWholeFile(InHome(FirstName));
  const std::string Hidden = "# Conditions\tfrequency hidden\tjump on, -8 to +7 Hz\r\n";
  EXPECT_THAT(Text, testing::StartsWith(Header + Hidden + "14:03:27\t60.00\r\n"));
  const ProtocolContent Read = ParseProtocolText(Text);
  EXPECT_EQ(Read.Matches.size(), 3u);
  EXPECT_EQ(Read.SkippedCount, 0);
  ASSERT_EQ(Read.Conditions.size(), 2u);
  EXPECT_EQ(Read.Conditions[0], (ProtocolConditions{true, true, -8, 7}));
  EXPECT_EQ(Read.Conditions[1], (ProtocolConditions{true, false, 0, 0}));
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

// The beep plays from memory; its file is made when it is missing, and one left by an
// earlier run stays as it is.
TEST_F(ProtocolTest, AMissingBeepFileIsMadeAndOneLeftByAnEarlierRunKept) {
  Open();
  Dialogs.ChooseFileNext(InHome(FirstName));
  Trigger("Start1");
  std::filesystem::create_directories(TempFolder());
  WriteWholeFile(BeepFile(), "left by an earlier run");
  Window->Session().SaveFrequency();
  EXPECT_EQ(ReadWholeFile(BeepFile()), "left by an earlier run");

  std::filesystem::remove(BeepFile());
  std::vector<QString> Messages;
  const auto Connection = QObject::connect(Window->statusBar(), &QStatusBar::messageChanged,
                                           [&](const QString& Message) { Messages.push_back(Message); });
  Window->Session().SaveFrequency();
  QObject::disconnect(Connection);
  EXPECT_EQ(FileSize(BeepFile()), BeepFileSize);
  ASSERT_GE(Messages.size(), 2u);
  EXPECT_EQ(Messages[0], "Calculating beep wave ..");
  EXPECT_EQ(Messages[1], "");
  EXPECT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Boxes[0].Request.Text;
}

// Every way to save writes one line.
enum class SaveTrigger { Button, AltF9, MouseTask3 };
const char* const SaveTriggerNames[] = {"Button", "AltF9", "MouseTask3"};

class SaveTriggerTest : public FeatureFixture, public testing::WithParamInterface<SaveTrigger> {};

TEST_P(SaveTriggerTest, WritesOneLine) {
  WriteSettings(std::string(KnownVersion) +
                "[Controls]\nLeft Mouse Button Task=3\nChange Frequency=0\n");
  Open();
  Dialogs.ChooseFileNext(InHome(FirstName));
  Trigger("Start1");
  switch (GetParam()) {
    case SaveTrigger::Button:
      QTest::mouseClick(Control("BtSaveFreq"), Qt::LeftButton);
      break;
    case SaveTrigger::AltF9:
      QTest::keyClick(Field("EdFreq"), Qt::Key_F9, Qt::AltModifier);
      break;
    case SaveTrigger::MouseTask3:
      QTest::mouseClick(Window->centralWidget(), Qt::LeftButton, Qt::NoModifier,
                        FreePointOf(Window->centralWidget()));
      break;
  }
  EXPECT_EQ(ReadWholeFile(InHome(FirstName)), Header + JumpOff + "14:03:27\t60.00\r\n");
  EXPECT_EQ(Window->Session().TestNumber(), 2);
}

INSTANTIATE_TEST_SUITE_P(Triggers, SaveTriggerTest,
                         testing::Values(SaveTrigger::Button, SaveTrigger::AltF9,
                                         SaveTrigger::MouseTask3),
                         [](const testing::TestParamInfo<SaveTrigger>& Info) {
                           return std::string(SaveTriggerNames[static_cast<int>(Info.param)]);
                         });

// After a save the frequency steps by -8 to +7 to a whole number, never below 1.
TEST_F(ProtocolTest, TheRandomStepStaysInItsBounds) {
  struct Case {
    double From, Low, High;
  };
  Open();
  Dialogs.ChooseFileNext(InHome(FirstName));
  Trigger("Start1");
  Times.assign(12, "14:03:27");
  uint64_t Seed = 1;
  for (const Case& C : {Case{100, 92, 107}, Case{1.5, 1, 8}, Case{4, 1, 11}}) {
    for (int I = 0; I < 4; ++I, ++Seed) {
      SetFixedRandomSeed(Seed);
      Window->Session().PlayFrequency(C.From);
      Window->Session().SaveFrequency();
      EXPECT_EQ(Window->Session().Frequency(), std::round(Window->Session().Frequency())) << C.From;
      EXPECT_GE(Window->Session().Frequency(), C.Low) << C.From;
      EXPECT_LE(Window->Session().Frequency(), C.High) << C.From;
      EXPECT_EQ(Field("EdFreq")->text().toStdString(), DisplayFixed(Window->Session().Frequency()));
    }
  }
  EXPECT_EQ(Window->Session().TestNumber(), 13);
}

// A save without a protocol writes nothing unless a protocol is opened.
struct RefusedStart {
  const char* Name;
  BoxAnswer StartAnswer;
  bool ChooseExisting;  // the dialog names an existing file, which is kept
};

class RefusedStartTest : public FeatureFixture, public testing::WithParamInterface<RefusedStart> {};

TEST_P(RefusedStartTest, WritesNothingAndKeepsTheSound) {
  Open();
  const std::string Existing = InHome("Kept.txt");
  WriteWholeFile(Existing, "kept");
  Dialogs.AnswerNext(GetParam().StartAnswer);
  if (GetParam().StartAnswer == BoxAnswer::Yes) {
    Dialogs.ChooseFileNext(GetParam().ChooseExisting ? std::optional(Existing) : std::nullopt);
    if (GetParam().ChooseExisting) Dialogs.AnswerNext(BoxAnswer::No);  // overwrite?
  }
  Window->Session().SaveFrequency();
  EXPECT_TRUE(Dialogs.ScriptUsedUp());
  EXPECT_FALSE(Window->Session().ProtocolOpen());
  EXPECT_EQ(Window->Session().Frequency(), 60);
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_EQ(FileSize(BeepFile()), 0u);
  EXPECT_EQ(ReadWholeFile(Existing), "kept");
  EXPECT_FALSE(std::filesystem::exists(InHome(FirstName)));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedStartTest,
    testing::Values(RefusedStart{"No", BoxAnswer::No, false},
                    RefusedStart{"Cancelled", BoxAnswer::Yes, false},
                    RefusedStart{"OverwriteRefused", BoxAnswer::Yes, true}),
    [](const testing::TestParamInfo<RefusedStart>& Info) { return std::string(Info.param.Name); });

TEST_F(ProtocolTest, OverwriteAnsweredYesReplacesTheFile) {
  Open();
  WriteWholeFile(InHome("Old.txt"), "an older protocol");
  Dialogs.ChooseFileNext(InHome("Old.txt"));
  Dialogs.AnswerNext(BoxAnswer::Yes);
  Trigger("Start1");
  EXPECT_EQ(Dialogs.Boxes.at(0).Request.Caption, "Save");
  EXPECT_TRUE(Window->Session().ProtocolOpen());
  EXPECT_EQ(ReadWholeFile(InHome("Old.txt")), Header + JumpOn);
}

// A file that cannot be created is reported and leaves no protocol open.
TEST_F(ProtocolTest, AFileThatCannotBeCreatedOpensNoProtocol) {
  Open();
  std::filesystem::create_directory(InHome("Folder"));
  for (const std::string& Path : {InHome("Missing/P.txt"), InHome("Folder")}) {
    Dialogs.Boxes.clear();
    Dialogs.AnswerNext(BoxAnswer::Yes);  // "Start a new protocol?"
    Dialogs.ChooseFileNext(Path);
    Window->Session().SaveFrequency();
    ASSERT_EQ(Dialogs.Boxes.size(), 2u) << Path;
    const MessageBoxRequest& Box = Dialogs.Boxes[1].Request;
    EXPECT_EQ(Box.Caption, "Error");
    EXPECT_EQ(Box.Icon, BoxIcon::Error);
    EXPECT_NE(Box.Text.find(Path), std::string::npos) << Box.Text;
    EXPECT_FALSE(Window->Session().ProtocolOpen());
    EXPECT_EQ(Window->windowTitle(), "Veltrone");
    EXPECT_TRUE(Control("ChBHideFreq")->isEnabled());
    EXPECT_EQ(Window->Session().Frequency(), 60);
    EXPECT_EQ(FileSize(BeepFile()), 0u);
  }
}

// A line that does not reach the disk (here: over the file size limit) is reported, and
// the save goes no further: no beep, no step, the count stays.
TEST_F(ProtocolTest, AFailedLineIsReportedWithoutBeepOrStep) {
  Open();
  Dialogs.ChooseFileNext(InHome(FirstName));
  Trigger("Start1");
  {
    const FileSizeLimit Limit(Header.size() + JumpOn.size() + 3);
    Window->Session().SaveFrequency();
  }

  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
  EXPECT_NE(Dialogs.Boxes[0].Request.Text.find(InHome(FirstName)), std::string::npos);
  EXPECT_TRUE(Window->Session().ProtocolOpen());
  EXPECT_EQ(Window->Session().TestNumber(), 1);
  EXPECT_EQ(Window->Session().Frequency(), 60);
  EXPECT_EQ(FileSize(BeepFile()), 0u);
}

TEST_F(ProtocolTest, ASaveDuringAStimulationSilencesItUntilItsEnd) {
  WriteSettings(std::string(KnownVersion) + "[Stimulation]\nTime=0.05\n");
  Open();
  Dialogs.ChooseFileNext(InHome(FirstName));
  Trigger("Start1");
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  QTest::mouseClick(Control("BtStartStimulation"), Qt::LeftButton);
  const auto HumWritten = std::filesystem::last_write_time(HumFile());

  Window->Session().SaveFrequency();
  EXPECT_EQ(Window->Session().TestNumber(), 2);
  EXPECT_TRUE(Window->Session().Stimulating());
  EXPECT_TRUE(TiStimulation()->isActive());
  EXPECT_TRUE(Control("GaStimulation")->isVisible());
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_EQ(std::filesystem::last_write_time(HumFile()), HumWritten);

  Tick(5);
  EXPECT_FALSE(Window->Session().Stimulating());
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_EQ(std::filesystem::last_write_time(HumFile()), HumWritten);
}

TEST_F(ProtocolTest, ClosingAsksToEndTheProtocol) {
  Open();
  Dialogs.ChooseFileNext(InHome(FirstName));
  Trigger("Start1");
  Dialogs.AnswerNext(BoxAnswer::No);
  EXPECT_FALSE(Window->close());
  EXPECT_TRUE(Window->Session().ProtocolOpen());
  Dialogs.AnswerNext(BoxAnswer::Yes);
  EXPECT_TRUE(Window->close());
  EXPECT_FALSE(Window->Session().ProtocolOpen());
  EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>(2, "End protocol session?"));
}

}  // namespace
