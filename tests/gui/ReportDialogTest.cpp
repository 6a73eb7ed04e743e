// SPDX-License-Identifier: GPL-3.0-or-later
// The report dialog offscreen, opened from the main window's File menu: a report written
// as PDF, the evidence pack, and what the user is told when something fails.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cctype>
#include <regex>

#include "app/FrmReport.h"
#include "app/FrmSpectrum.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/report/ReportFixture.h"
#include "tests/testkit/FileSizeLimit.h"
#include "tests/testkit/RunProgram.h"

using testing::HasSubstr;

namespace {

// Drives the dialog by its buttons and judges it by the recorded message boxes, the status label
// and the files left in the test's home. The main window opens with a stored calibration, a menu
// action brings up the dialog, and answers for the file dialogs are queued before the click that
// asks for them. Writing may go on after that click returns, so results are read only once Busy()
// is false; Patience is the upper limit of that wait, not a fixed delay. The programs pdftotext
// and sha256sum check the output from outside.
constexpr int Patience = 60000;  // ms; the sanitized build is slow

class ReportDialog : public MainWindowFixture {
 protected:
  void SetUp() override {
    // Must be stored before Open(): the tests expect the dialog to show this 75 as "75.00" and the
    // manifest to carry it.
    WriteSettings(std::string(KnownVersion) + "[Calibration]\ndefault=75\n");
    Open();
  }

