// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/testkit/FindControl.h"

#include "settings/Options.h"
#include "support/Locale.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/TestHome.h"

namespace {

class OptionsDialog : public testing::Test {
 protected:
  void SetUp() override {
    Options.TempFolder = TestHomeFolder();
    Options.ProtocolFolder = TestHomeFolder();
    Dialog.show();
  }

  template <class T = QLineEdit>
  T* Control(const char* Name) {
    return FindControl<T>(Dialog, Name);
  }
  void Type(const char* Field, const char* Text) { Control(Field)->setText(QString::fromUtf8(Text)); }
  QString Shown(const char* Field) { return Control(Field)->text(); }
  // Clicks OK; the texts of the boxes it showed.
  std::vector<std::string> ClickOK() {
    Dialogs.Boxes.clear();
    QTest::mouseClick(Control<QPushButton>("BtOK"), Qt::LeftButton);
    return Dialogs.Texts();
  }
  QTabWidget* Pages() { return Control<QTabWidget>("PageControl1"); }
  bool IsYellow(const char* Field) {
    return Control(Field)->palette().color(QPalette::Base) == QColor(Qt::yellow);
  }

  ScriptedUserDialogs Dialogs;  // records every box; a question must be scripted
  TOptions Options;
  TFrmOptions Dialog{Options};
};

TEST_F(OptionsDialog, FormPagesAndControls) {
  EXPECT_EQ(Dialog.windowTitle(), "Options");
  EXPECT_EQ(Dialog.size(), QSize(470, 206));
  EXPECT_EQ(Dialog.minimumSize(), Dialog.maximumSize());
  EXPECT_EQ(Dialog.property("helpContext").toInt(), 100);
  EXPECT_EQ(Pages()->property("helpContext").toInt(), 100);
  EXPECT_EQ(Control<QWidget>("TSStimulation")->property("helpContext").toInt(), 108);
  EXPECT_EQ(Control("EdStimulationFreq")->property("helpContext").toInt(), 102);
  const char* PageNames[] = {"TSPaths", "TSSound", "TSControls", "TSStimulation"};
  const char* PageTitles[] = {"Paths", "Sound", "Controls", "Stimulation"};
  for (int Page = 0; Page < 4; ++Page) {
    EXPECT_EQ(Pages()->widget(Page)->objectName(), PageNames[Page]);
    EXPECT_EQ(Pages()->tabText(Page), PageTitles[Page]);
  }
  EXPECT_EQ(Pages()->currentWidget()->objectName(), "TSSound");
  EXPECT_TRUE(Control<QPushButton>("BtOK")->isDefault());
  EXPECT_EQ(Control("EdSoundDuration")->toolTip(),
            "Duration of the elementary wave-file, which is repeated in a loop.");
  EXPECT_EQ(Control<QCheckBox>("ChBAutoSoundDuration")->toolTip(),
            "Sound Duration = 10 sinus periods, if envelope is off");
  const QStringList Left{"Start Sound", "Toggle Sound", "Frequency Up", "Save Frequency",
                         "Volume Up"};
  const QStringList Right{"Stop Sound", "Toggle Sound", "Frequency Down", "Save Frequency",
                          "Volume Down"};
  for (const auto& [Name, Items] : {std::pair{"CBLeftMouseButtonTask", Left},
                                    std::pair{"CBRightMouseButtonTask", Right}}) {
    QComboBox* Combo = Control<QComboBox>(Name);
    EXPECT_TRUE(Combo->isEditable()) << Name;
    QStringList Texts;
    for (int Item = 0; Item < Combo->count(); ++Item) Texts << Combo->itemText(Item);
    EXPECT_EQ(Texts, Items) << Name;
  }
}

TEST_F(OptionsDialog, ShowsTheSettingsWithAPoint) {
  LocaleFormats Comma;
  Comma.DecimalSeparator = ',';
  SetLocale(Comma);
  Options.TransitionTime = 0.2;
  Options.StimulationVolume = 0.5;
  Options.RightMouseButtonTask = 3;
  Options.ChangeFrequency = false;
  Dialog.ShowSettings();
  EXPECT_EQ(Shown("EdSoundDuration"), "3");
  EXPECT_EQ(Shown("EdTransitionTime"), "0.2");
  EXPECT_EQ(Shown("EdStimulationVolume"), "0.5");
  EXPECT_EQ(Shown("EdTempFolder"), QString::fromStdString(TestHomeFolder()));
  EXPECT_EQ(Control<QComboBox>("CBRightMouseButtonTask")->currentText(), "Save Frequency");
  EXPECT_FALSE(Control<QCheckBox>("ChBChangeFreq")->isChecked());
}

TEST_F(OptionsDialog, EachRuleWithItsMessage) {
  const std::string Duration = "The sound duration must be a floating point number\rbetween 0 and 120.";
  const std::string Transition =
      "The transition time must be a floating point number\rbetween 0 and the half sound duration.";
  const struct {
    const char* Field;
    const char* Text;
    std::string Message;  // "" when accepted
  } Cases[] = {
      {"EdSoundDuration", "120.5", Duration},
      {"EdSoundDuration", "-1", Duration},
      {"EdSoundDuration", "", Duration},
      {"EdSoundDuration", "0", ""},
      {"EdTransitionTime", "1.5", ""},
      {"EdTransitionTime", "1.6", Transition},
      {"EdDeltaFreq", "0", "Delta Frequency must be a positive floating point number"},
      {"EdDeltaFreq", "0,5", ""},
      {"EdStimulationFreq", "1", "Stimulation Frequency must be a floating point number > 1"},
      {"EdStimulationFreq", "1.5", ""},
      {"EdStimulationFreq", "22049.9", ""},
      {"EdStimulationFreq", "22050",
       "Stimulation Frequency must be below 22050 Hz,\rhalf the sample rate of 44100 Hz."},
      {"EdStimulationTime", "0", "Stimulation Time must be a positive floating point number"},
      {"EdStimulationVolume", "1", ""},
      {"EdStimulationVolume", "0",
       "Stimulation Volume must be a floating point number between 0 and 1"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Field) + " " + Case.Text);
    Options = TOptions();
    Options.TempFolder = TestHomeFolder();
    Dialog.show();
    Dialog.ShowSettings();
    Type(Case.Field, Case.Text);
    const std::vector<std::string> Texts = ClickOK();
    if (Case.Message.empty()) {
      EXPECT_TRUE(Texts.empty());
      EXPECT_FALSE(Dialog.isVisible());
      EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    } else {
      EXPECT_EQ(Texts, std::vector<std::string>{Case.Message});
      EXPECT_TRUE(Dialog.isVisible());
    }
  }
}

