// SPDX-License-Identifier: GPL-3.0-or-later
// The hum diary window offscreen: two clicks note the hum (and "not heard" as easily),
// a diary that cannot be written keeps the note and says why, edits of the table are
// saved whole, and F12 opens the window from the main window.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/FrmDiary.h"
#include "diary/DiaryFile.h"
#include "settings/DiarySettings.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/testkit/FindControl.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;

namespace {

// The tests put these column titles in front of entries written by hand and expect them at the
// start of what the window saves, so whole files can be compared as text.
const std::string Header = "time\theard\tplace\tnote\n";

class DiaryWindow : public testing::Test {
 protected:
  // Tests call this themselves, after writing any diary file the window is to find. Called again
  // after Window.reset() it stands for a restart, since settings file and folder stay the same.
  void Open() {
    Window = std::make_unique<TFrmDiary>(Settings(), TestHomeFolder());
    Window->show();
  }
  static std::string Settings() { return TestHomeFolder() + "/Veltrone.ini"; }
  static std::string Diary() { return TestHomeFolder() + "/HumDiary.tsv"; }
  template <class T = QWidget>
  T* Control(const char* Name) const {
    return FindControl<T>(*Window, Name);
  }
  void Click(const char* Name) { QTest::mouseClick(Control<QPushButton>(Name), Qt::LeftButton); }
  // Reads the diary back from disk, so a test checks what was written and not what the table
  // shows. A failed read counts as a test failure and gives an empty list, at which the size
  // checks of the callers stop.
  std::vector<DiaryEntry> Saved() const {
    const Result<DiaryContents> Read = ReadDiary(Diary());
    EXPECT_TRUE(Read.Ok());
    return Read.Ok() ? Read.Value().Entries : std::vector<DiaryEntry>{};
  }
  // Types Text into a cell of the table as the user does.
  void EditCell(int Row, int Column, const QString& Text) {
    // Setting the item's text raises the table's change signal, as a finished edit does. The cell
    // must exist: item() gives null where there is no item.
    Control<QTableWidget>("TwDiary")->item(Row, Column)->setText(Text);
  }

