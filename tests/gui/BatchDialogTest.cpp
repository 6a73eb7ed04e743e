// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmBatch.h"

#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/testkit/FindControl.h"

#include "batch/BatchJob.h"
#include "settings/Options.h"
#include "support/Locale.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/TestHome.h"

using testing::ElementsAre;

namespace {

// The dialog on three short files (1, 3 and 5 Hz, envelope off) into a fresh folder;
// records the progress bar and the cursor at each of its changes.
class BatchDialog : public testing::Test {
 protected:
  void SetUp() override {
    Folder = TestHomeFolder() + "/out";
    std::filesystem::create_directory(Folder);
    Options.BatchFolder = Folder;
    Options.BatchStartFrequency = 1;
    Options.BatchEndFrequency = 6;
    Options.BatchFrequencyStep = 2;
    Options.BatchDuration = 1;
    Options.EnvOn = false;
    QObject::connect(Progress(), &QProgressBar::valueChanged, [this](int Value) {
      ProgressSeen.push_back(Value);
      const QCursor* Cursor = QGuiApplication::overrideCursor();
      BusyWhileRunning.push_back(Cursor != nullptr && Cursor->shape() == Qt::BusyCursor);
    });
    Dialog.show();
  }

  template <class T = QLineEdit>
  T* Control(const char* Name) {
    return FindControl<T>(Dialog, Name);
  }
  QProgressBar* Progress() { return Control<QProgressBar>("ProgressBar1"); }
  void ClickStart() { QTest::mouseClick(Control<QPushButton>("BtStart"), Qt::LeftButton); }