  // The dialog as File > Report… (or File > Export evidence…) opens it.
  TFrmReport* OpenDialog(const char* Action) {
    Control<QAction>(Action)->trigger();
    // A null pointer when there is no dialog. ASSERT macros cannot be used in a function that
    // returns a value, so the callers assert the pointer before they use it.
    auto* Dialog = Window->findChild<TFrmReport*>();
    EXPECT_TRUE(Dialog && Dialog->isVisible());
    return Dialog;
  }
  template <class T = QWidget>
  T* In(TFrmReport* Dialog, const char* Name) const {
    return FindControl<T>(*Dialog, Name);
  }
  void Add(TFrmReport* Dialog, const char* Button, const std::string& Path) {
    Dialogs.ChooseFilesNext({Path});
    QTest::mouseClick(In<QPushButton>(Dialog, Button), Qt::LeftButton);
  }
  // For a button that asks where to save and then works on. The wait keeps the event loop running.
  // Where a refusal comes before the file dialog, the tests click directly, as SaveAs would go
  // unused.
  void Click(TFrmReport* Dialog, const char* Button, const std::string& SaveAs) {
    Dialogs.ChooseFileNext(SaveAs);
    QTest::mouseClick(In<QPushButton>(Dialog, Button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!Dialog->Busy(), Patience);
  }

  ScriptedUserDialogs Dialogs;
  ReportCase Case;
  std::string Home = TestHomeFolder();
};

TEST_F(ReportDialog, WritesThePdfWithWhatWasTypedAndTheRememberedCalibration) {
  TFrmReport* Dialog = OpenDialog("Report1");
  ASSERT_TRUE(Dialog);
  EXPECT_EQ(In<QLineEdit>(Dialog, "EdCalibration")->text(), "75.00");
  In<QLineEdit>(Dialog, "EdName")->setText("Ann Example");
  Add(Dialog, "BtAddRecording", Case.Recording);
  Add(Dialog, "BtAddProtocol", Case.Protocol);
  EXPECT_EQ(In<QListWidget>(Dialog, "LwRecordings")->item(0)->text(), "night.wav");
  Click(Dialog, "BtWriteReport", Home + "/Case.pdf");

  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts().front();
  EXPECT_EQ(Dialog->Written(), Home + "/Case.pdf");
  EXPECT_THAT(In<QLabel>(Dialog, "LbReportStatus")->text().toStdString(), HasSubstr("Report written"));
  ASSERT_EQ(std::system(("pdftotext " + ShellQuoted(Home + "/Case.pdf") + " " + ShellQuoted(Home + "/Case.txt")).c_str()), 0);
  // pdftotext breaks lines where the page does. With each run of white space made one space, a
  // sentence that wraps after "40 Hz" still matches.
  const std::string Text = std::regex_replace(ReadWholeFile(Home + "/Case.txt"), std::regex("\\s+"), " ");
  EXPECT_THAT(Text, HasSubstr("Name: Ann Example"));
  EXPECT_THAT(Text, HasSubstr("The levels in the 40 Hz band exceed the reference curve by"));
  EXPECT_EQ(Text.find("Address"), std::string::npos) << "nothing the user did not type";
}

// The dialog begins with what is open: the protocol in use, the recordings the spectrum
// window shows and the diary; what is opened later joins them at the next opening.
TEST_F(ReportDialog, BeginsWithTheProtocolRecordingsAndDiaryInUse) {
  const std::string Diary = Window->Settings().ProtocolFolder + "/HumDiary.tsv";
  WriteWholeFile(Diary, "time\theard\tplace\tnote\n2026-12-16T23:05:00+01:00\t3\tbedroom\t\n");
  const std::string Protocol = Home + "/HumProtocol_in_use.txt";
  Dialogs.ChooseFileNext(Protocol);
  Control<QAction>("Start1")->trigger();
  ASSERT_TRUE(Window->Session().ProtocolOpen());
  TFrmReport* Dialog = OpenDialog("Report1");
  ASSERT_TRUE(Dialog);
  ASSERT_EQ(In<QListWidget>(Dialog, "LwProtocols")->count(), 1);
  EXPECT_EQ(In<QListWidget>(Dialog, "LwProtocols")->item(0)->data(Qt::UserRole).toString().toStdString(), Protocol);
  EXPECT_EQ(In<QListWidget>(Dialog, "LwRecordings")->count(), 0);
  EXPECT_EQ(In<QLineEdit>(Dialog, "EdDiary")->text().toStdString(), Diary);
  Dialog->close();

  Dialogs.ChooseFileNext(Case.Recording);
  Control<QAction>("AnalyseRecording1")->trigger();
  auto* Spectrum = Window->findChild<TFrmSpectrum*>();
  ASSERT_TRUE(Spectrum);
  QTRY_VERIFY_WITH_TIMEOUT(!Spectrum->Busy(), Patience);
  In<QLineEdit>(Dialog, "EdDiary")->setText("typed.tsv");
  ASSERT_EQ(OpenDialog("Report1"), Dialog);
  auto* Recordings = In<QListWidget>(Dialog, "LwRecordings");
  ASSERT_EQ(Recordings->count(), 1);
  EXPECT_EQ(Recordings->item(0)->data(Qt::UserRole).toString().toStdString(), Case.Recording);
  EXPECT_EQ(In<QListWidget>(Dialog, "LwProtocols")->count(), 1) << "listed once";
  EXPECT_EQ(In<QLineEdit>(Dialog, "EdDiary")->text(), "typed.tsv") << "what was typed stays";
  EXPECT_TRUE(Dialogs.ScriptUsedUp());
}

// The report calls the matches blind only where the protocol says the frequency was
// hidden; the table leads with the median's octave and names what the mean counts.
TEST_F(ReportDialog, CallsTheMatchesBlindOnlyWhereTheProtocolSaysSo) {
  const std::string Matches = "23:01:00\t39.50\r\n23:02:00\t40.00\r\n23:03:00\t80.00\r\n";
  const struct {
    const char* Conditions;
    bool Blind;
    const char* Said;
  } Cases[] = {
      {"# Conditions\tfrequency hidden\tjump on, -8 to +7 Hz\r\n", true, "frequency hidden, jump on from -8 to +7 Hz"},
      {"# Conditions\tfrequency shown\tjump off\r\n", false, "frequency shown, jump off"},
      {"", false, "the protocol does not say whether the frequency was hidden"},
  };
  TFrmReport* Dialog = OpenDialog("Report1");
  ASSERT_TRUE(Dialog);
  int Written = 0;
  for (const auto& Condition : Cases) {
    SCOPED_TRACE(Condition.Said);
    const std::string Report = Home + "/Case" + std::to_string(++Written) + ".html";
    WriteWholeFile(Case.Protocol, "Veltrone protocol on 16.12.2026\r\n\r\nTime\tFrequency / Hz\r\n" +
                                      std::string(Condition.Conditions) + Matches);
    qDeleteAll(In<QListWidget>(Dialog, "LwProtocols")->findItems("*", Qt::MatchWildcard));
    Add(Dialog, "BtAddProtocol", Case.Protocol);
    Click(Dialog, "BtWriteReport", Report);
    ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts().front();
    // The page's text: its tags (and the pictures inside them) and runs of white space as one blank.
    std::string Text;
    bool InTag = false;
    for (const char C : ReadWholeFile(Report)) {
      InTag = C == '<' || (InTag && C != '>');
      const char Shown = InTag || C == '>' || std::isspace(static_cast<unsigned char>(C)) ? ' ' : C;
      if (Shown != ' ' || (!Text.empty() && Text.back() != ' ')) Text += Shown;
    }
    EXPECT_EQ(Text.find("blind") != std::string::npos, Condition.Blind) << Text;
    EXPECT_THAT(Text, HasSubstr(Condition.Blind ? "Matches by ear (blind protocol)" : "Matches by ear While matching"));
    EXPECT_THAT(Text, HasSubstr(Condition.Said));
    // The median's octave first; the mean and SD of all matches below it.
    const size_t Median = Text.find(" Median / Hz ");
    const size_t Octave = Text.find(" In the median");
    const size_t Mean = Text.find(" Mean of all matches / Hz ");
    const size_t Sd = Text.find(" SD of all matches / Hz ");
    ASSERT_NE(Sd, std::string::npos) << Text;
    EXPECT_LT(Median, Octave);
    EXPECT_LT(Octave, Mean);
    EXPECT_LT(Mean, Sd);
  }
}

TEST_F(ReportDialog, ExportsTheEvidencePackThatSha256SumChecks) {
  TFrmReport* Dialog = OpenDialog("ExportEvidence1");
  ASSERT_TRUE(Dialog);
  EXPECT_TRUE(In<QPushButton>(Dialog, "BtExportEvidence")->isDefault());
  Add(Dialog, "BtAddRecording", Case.Recording);
  Add(Dialog, "BtAddProtocol", Case.Protocol);
  // The row ends in a tab because its note is empty.
  WriteWholeFile(Home + "/HumDiary.tsv", "time\theard\tplace\tnote\n2026-12-16T23:00:10+00:00\t2\tbedroom\t\n");
  Dialogs.ChooseFileNext(Home + "/HumDiary.tsv");
  QTest::mouseClick(In<QPushButton>(Dialog, "BtChooseDiary"), Qt::LeftButton);
  Click(Dialog, "BtExportEvidence", Home + "/Evidence.zip");

  EXPECT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts().front();
  EXPECT_TRUE(std::filesystem::exists(Home + "/Evidence.zip"));
  // The pack also lies unzipped in a folder named like the zip without its ending. The check runs
  // inside it because the sums name files relative to that folder, and it gives 0 only when each
  // listed file matches.
  EXPECT_EQ(std::system(("cd " + ShellQuoted(Home + "/Evidence") + " && sha256sum --quiet -c SHA256SUMS").c_str()), 0);
  EXPECT_EQ(ReadWholeFile(Home + "/Evidence/recordings/night.wav"), ReadWholeFile(Case.Recording));
  EXPECT_EQ(ReadWholeFile(Home + "/Evidence/diary/HumDiary.tsv"), ReadWholeFile(Home + "/HumDiary.tsv"));
  EXPECT_THAT(ReadWholeFile(Home + "/Evidence/manifest.json"), HasSubstr("\"calibration_db\": 75.00"));
  EXPECT_EQ(ReadWholeFile(Home + "/Evidence/report.pdf").substr(0, 5), "%PDF-");
}

// "g2/new/...zip" typed in the save dialog names the pack folder "g2/new/..", which is
// g2 itself: refused, and not one file of g2 changes.
TEST_F(ReportDialog, AnEvidenceNameThatIsNoNewFolderIsRefused) {
  std::filesystem::create_directories(Home + "/g2/new");
  WriteWholeFile(Home + "/g2/report.pdf", "the user's own report");
  const auto Listing = [&] {
    std::map<std::string, std::string> Files;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Home + "/g2"))
      Files[Entry.path().string()] = Entry.is_regular_file() ? ReadWholeFile(Entry.path()) : "";
    return Files;
  };
  const std::map<std::string, std::string> Before = Listing();
  TFrmReport* Dialog = OpenDialog("ExportEvidence1");
  ASSERT_TRUE(Dialog);
  Add(Dialog, "BtAddProtocol", Case.Protocol);
  Click(Dialog, "BtExportEvidence", Home + "/g2/new/...zip");
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, HasSubstr(Home + "/g2/new/..\r\rThis names no new folder"));
  EXPECT_THAT(In<QLabel>(Dialog, "LbReportStatus")->text().toStdString(), HasSubstr("Nothing was written"));
  EXPECT_EQ(Listing(), Before);
}