  // Declared before Window and so destroyed after it: the dialogs outlive the window.
  ScriptedUserDialogs Dialogs;
  std::unique_ptr<TFrmDiary> Window;
};

TEST_F(DiaryWindow, OneClickNotesTheHumHeardOrNotWithPlaceAndNote) {
  Open();
  EXPECT_EQ(Control<QLineEdit>("EdDiaryFile")->text().toStdString(), Diary());
  // Six buttons of one size: "Not heard" is as easy to hit as the others.
  const QSize Size = Control<QPushButton>("BtLoudness0")->size();
  for (const char* Name : {"BtLoudness1", "BtLoudness2", "BtLoudness3", "BtLoudness4", "BtLoudness5"})
    EXPECT_EQ(Control<QPushButton>(Name)->size(), Size) << Name;
  // Each with its mnemonic: Alt+H, then Alt and the loudness's digit.
  EXPECT_EQ(Control<QPushButton>("BtLoudness0")->text(), "Not &heard");
  EXPECT_EQ(Control<QPushButton>("BtLoudness5")->text(), "&5 very loud");

  Control<QComboBox>("CbPlace")->setEditText("bedroom");
  Control<QLineEdit>("EdNote")->setText("heating off");
  const std::int64_t Before = DiaryTimeNow().UtcSeconds;
  Click("BtLoudness3");
  const std::int64_t After = DiaryTimeNow().UtcSeconds;
  Click("BtLoudness0");

  const std::vector<DiaryEntry> Entries = Saved();
  ASSERT_EQ(Entries.size(), 2u);
  EXPECT_GE(Entries[0].UtcSeconds, Before);
  EXPECT_LE(Entries[0].UtcSeconds, After);
  EXPECT_EQ(Entries[0].UtcOffsetMinutes, DiaryTimeNow().UtcOffsetMinutes);
  EXPECT_EQ(Entries[0].Loudness, 3);
  EXPECT_EQ(Entries[0].Place, "bedroom");
  EXPECT_EQ(Entries[0].Note, "heating off");
  EXPECT_EQ(Entries[1].Loudness, 0);
  EXPECT_EQ(Entries[1].Place, "bedroom");
  EXPECT_EQ(Entries[1].Note, "");  // the note belongs to its entry alone
  EXPECT_EQ(Control<QTableWidget>("TwDiary")->rowCount(), 2);
  EXPECT_THAT(Control<QLabel>("LbNoted")->text().toStdString(), HasSubstr(": Not heard in bedroom."));
  EXPECT_TRUE(Dialogs.Boxes.empty());

  // The place is there again next time.
  Window.reset();
  Open();
  EXPECT_EQ(Control<QComboBox>("CbPlace")->currentText(), "bedroom");
  EXPECT_EQ(Control<QTableWidget>("TwDiary")->rowCount(), 2);
}

TEST_F(DiaryWindow, ADiaryThatCannotBeWrittenKeepsTheNoteAndSaysWhy) {
  Open();
  // The folder "gone" is not created, so opening the file for writing fails. Choosing it raises no
  // box; the only one comes with the click on a loudness.
  const std::string Missing = TestHomeFolder() + "/gone/HumDiary.tsv";
  Dialogs.ChooseFileNext(Missing);
  Click("BtChooseDiary");
  EXPECT_EQ(Control<QLineEdit>("EdDiaryFile")->text().toStdString(), Missing);
  Control<QLineEdit>("EdNote")->setText("woke up from it");
  Click("BtLoudness4");
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
            "Could not open the diary\r\r" + Missing + "\r\rNo such file or directory.");
  // The note may be emptied only after a successful write, and the entry must not appear in the
  // table as if it were saved.
  EXPECT_EQ(Control<QLineEdit>("EdNote")->text(), "woke up from it");
  EXPECT_EQ(Control<QTableWidget>("TwDiary")->rowCount(), 0);

  // A file chosen by mistake that is no diary is not written to.
  const std::string Song = TestHomeFolder() + "/song.tsv";
  WriteWholeFile(Song, "la la la\nla\n");
  Dialogs.ChooseFileNext(Song);
  Click("BtChooseDiary");
  Click("BtLoudness1");
  ASSERT_EQ(Dialogs.Boxes.size(), 2u);
  EXPECT_EQ(Dialogs.Boxes[1].Request.Text, "Could not read the diary\r\r" + Song + "\r\rNot a Veltrone diary.");
  EXPECT_EQ(ReadWholeFile(Song), "la la la\nla\n");
  Dialogs.ChooseFileNext(Missing);
  Click("BtChooseDiary");
  // The chosen file is remembered.
  Window.reset();
  Open();
  EXPECT_EQ(Control<QLineEdit>("EdDiaryFile")->text().toStdString(), Missing);
}

// A pipe chosen as the diary is refused at once and the diary stays the one before.
TEST_F(DiaryWindow, APipeIsRefusedAsTheDiary) {
  Open();
  const std::string Pipe = TestHomeFolder() + "/pipe.tsv";
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
  Dialogs.ChooseFileNext(Pipe);
  Click("BtChooseDiary");
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, testing::StartsWith(Pipe + "\r\ris not a file but a pipe"));
  EXPECT_EQ(Control<QLineEdit>("EdDiaryFile")->text().toStdString(), Diary());
  Click("BtLoudness2");
  EXPECT_EQ(Saved().size(), 1u);
  EXPECT_EQ(Dialogs.Boxes.size(), 1u);
}

