// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt dialogs, answered by a timer that finds the open dialog, checks what it shows
// and clicks like a user would.
#include "widgets/QtText.h"
#include "app/QtUserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

#include "../testkit/TestHome.h"
#include "support/MessageBoxes.h"

namespace {

// Calls Answer with the first open dialog of type T once it shows.
template <typename T>
void WhenShown(std::function<void(T*)> Answer) {
  auto* Timer = new QTimer;
  QObject::connect(Timer, &QTimer::timeout, [Timer, Answer] {
    for (QWidget* Window : QApplication::topLevelWidgets()) {
      if (auto* Dialog = qobject_cast<T*>(Window); Dialog && Dialog->isVisible()) {
        Timer->stop();
        Timer->deleteLater();
        Answer(Dialog);
        return;
      }
    }
  });
  Timer->start(10);
}

TEST(QtUserDialogsTest, InstallsItselfWhileItLives) {
  {
    QtUserDialogs Dialogs;
    EXPECT_EQ(&CurrentUserDialogs(), &Dialogs);
  }
  EXPECT_NE(dynamic_cast<UserDialogs*>(&CurrentUserDialogs()), nullptr);
  EXPECT_EQ(dynamic_cast<QtUserDialogs*>(&CurrentUserDialogs()), nullptr);
}

TEST(QtUserDialogsTest, MessageBoxShowsTextIconAndDefaultButton) {
  QtUserDialogs Dialogs;
  struct Case {
    std::function<BoxAnswer()> Show;
    QMessageBox::Icon Icon;
    QMessageBox::StandardButton Default, Click;
    BoxAnswer Expected;
  };
  const std::vector<Case> Cases = {
      {[] { ErrorBox("First line\r\rsecond <b>line</b>", "Error"); return BoxAnswer::Ok; },
       QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, BoxAnswer::Ok},
      {[] { InfoBox("First line\r\rsecond <b>line</b>", "Info"); return BoxAnswer::Ok; },
       QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, BoxAnswer::Ok},
      {[] { return QuestionBox("First line\r\rsecond <b>line</b>") ? BoxAnswer::Yes : BoxAnswer::No; },
       QMessageBox::Question, QMessageBox::Yes, QMessageBox::No, BoxAnswer::No},
      {[] { return AskYesNo("First line\r\rsecond <b>line</b>", "Proceed") ? BoxAnswer::Yes : BoxAnswer::No; },
       QMessageBox::Question, QMessageBox::No, QMessageBox::Yes, BoxAnswer::Yes},
  };
  for (const Case& C : Cases) {
    bool Checked = false;
    WhenShown<QMessageBox>([&](QMessageBox* Box) {
      EXPECT_EQ(Box->text(), "First line\n\nsecond <b>line</b>");
      EXPECT_EQ(Box->textFormat(), Qt::PlainText);
      EXPECT_EQ(Box->icon(), C.Icon);
      EXPECT_EQ(static_cast<QAbstractButton*>(Box->defaultButton()), Box->button(C.Default));
      Checked = true;
      Box->button(C.Click)->click();
    });
    EXPECT_EQ(C.Show(), C.Expected);
    EXPECT_TRUE(Checked);
  }
}

TEST(QtUserDialogsTest, FilterBecomesQtFilter) {
  EXPECT_EQ(QtUserDialogs::QtFilter("ASCII Text|*.txt"), "ASCII Text (*.txt)");
  EXPECT_EQ(QtUserDialogs::QtFilter("Veltrone *.VT|*.VT"), "Veltrone *.VT (*.VT)");
  EXPECT_EQ(QtUserDialogs::QtFilter("Sound|*.wav;*.wave|All|*"), "Sound (*.wav *.wave);;All (*)");
  EXPECT_EQ(QtUserDialogs::QtFilter(""), "");
}

TEST(QtUserDialogsTest, SaveDialogProposesNameAndFolderAndNeverAsksToOverwrite) {
  QtUserDialogs Dialogs;
  const QString Folder = QString::fromStdString(TestHomeFolder());
  WriteWholeFile(TestHomeFolder() + "/HumProtocol_1.txt", "existing");
  WhenShown<QFileDialog>([&](QFileDialog* Dialog) {
    EXPECT_EQ(Dialog->windowTitle(), "Save protocol file");
    EXPECT_EQ(Dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(Dialog->nameFilters(), QStringList{"ASCII Text (*.txt)"});
    EXPECT_TRUE(Dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(Dialog->defaultSuffix(), "");
    EXPECT_EQ(Dialog->directory().absolutePath(), Folder);
    auto* Name = Dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(Name, nullptr);
    EXPECT_EQ(Name->text(), "HumProtocol_1.txt");
    EXPECT_EQ(Dialog->findChild<QComboBox*>("fileTypeCombo")->itemText(0), "ASCII Text (*.txt)");
    static_cast<QDialog*>(Dialog)->accept();  // QFileDialog's own accept takes the name
  });
  const auto Chosen = CurrentUserDialogs().AskFileName(
      {FileDialogKind::Save, "Save protocol file", "ASCII Text|*.txt",
       TestHomeFolder() + "/HumProtocol_1.txt", TestHomeFolder()});
  EXPECT_EQ(Chosen, TestHomeFolder() + "/HumProtocol_1.txt");
}

// The profile filter names its pattern in its description: the dialog shows it once.
TEST(QtUserDialogsTest, OpenDialogStartsInTheFolderAndCancelGivesNothing) {
  QtUserDialogs Dialogs;
  WhenShown<QFileDialog>([&](QFileDialog* Dialog) {
    EXPECT_EQ(Dialog->acceptMode(), QFileDialog::AcceptOpen);
    const auto* Types = Dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(Types, nullptr);
    EXPECT_EQ(Types->count(), 1);
    EXPECT_EQ(Types->itemText(0), "Veltrone *.VT");
    EXPECT_EQ(Dialog->directory().absolutePath(), QString::fromStdString(TestHomeFolder()));
    Dialog->reject();
  });
  EXPECT_EQ(CurrentUserDialogs().AskFileName({FileDialogKind::Open, "Load Sound Profile",
                                              "Veltrone *.VT|*.VT", "", TestHomeFolder()}),
            std::nullopt);
}

// A folder name that is not UTF-8 passes through a text field and back byte for byte.
TEST(QtText, BytesThatAreNotUtf8SurviveTheWayThroughQt) {
  const std::string Cases[] = {
      "/home/u/c\xEF" "ache",  "/home/u/\xFF\xFE",        "M\xC3\xA4rz \xF0\x9F\x8E\xB5",
      "\xC0\xAF overlong",    "\xED\xA0\x80 surrogate", "\xF4\x90\x80\x80 beyond",
      "cut \xE2\x82",        "plain", ""};
  QLineEdit Field;
  for (const std::string& Bytes : Cases) {
    SetText(&Field, Bytes);
    EXPECT_EQ(TextOf(&Field), Bytes);
  }
  EXPECT_EQ(QtText("M\xC3\xA4rz"), QString::fromUtf8("M\xC3\xA4rz"));
  EXPECT_EQ(BytesOf(QString::fromUtf8("\xC3\xA4\xF0\x9F\x8E\xB5")), "\xC3\xA4\xF0\x9F\x8E\xB5");
}

TEST(QtUserDialogsTest, SeveralFilesCanBeChosenAtOnce) {
  QtUserDialogs Dialogs;
  WriteWholeFile(TestHomeFolder() + "/a.txt", "a");
  WriteWholeFile(TestHomeFolder() + "/b.txt", "b");
  WhenShown<QFileDialog>([&](QFileDialog* Dialog) {
    EXPECT_EQ(Dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(Dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(Dialog->directory().absolutePath(), QString::fromStdString(TestHomeFolder()));
    auto* Name = Dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(Name, nullptr);
    Name->setText("\"a.txt\" \"b.txt\"");
    static_cast<QDialog*>(Dialog)->accept();
  });
  EXPECT_EQ(CurrentUserDialogs().AskFileNames({FileDialogKind::Open, "Open protocol files",
                                               "ASCII Text|*.txt", "", TestHomeFolder()}),
            (std::vector<std::string>{TestHomeFolder() + "/a.txt", TestHomeFolder() + "/b.txt"}));
}

}  // namespace