// An archive that cannot be written (here: beyond a file size limit that every file of
// the folder keeps) leaves the complete folder, and the window says so.
TEST_F(ReportDialog, AFailedArchiveIsToldAndTheFolderStays) {
  TFrmReport* Dialog = OpenDialog("ExportEvidence1");
  ASSERT_TRUE(Dialog);
  // Loud noise, which the archive compresses little: larger than the report, and the
  // largest file of the folder.
  SyntheticRecording Loud;
  Loud.Seconds = 40;
  Loud.SampleRate = 8000;
  Loud.Channels = {{{40, 0.1}}};
  Loud.NoiseRms = 0.2;
  WriteRecording(Home + "/loud.wav", Loud, Wav16());
  Add(Dialog, "BtAddRecording", Home + "/loud.wav");
  Add(Dialog, "BtAddProtocol", Case.Protocol);
  Click(Dialog, "BtWriteReport", Home + "/Sized.pdf");  // how large the pack's report is
  const auto Largest = std::max(std::filesystem::file_size(Home + "/Sized.pdf"), std::filesystem::file_size(Home + "/loud.wav"));
  {
    const FileSizeLimit Limit(Largest + 4096);
    Click(Dialog, "BtExportEvidence", Home + "/Evidence.zip");
  }
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text,
              testing::StartsWith("The folder was written; the ZIP archive could not be: " + Home + "/Evidence.zip: "));
  EXPECT_THAT(In<QLabel>(Dialog, "LbReportStatus")->text().toStdString(),
              HasSubstr("was written; the ZIP archive could not be."));
  EXPECT_EQ(std::system(("cd " + ShellQuoted(Home + "/Evidence") + " && sha256sum --quiet -c SHA256SUMS").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(Home + "/Evidence.zip"));
}