// A device named as the diary in the settings (where no file dialog refused it) takes
// no entry: the window says so, and no "Noted" stands for an entry that was not written.
TEST_F(DiaryWindow, ADeviceAsTheDiaryTakesNoEntryAndNoNotedIsShown) {
  Open();
  Click("BtLoudness2");
  ASSERT_THAT(Control<QLabel>("LbNoted")->text().toStdString(), testing::StartsWith("Noted at "));
  Window.reset();
  ASSERT_TRUE(DiarySettings(Settings()).RememberDiaryFile("/dev/zero"));
  Open();
  Click("BtLoudness3");
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
            "Could not open the diary\r\r/dev/zero\r\rIt is not a file but a device, a pipe, a socket or a folder.");
  EXPECT_EQ(Control<QLabel>("LbNoted")->text().toStdString(), "Not noted: the diary could not be written.");
  EXPECT_EQ(Control<QTableWidget>("TwDiary")->rowCount(), 0);
  EXPECT_EQ(Saved().size(), 1u);
}

// Two writers on one diary: an entry another window appended after this one read the
// file stays when this one corrects or deletes an entry, and shows in its table.
TEST_F(DiaryWindow, ACorrectionKeepsAnEntryAnotherWindowAppended) {
  WriteWholeFile(Diary(), Header + "2026-12-16T23:05:00+01:00\t3\tbedroom\t\n2026-12-16T23:10:00+01:00\t2\tbedroom\t\n");
  Open();
  ASSERT_EQ(Control<QTableWidget>("TwDiary")->rowCount(), 2);
  const DiaryEntry Other{1797462600, 60, 4, "kitchen", "from the other window"};  // 2026-12-17T00:10:00+01:00
  ASSERT_FALSE(AppendDiaryEntry(Diary(), Other));
  EditCell(0, 3, "woke up");
  std::vector<DiaryEntry> Entries = Saved();
  ASSERT_EQ(Entries.size(), 3u);
  EXPECT_EQ(Entries[0].Note, "woke up");
  EXPECT_EQ(Entries[2], Other);
  EXPECT_EQ(Control<QTableWidget>("TwDiary")->rowCount(), 3);
  Control<QTableWidget>("TwDiary")->setCurrentCell(1, 0);
  Dialogs.AnswerNext(BoxAnswer::Yes);
  Click("BtDeleteEntry");
  Entries = Saved();
  ASSERT_EQ(Entries.size(), 2u);
  EXPECT_EQ(Entries[1], Other);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u) << "only the question whether to delete";
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, testing::HasSubstr("Delete this entry"));
}