TEST_F(OptionsDialog, OkStoresEveryField) {
  Type("EdProtocolFolder", (TestHomeFolder() + "/missing//").c_str());
  Type("EdSoundDuration", "2,5");
  Type("EdTransitionTime", "0.25");
  Control<QCheckBox>("ChBAutoSoundDuration")->setChecked(false);
  Type("EdDeltaFreq", "0.1");
  Control<QComboBox>("CBLeftMouseButtonTask")->setCurrentIndex(4);
  Control<QComboBox>("CBRightMouseButtonTask")->setCurrentIndex(2);
  Control<QCheckBox>("ChBChangeFreq")->setChecked(false);
  Type("EdStimulationFreq", "40");
  Type("EdStimulationTime", "30");
  Type("EdStimulationVolume", "0.8");
  EXPECT_TRUE(ClickOK().empty());  // a missing protocol folder is stored without a question
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(Options.ProtocolFolder, TestHomeFolder() + "/missing");
  EXPECT_EQ(Options.SoundDuration, 2.5);
  EXPECT_EQ(Options.TransitionTime, 0.25);
  EXPECT_FALSE(Options.AutoSoundDuration);
  EXPECT_EQ(Options.DeltaFrequency, 0.1);
  EXPECT_EQ(Options.LeftMouseButtonTask, 4);
  EXPECT_EQ(Options.RightMouseButtonTask, 2);
  EXPECT_FALSE(Options.ChangeFrequency);
  EXPECT_EQ(Options.StimulationFrequency, 40);
  EXPECT_EQ(Options.StimulationTime, 30);
  EXPECT_EQ(Options.StimulationVolume, 0.8);
}

TEST_F(OptionsDialog, LongSoundDurationWarnsThenGoesOn) {
  LocaleFormats Comma;
  Comma.DecimalSeparator = ',';
  SetLocale(Comma);
  Type("EdSoundDuration", "61.5");
  ClickOK();
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "Sound Duration = 61,5s\r\rLong calculation times expected!");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Warning");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Information);
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(Options.SoundDuration, 61.5);
}

TEST_F(OptionsDialog, TempFolderIsCleanedAndAMissingOneStopsBeforeTheNumbers) {
  Type("EdTempFolder", (" " + TestHomeFolder() + "///").c_str());
  EXPECT_TRUE(ClickOK().empty());
  EXPECT_EQ(Options.TempFolder, TestHomeFolder());

  Dialog.show();
  const std::string Missing = TestHomeFolder() + "/missing";
  Type("EdTempFolder", (Missing + "/").c_str());
  EXPECT_TRUE(IsYellow("EdTempFolder"));
  Type("EdProtocolFolder", (TestHomeFolder() + "/other//").c_str());
  Type("EdSoundDuration", "7");
  Dialogs.AnswerNext(BoxAnswer::No);
  ClickOK();
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Buttons, BoxButtons::YesNo);
  EXPECT_TRUE(Dialog.isVisible());
  EXPECT_EQ(Shown("EdTempFolder"), QString::fromStdString(Missing));
  EXPECT_EQ(Shown("EdProtocolFolder"), QString::fromStdString(TestHomeFolder() + "/other"));
  EXPECT_EQ(Options.TempFolder, Missing);
  EXPECT_EQ(Options.ProtocolFolder, TestHomeFolder());  // not stored
  EXPECT_EQ(Options.SoundDuration, 3);                  // not read
}