  std::string Folder;
  ScriptedUserDialogs Dialogs;  // records every box; a question must be scripted
  TOptions Options;
  TFrmBatch Dialog{Options};
  std::vector<int> ProgressSeen;
  std::vector<bool> BusyWhileRunning;
};

TEST_F(BatchDialog, FormAndControls) {
  EXPECT_EQ(Dialog.windowTitle(), "Batch");
  EXPECT_EQ(Dialog.size(), QSize(473, 208));
  EXPECT_EQ(Dialog.minimumSize(), Dialog.maximumSize());
  EXPECT_EQ(Dialog.property("helpContext").toInt(), 105);
  EXPECT_TRUE(Control<QPushButton>("BtStart")->isDefault());
  EXPECT_TRUE(Control<QPushButton>("BtStart")->font().bold());
  EXPECT_EQ(Control("EdFolder")->toolTip(), "Folder to store the generated wav-files.");
  EXPECT_EQ(Progress()->minimum(), 0);
  EXPECT_EQ(Progress()->maximum(), 100);
  // The tab order through the group box, then Start and Cancel.
  const char* Order[] = {"EdStartFreq",       "EdEndFreq",  "EdFreqStep",       "EdFolder",
                         "EdFilenamePostfix", "EdDuration", "EdTransitionTime", "BtStart",
                         "BtCancel"};
  for (size_t At = 0; At + 1 < std::size(Order); ++At) {
    QWidget* Next = Control<QWidget>(Order[At])->nextInFocusChain();
    while (!(Next->focusPolicy() & Qt::TabFocus)) Next = Next->nextInFocusChain();
    EXPECT_EQ(Next->objectName(), Order[At + 1]);
  }
}

TEST_F(BatchDialog, ShowsTheSettingsWithAPointAndColoursTheFolder) {
  LocaleFormats Comma;
  Comma.DecimalSeparator = ',';
  SetLocale(Comma);
  Options.BatchTransitionTime = 0.2;
  Options.BatchFolder = TestHomeFolder() + "/missing";
  Dialog.ShowSettings();
  EXPECT_EQ(Control("EdStartFreq")->text(), "1");
  EXPECT_EQ(Control("EdTransitionTime")->text(), "0.2");
  EXPECT_EQ(Control("EdFilenamePostfix")->text(), "Test");
  const auto IsYellow = [this] {
    return Control("EdFolder")->palette().color(QPalette::Base) == QColor(Qt::yellow);
  };
  EXPECT_TRUE(IsYellow());
  Control("EdFolder")->setText(QString::fromStdString(Folder));
  EXPECT_FALSE(IsYellow());
}

TEST_F(BatchDialog, StartWritesTheFilesShowsProgressAndCloses) {
  ClickStart();
  EXPECT_THAT(NamesInFolder(Folder),
              ElementsAre("1. 1.00 Hz Test.wav", "2. 3.00 Hz Test.wav", "3. 5.00 Hz Test.wav"));
  EXPECT_THAT(ProgressSeen, ElementsAre(33, 67, 100, 0));
  EXPECT_THAT(BusyWhileRunning, ElementsAre(true, true, true, false));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_EQ(Dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

// A batch folder whose name is not UTF-8 receives the files, and the setting keeps it.
TEST_F(BatchDialog, AFolderThatIsNotUtf8IsUsedByteForByte) {
  const std::string Odd = TestHomeFolder() + "/Ausgabe \xE4";
  std::filesystem::create_directory(Odd);
  Options.BatchFolder = Odd;
  Dialog.hide();
  Dialog.show();
  ClickStart();
  EXPECT_TRUE(Dialogs.Boxes.empty());
  EXPECT_EQ(Options.BatchFolder, Odd);
  EXPECT_EQ(NamesInFolder(Odd).size(), 3u);
}

TEST_F(BatchDialog, FailingCheckKeepsTheDialogOpenAndShowsTheStoredValuesNextTime) {
  Control("EdStartFreq")->setText("5");
  Control("EdEndFreq")->setText("-1");
  ClickStart();
  EXPECT_EQ(Dialogs.Texts(),
            std::vector<std::string>{"The end frequency must be a positive floating point number"});
  EXPECT_TRUE(Dialog.isVisible());
  EXPECT_TRUE(NamesInFolder(Folder).empty());
  Control("EdDuration")->setText("99");
  QTest::mouseClick(Control<QPushButton>("BtCancel"), Qt::LeftButton);
  EXPECT_FALSE(Dialog.isVisible());
  Dialog.show();
  EXPECT_EQ(Control("EdStartFreq")->text(), "5");
  EXPECT_EQ(Control("EdEndFreq")->text(), "-1");
  EXPECT_EQ(Control("EdDuration")->text(), "1");
}

// A refused value is reported before the folder is looked at: no question to create a
// missing folder, and no empty folder left behind.
TEST_F(BatchDialog, ARefusedValueLeavesNoNewFolder) {
  const std::string NewFolder = TestHomeFolder() + "/new/batch";
  Control("EdFolder")->setText(QString::fromStdString(NewFolder));
  Control("EdFreqStep")->setText("0");
  ClickStart();
  EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{"Frequency Step = 0"});
  EXPECT_TRUE(Dialog.isVisible());
  EXPECT_FALSE(std::filesystem::exists(TestHomeFolder() + "/new"));
}

TEST_F(BatchDialog, CancelDuringARunStopsAfterTheFilesInProgress) {
  // 30 files; Cancel comes with the progress of the first.
  Control("EdEndFreq")->setText("60");
  QObject::connect(Progress(), &QProgressBar::valueChanged, [this](int Value) {
    if (Value == 3)
      QMetaObject::invokeMethod(Control<QPushButton>("BtCancel"), "click", Qt::QueuedConnection);
  });
  ClickStart();
  // The first file and at most those the workers had begun, each whole; no temporary file.
  const std::vector<std::string> Files = NamesInFolder(Folder);
  ASSERT_FALSE(Files.empty());
  EXPECT_EQ(Files[0], "01. 1.00 Hz Test.wav");
  EXPECT_LE(Files.size(), 1u + DefaultBatchJobs());
  for (const std::string& Name : Files) {
    EXPECT_NE(Name[0], '.') << Name;
    EXPECT_EQ(std::filesystem::file_size(Folder + "/" + Name), 44u + 2 * 44100) << Name;
  }
  EXPECT_THAT(ProgressSeen, ElementsAre(3, 0));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_TRUE(Dialog.CancelPressed());
}

TEST_F(BatchDialog, EscapeCancelsWithoutReadingTheFields) {
  Control("EdStartFreq")->setText("7");
  QTest::keyClick(&Dialog, Qt::Key_Escape);
  EXPECT_FALSE(Dialog.isVisible());
  EXPECT_TRUE(Dialog.CancelPressed());
  EXPECT_EQ(Options.BatchStartFrequency, 1);
}

TEST_F(BatchDialog, EnvelopeQuestionAnsweredNoClosesWithoutFilesOrCursor) {
  Options.EnvOn = true;
  Dialogs.AnswerNext(BoxAnswer::No);
  Dialogs.WhileShowing = [this](const MessageBoxRequest&) {
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  };
  ClickStart();
  EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{"Envelope is switched on.\r\rProceed?"});
  EXPECT_TRUE(NamesInFolder(Folder).empty());
  EXPECT_TRUE(ProgressSeen.empty());
  EXPECT_FALSE(Dialog.isVisible());
}

TEST_F(BatchDialog, GeneratorRefusalRestoresCursorAndProgress) {
  Options.BatchStartFrequency = 10;
  Options.BatchEndFrequency = 0;
  Options.BatchFrequencyStep = -10;  // the second file would be 0 Hz
  Dialog.ShowSettings();
  ClickStart();
  ASSERT_EQ(Dialogs.Boxes.size(), 2u);
  EXPECT_EQ(Dialogs.Boxes[1].Request.Text, "Job canceled.");
  EXPECT_EQ(Dialogs.Boxes[1].Request.Caption, "Stop");
  EXPECT_THAT(NamesInFolder(Folder), ElementsAre("1. 10.00 Hz Test.wav"));
  EXPECT_THAT(ProgressSeen, ElementsAre(50, 0));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(Dialog.isVisible());
}

}  // namespace