TEST_F(ReportDialog, FailuresAreToldAndNothingIsWritten) {
  TFrmReport* Dialog = OpenDialog("Report1");
  ASSERT_TRUE(Dialog);
  // Nothing chosen: told before any file dialog.
  QTest::mouseClick(In<QPushButton>(Dialog, "BtWriteReport"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes.back().Request.Text, HasSubstr("at least one protocol or recording"));
  EXPECT_TRUE(Dialogs.FileDialogs.empty());

  // A start time that is no time.
  Add(Dialog, "BtAddProtocol", Case.Protocol);
  In<QLineEdit>(Dialog, "EdStart")->setText("tonight");
  QTest::mouseClick(In<QPushButton>(Dialog, "BtWriteReport"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 2u);
  EXPECT_THAT(Dialogs.Boxes.back().Request.Text, HasSubstr("start time is not understood"));
  In<QLineEdit>(Dialog, "EdStart")->clear();

  // A file that is not a recording.
  WriteWholeFile(Home + "/text.wav", "not a recording");
  Add(Dialog, "BtAddRecording", Home + "/text.wav");
  Click(Dialog, "BtWriteReport", Home + "/Case.pdf");
  ASSERT_EQ(Dialogs.Boxes.size(), 3u);
  EXPECT_THAT(Dialogs.Boxes.back().Request.Text, HasSubstr("text.wav"));
  EXPECT_FALSE(std::filesystem::exists(Home + "/Case.pdf"));
  EXPECT_THAT(In<QLabel>(Dialog, "LbReportStatus")->text().toStdString(), HasSubstr("Nothing was written"));

  // An evidence folder that already holds files of the user's.
  qDeleteAll(In<QListWidget>(Dialog, "LwRecordings")->findItems("*", Qt::MatchWildcard));
  std::filesystem::create_directories(Home + "/Evidence");
  WriteWholeFile(Home + "/Evidence/mine.txt", "keep");
  Click(Dialog, "BtExportEvidence", Home + "/Evidence.zip");
  ASSERT_EQ(Dialogs.Boxes.size(), 4u);
  EXPECT_THAT(Dialogs.Boxes.back().Request.Text, HasSubstr("It exists already"));
  EXPECT_EQ(ReadWholeFile(Home + "/Evidence/mine.txt"), "keep");
  EXPECT_FALSE(std::filesystem::exists(Home + "/Evidence.zip"));
}

}  // namespace