// Folder names need not be UTF-8: OK with nothing changed keeps them byte for byte.
TEST_F(OptionsDialog, FoldersThatAreNotUtf8AreKeptByteForByte) {
  const std::string Temp = TestHomeFolder() + "/c\xEF" "ache";
  const std::string Protocols = TestHomeFolder() + "/Protokolle \xE4\xF6";
  std::filesystem::create_directory(Temp);
  std::filesystem::create_directory(Protocols);
  Options.TempFolder = Temp;
  Options.ProtocolFolder = Protocols;
  Dialog.hide();
  Dialog.show();
  EXPECT_FALSE(IsYellow("EdTempFolder"));
  EXPECT_TRUE(ClickOK().empty());
  EXPECT_EQ(Options.TempFolder, Temp);
  EXPECT_EQ(Options.ProtocolFolder, Protocols);
}

TEST_F(OptionsDialog, FolderFieldsAreYellowWhileTheFolderIsMissing) {
  EXPECT_FALSE(IsYellow("EdTempFolder"));
  EXPECT_FALSE(IsYellow("EdProtocolFolder"));
  Type("EdProtocolFolder", "/no/such/folder");
  EXPECT_TRUE(IsYellow("EdProtocolFolder"));
  EXPECT_FALSE(IsYellow("EdTempFolder"));
  // A folder that appears meanwhile is recoloured when either field changes.
  std::filesystem::remove_all(TestHomeFolder() + "/gone");
  std::filesystem::create_directory(TestHomeFolder() + "/gone");
  Type("EdTempFolder", (TestHomeFolder() + "/gone").c_str());
  std::filesystem::remove(TestHomeFolder() + "/gone");
  Type("EdProtocolFolder", TestHomeFolder().c_str());
  EXPECT_FALSE(IsYellow("EdProtocolFolder"));
  EXPECT_TRUE(IsYellow("EdTempFolder"));
}

TEST_F(OptionsDialog, TaskOutsideTheItemsShowsNoneAndStoresMinusOne) {
  Options.LeftMouseButtonTask = 7;
  Options.RightMouseButtonTask = -3;
  Dialog.ShowSettings();
  EXPECT_EQ(Control<QComboBox>("CBLeftMouseButtonTask")->currentIndex(), -1);
  EXPECT_EQ(Control<QComboBox>("CBLeftMouseButtonTask")->currentText(), "");
  EXPECT_EQ(Control<QComboBox>("CBRightMouseButtonTask")->currentIndex(), -1);
  EXPECT_TRUE(ClickOK().empty());
  EXPECT_EQ(Options.LeftMouseButtonTask, -1);
  EXPECT_EQ(Options.RightMouseButtonTask, -1);
}

TEST_F(OptionsDialog, CancelAfterAFailedOkKeepsTheValuesStoredSoFar) {
  Type("EdSoundDuration", "4");
  Type("EdTransitionTime", "1");
  Type("EdDeltaFreq", "2");
  Control<QComboBox>("CBLeftMouseButtonTask")->setCurrentIndex(1);
  Type("EdStimulationFreq", "50");
  Type("EdStimulationTime", "0");
  Type("EdStimulationVolume", "0.9");
  EXPECT_EQ(ClickOK(),
            std::vector<std::string>{"Stimulation Time must be a positive floating point number"});
  QTest::mouseClick(Control<QPushButton>("BtCancel"), Qt::LeftButton);
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(Dialog.result(), QDialog::Rejected);
  EXPECT_EQ(Options.SoundDuration, 4);
  EXPECT_EQ(Options.TransitionTime, 1);
  EXPECT_EQ(Options.DeltaFrequency, 2);
  EXPECT_EQ(Options.LeftMouseButtonTask, 1);
  EXPECT_EQ(Options.StimulationFrequency, 50);
  EXPECT_EQ(Options.StimulationVolume, 0.5);  // not read
}

TEST_F(OptionsDialog, EscapeCancelsAndTheNextOpeningShowsOptionsAgain) {
  Type("EdSoundDuration", "9");
  QTest::keyClick(&Dialog, Qt::Key_Escape);
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(Options.SoundDuration, 3);
  Dialog.show();
  EXPECT_EQ(Shown("EdSoundDuration"), "3");
}

TEST_F(OptionsDialog, TheLastPageStaysSelectedAndPathsCanBeChosen) {
  Pages()->setCurrentIndex(2);
  Dialog.reject();
  Dialog.show();
  EXPECT_EQ(Pages()->currentWidget()->objectName(), "TSControls");
  Dialog.reject();
  Dialog.SelectPathsPage();
  Dialog.show();
  EXPECT_EQ(Pages()->currentWidget()->objectName(), "TSPaths");
}

}  // namespace