TEST_F(DiaryWindow, EditsOfTheTableAreSavedAndBadOnesRefused) {
  WriteWholeFile(Diary(), Header +
                              "2026-12-16T23:05:00+01:00\t3\tbedroom\t\n"
                              "2026-12-16T23:40:00+01:00\t0\tkitchen\tfridge off\n");
  Open();
  auto* Table = Control<QTableWidget>("TwDiary");
  ASSERT_EQ(Table->rowCount(), 2);
  EXPECT_EQ(Table->item(0, 1)->text(), "3 clear");
  EditCell(0, 2, "bed\troom");
  EditCell(1, 1, "5");
  EditCell(1, 0, "2026-12-16 23:45");  // local time: the offset is this machine's
  EXPECT_THAT(ReadWholeFile(Diary()), testing::StartsWith(Header + "2026-12-16T23:05:00+01:00\t3\tbed\\troom\t\n"));
  std::vector<DiaryEntry> Entries = Saved();
  ASSERT_EQ(Entries.size(), 2u);
  EXPECT_EQ(Entries[1].Loudness, 5);
  EXPECT_EQ(FormatDiaryTime(Entries[1].UtcSeconds, Entries[1].UtcOffsetMinutes).substr(0, 19), "2026-12-16T23:45:00");

  const std::string Kept = ReadWholeFile(Diary());
  for (const auto& [Column, Typed] : std::vector<std::pair<int, QString>>{{0, "yesterday"}, {1, "loud"}}) {
    EditCell(0, Column, Typed);
    EXPECT_EQ(ReadWholeFile(Diary()), Kept);
    EXPECT_NE(Table->item(0, Column)->text(), Typed);
  }
  ASSERT_EQ(Dialogs.Boxes.size(), 2u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, HasSubstr("Not a time: yesterday"));
  EXPECT_THAT(Dialogs.Boxes[1].Request.Text, HasSubstr("Not a loudness: loud"));

  // Deleting asks first; No keeps the entry.
  Table->setCurrentCell(0, 0);
  const std::string BeforeDelete = ReadWholeFile(Diary());
  Dialogs.Boxes.clear();
  Dialogs.AnswerNext(BoxAnswer::No);
  Click("BtDeleteEntry");
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, HasSubstr("Delete this entry"));
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, HasSubstr("2026-12-16T23:05:00+01:00, 3 clear, bed\troom"));
  EXPECT_EQ(Dialogs.Boxes[0].Request.DefaultButton, BoxAnswer::No);
  EXPECT_EQ(ReadWholeFile(Diary()), BeforeDelete);
  EXPECT_EQ(Table->rowCount(), 2);
  Dialogs.AnswerNext(BoxAnswer::Yes);
  Click("BtDeleteEntry");
  EXPECT_TRUE(Dialogs.ScriptUsedUp());
  Entries = Saved();
  ASSERT_EQ(Entries.size(), 1u);
  EXPECT_EQ(Entries[0].Note, "fridge off");
}

// A line the table cannot show would be lost by a save: the user is asked first.
TEST_F(DiaryWindow, ASaveThatWouldDropLinesNotUnderstoodIsAskedFirst) {
  const std::string Text = Header + "2026-12-16T23:05:00+01:00\t3\tbedroom\t\nheard it at midnight, loud\n";
  WriteWholeFile(Diary(), Text);
  Open();
  EXPECT_THAT(Control<QLabel>("LbNoted")->text().toStdString(), HasSubstr("1 line(s) of the diary not understood"));
  // Answers are queued before the edit because the question comes up during it. No leaves the file
  // alone and puts the old place back into the cell; Yes, further down, saves the edit without the
  // odd line.
  Dialogs.AnswerNext(BoxAnswer::No);
  EditCell(0, 2, "kitchen");
  EXPECT_EQ(ReadWholeFile(Diary()), Text);
  EXPECT_EQ(Control<QTableWidget>("TwDiary")->item(0, 2)->text(), "bedroom");
  Dialogs.AnswerNext(BoxAnswer::Yes);
  EditCell(0, 2, "kitchen");
  EXPECT_EQ(ReadWholeFile(Diary()), Header + "2026-12-16T23:05:00+01:00\t3\tkitchen\t\n");
  EXPECT_TRUE(Dialogs.ScriptUsedUp());
}

class MainWindowDiary : public MainWindowFixture {};

TEST_F(MainWindowDiary, F12OpensTheDiaryInTheProtocolFolder) {
  // Written before Open() so that the window starts with this protocol folder, from which the
  // diary path is made.
  WriteSettings(std::string(KnownVersion) + "[Paths]\nProtocol Folder=" + TestHomeFolder() + "\n");
  Open();
  Window->activateWindow();
  // Qt gives a window's shortcut only to the active window, so F12 sent earlier could be lost.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  QTest::keyClick(Field("EdFreq"), Qt::Key_F12);
  auto* Diary = Window->findChild<TFrmDiary*>("FrmDiary");
  ASSERT_NE(Diary, nullptr);
  EXPECT_TRUE(Diary->isVisible());
  EXPECT_EQ(Diary->DiaryPath(), TestHomeFolder() + "/HumDiary.tsv");
  EXPECT_EQ(Window->findChild<QAction*>("HumDiary1")->shortcut(), QKeySequence(Qt::Key_F12));
}

}  // namespace
