// SPDX-License-Identifier: GPL-3.0-or-later
// The results window: opened from the Protocol menu (with the open protocol, the hum going
// on), several files chosen at once, unreadable files named, the table, the exports.

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/EarAgainstMeasurement.h"
#include "app/FrmResults.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/gui/FeatureFixture.h"
#include "widgets/PlotWidget.h"

namespace {

class ResultsWindowTest : public FeatureFixture {
 protected:
  TFrmResults* Results() const { return Window->findChild<TFrmResults*>(); }
  QTableWidget* Table() const { return FindControl<QTableWidget>(*Results(), "TableResults"); }
  QString Cell(int Row, int Column) const { return Table()->item(Row, Column)->text(); }
  TPlotWidget* Plot(const char* Name) const { return FindControl<TPlotWidget>(*Results(), Name); }
  void Click(const char* Name) const {
    QTest::mouseClick(FindControl<QPushButton>(*Results(), Name), Qt::LeftButton);
  }
  static const std::string Monday;
};

const std::string ResultsWindowTest::Monday =
    "Veltrone protocol on 09.12.2024\r\n\r\nTime\tFrequency / Hz\r\n"
    "21:00:00\t63.00\r\n21:01:00\t61.00\r\n21:02:00\t126.00\r\nnot a match\r\n";

TEST_F(ResultsWindowTest, OpensWithTheOpenProtocolAndTheHumGoesOn) {
  WriteSettings(std::string(KnownVersion) + "[Controls]\nChange Frequency=0\n");
  Open();
  Field("EdFreq")->setText("63");
  Window->Session().EnterFrequency(Field("EdFreq")->text().toStdString());
  Dialogs.ChooseFileNext(InHome("HumProtocol_14.12.2024_1.txt"));
  Trigger("Start1");
  QTest::mouseClick(Control("BtSaveFreq"), Qt::LeftButton);
  ASSERT_TRUE(Window->Session().Playing());

  Trigger("Results1");
  ASSERT_NE(Results(), nullptr);
  EXPECT_TRUE(Results()->isVisible());
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_TRUE(Window->Session().ProtocolOpen());
  ASSERT_EQ(Table()->rowCount(), 2);
  EXPECT_EQ(Cell(0, 0), "HumProtocol_14.12.2024_1.txt");
  EXPECT_EQ(Cell(0, 1), "1");
  EXPECT_EQ(Cell(0, 3), "63.00");

  // A further save lands on disk; Reload reads it.
  QTest::mouseClick(Control("BtSaveFreq"), Qt::LeftButton);
  Click("BtReload");
  EXPECT_EQ(Cell(0, 1), "2");
  EXPECT_EQ(Cell(1, 0), "ALL");
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

// The window laid out for a large screen opens within a small one (the offscreen screen
// is 800 x 600 pixels), its buttons on it.
TEST_F(ResultsWindowTest, OpensWithinTheScreen) {
  Open();
  Trigger("Results1");
  ASSERT_NE(Results(), nullptr);
  const QRect Area = Results()->screen()->availableGeometry();
  EXPECT_TRUE(Area.contains(Results()->frameGeometry()))
      << Results()->frameGeometry().width() << " x " << Results()->frameGeometry().height();
  auto* Export = FindControl<QPushButton>(*Results(), "BtExportPlot");
  EXPECT_TRUE(Area.contains(QRect(Export->mapToGlobal(QPoint(0, 0)), Export->size())));
}

TEST_F(ResultsWindowTest, SeveralFilesAtOnceAndUnreadableOnesNamed) {
  Open();
  WriteWholeFile(InHome("monday.txt"), Monday);
  WriteWholeFile(InHome("tuesday.txt"), "20:00:00\t62,00\n20:01:00\t31.00\n");
  Dialogs.ChooseFilesNext({InHome("monday.txt"), InHome("missing.txt"), InHome("tuesday.txt")});
  Trigger("Results1");
  Click("BtOpen");
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
  EXPECT_EQ(Dialogs.FileDialogs[0].Request.Kind, FileDialogKind::Open);
  EXPECT_EQ(Dialogs.FileDialogs[0].Request.InitialFolder, Home());

  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
            "Could not read these protocol files:\r\r" + InHome("missing.txt") +
                ": No such file or directory.");
  ASSERT_EQ(Table()->rowCount(), 3);
  const std::vector<QString> Monday = {"monday.txt", "3", "83.33", "63.00", "36.96", "61.00", "126.00"};
  for (int Column = 0; Column < 7; ++Column) EXPECT_EQ(Cell(0, Column), Monday[Column]);
  EXPECT_EQ(Cell(1, 0), "tuesday.txt");
  EXPECT_EQ(Cell(2, 0), "ALL");
  EXPECT_EQ(Cell(2, 1), "5");
  EXPECT_EQ(Cell(2, 3), "62.00");
  EXPECT_EQ(Table()->horizontalHeaderItem(9)->text(), "Octave up");
  EXPECT_EQ(Cell(2, 9), "1");
  EXPECT_EQ(Cell(2, 10), "1");
  EXPECT_EQ(FindControl<QLabel>(*Results(), "LbSummary")->text(),
            "monday.txt: 1 line(s) not understood and skipped: 7.");
}

// A cluster of matches with an interquartile range of 0.30 Hz and two octave errors, which
// stretch the SD to 17 Hz: the band shows the quartiles of the matches in the median's
// octave, the table keeps the SD, and the histogram counts in whole numbers.
TEST_F(ResultsWindowTest, BandOfTheClusterNotOfTheOctaveErrors) {
  Open();
  WriteWholeFile(InHome("night.txt"),
                 "21:00:00\t38.40\n21:05:00\t38.55\n21:10:00\t38.70\n21:15:00\t77.40\n"
                 "21:20:00\t38.85\n21:25:00\t39.00\n21:30:00\t19.35\n");
  Trigger("Results1");
  Results()->OpenFiles({InHome("night.txt")});
  EXPECT_EQ(Cell(1, 4), "17.41") << "the SD stays in the table";

  const std::vector<TPlotWidget::Band> Bands = Plot("PlMatches")->horizontalBands();
  ASSERT_EQ(Bands.size(), 1u);
  EXPECT_NEAR(Bands[0].Low, 38.55, 1e-9);
  EXPECT_NEAR(Bands[0].High, 38.85, 1e-9);

  TPlotWidget* Histogram = Plot("PlHistogram");
  std::vector<double> Counts;
  Histogram->setTickFormatter(TPlotWidget::Axis::Y, [&Counts](double Value, int) {
    Counts.push_back(Value);
    return QString();
  });
  Histogram->renderImage(QSize(400, 600));
  ASSERT_GE(Counts.size(), 2u);
  for (double Count : Counts) EXPECT_EQ(Count, std::round(Count)) << "a tick between whole counts";
}

// "Hide" on in the main window: the results show no figure (not even when a file is opened
// then), say why, and come back with everything when "Hide" goes off.
TEST_F(ResultsWindowTest, HideHidesEveryFigureAndSaysWhy) {
  Open();
  WriteWholeFile(InHome("monday.txt"), Monday);
  Trigger("Results1");
  auto* Hide = Control<QCheckBox>("ChBHideFreq");
  QTest::mouseClick(Hide, Qt::LeftButton);
  ASSERT_TRUE(Hide->isChecked());
  Results()->OpenFiles({InHome("monday.txt")});
  for (const bool Hidden : {true, false}) {
    SCOPED_TRACE(Hidden ? "Hide on" : "Hide off");
    for (const char* Figures : {"TableResults", "PlMatches", "PlHistogram"})
      EXPECT_EQ(FindControl<QWidget>(*Results(), Figures)->isVisible(), !Hidden) << Figures;
    EXPECT_EQ(FindControl<QLabel>(*Results(), "LbHidden")->isVisible(), Hidden);
    EXPECT_EQ(FindControl<QPushButton>(*Results(), "BtExportTable")->isEnabled(), !Hidden);
    EXPECT_EQ(FindControl<QPushButton>(*Results(), "BtExportPlot")->isEnabled(), !Hidden);
    QTest::mouseClick(Hide, Qt::LeftButton);
  }
  EXPECT_EQ(Cell(1, 3), "63.00");
}

// The ear against the measurement: the matches drawn on the spectrum of a chosen recording
// of a 38.62 Hz hum, with the verdict on their median (a peak, then a subharmonic after a
// reload with other matches), hidden with "Hide"; a file that is no recording is named in a
// box.
TEST_F(ResultsWindowTest, TheMatchesAgainstTheSpectrumOfARecording) {
  Open();
  WriteWholeFile(InHome("night.txt"), "21:00:00\t38.55\r\n21:01:00\t38.60\r\n21:02:00\t38.70\r\n");
  const std::string Hum = InHome("hum.wav");
  ASSERT_TRUE(WriteRecording(Hum, {20, 8000, {{{38.62, 0.3}}}}, Wav16()));
  Trigger("Results1");
  Results()->OpenFiles({InHome("night.txt")});
  auto* Ear = Results()->findChild<TEarAgainstMeasurement*>("EarAgainstMeasurement");
  ASSERT_NE(Ear, nullptr);
  auto* Verdict = FindControl<QLabel>(*Results(), "LbEarVerdict");
  EXPECT_EQ(Verdict->text(), "");

  Dialogs.ChooseFileNext(Hum);
  Click("BtEarRecording");
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
  EXPECT_EQ(Dialogs.FileDialogs[0].Request.InitialFolder, Home());
  EXPECT_TRUE(Ear->Busy());
  ASSERT_TRUE(QTest::qWaitFor([Ear] { return !Ear->Busy(); }, 60000));
  ASSERT_TRUE(Ear->Verdict());
  EXPECT_EQ(Ear->Verdict()->Kind, EarVerdictKind::Peak);
  EXPECT_NEAR(Ear->Verdict()->PeakHz, 38.62, 0.02);
  EXPECT_TRUE(QRegularExpression("^The median 38\\.60 Hz lies within 0\\.\\d+ Hz of the peak at 38\\.6\\d Hz\\.$")
                  .match(Verdict->text())
                  .hasMatch())
      << Verdict->text().toStdString();

  // An octave below: a subharmonic of the peak.
  WriteWholeFile(InHome("night.txt"), "21:00:00\t19.30\r\n21:01:00\t19.31\r\n21:02:00\t19.33\r\n");
  Click("BtReload");
  ASSERT_TRUE(Ear->Verdict());
  EXPECT_EQ(Ear->Verdict()->Kind, EarVerdictKind::Subharmonic);
  EXPECT_TRUE(Verdict->text().startsWith("The median 19.31 Hz lies within ")) << Verdict->text().toStdString();
  EXPECT_TRUE(Verdict->text().contains(" Hz / 2, a subharmonic of the peak at 38.6")) << Verdict->text().toStdString();

  // The exported plot holds the view as a third picture, its title the recording and verdict.
  Dialogs.ChooseFileNext(InHome("plot.png"));
  Click("BtExportPlot");
  const QImage Picture(QString::fromStdString(InHome("plot.png")));
  ASSERT_FALSE(Picture.isNull());
  EXPECT_GE(Picture.width(), Plot("PlMatches")->width() + Plot("PlHistogram")->width() + Ear->Picture()->width());
  const QStringList Title = Picture.text("Title").split(u'\n');
  ASSERT_EQ(Title.size(), 4) << Picture.text("Title").toStdString();
  EXPECT_EQ(Title[2], "Recording: hum.wav. " + Verdict->text());

  // "Hide": no verdict and no view; back when it goes off.
  const QString Shown = Verdict->text();
  auto* Hide = Control<QCheckBox>("ChBHideFreq");
  QTest::mouseClick(Hide, Qt::LeftButton);
  EXPECT_FALSE(Ear->isVisible());
  EXPECT_EQ(Verdict->text(), "");
  QTest::mouseClick(Hide, Qt::LeftButton);
  EXPECT_TRUE(Ear->isVisible());
  EXPECT_EQ(Verdict->text(), Shown);
  EXPECT_TRUE(Dialogs.Boxes.empty());

  // No recording: its box, and the verdict of the last recording stays.
  WriteWholeFile(InHome("noise.wav"), "not a sound file");
  Dialogs.ChooseFileNext(InHome("noise.wav"));
  Click("BtEarRecording");
  ASSERT_TRUE(QTest::qWaitFor([Ear] { return !Ear->Busy(); }, 60000));
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Results");
  EXPECT_NE(Dialogs.Boxes[0].Request.Text.find("noise.wav"), std::string::npos) << Dialogs.Boxes[0].Request.Text;
  EXPECT_EQ(Verdict->text(), Shown);
}

TEST_F(ResultsWindowTest, CancelStopsTheAnalysisOfTheRecording) {
  Open();
  const std::string Long = InHome("long.wav");
  ASSERT_TRUE(WriteRecording(Long, {1200, 8000, {{{50, 0.3}}}}, Wav16()));
  Trigger("Results1");
  auto* Ear = Results()->findChild<TEarAgainstMeasurement*>("EarAgainstMeasurement");
  Dialogs.ChooseFileNext(Long);
  Click("BtEarRecording");
  EXPECT_FALSE(FindControl<QPushButton>(*Results(), "BtEarRecording")->isEnabled());
  ASSERT_TRUE(FindControl<QPushButton>(*Results(), "BtEarCancel")->isEnabled());
  Click("BtEarCancel");
  QTRY_VERIFY_WITH_TIMEOUT(!Ear->Busy(), 60000);
  EXPECT_FALSE(Ear->Verdict());
  EXPECT_EQ(FindControl<QLabel>(*Results(), "LbEarRecording")->text(), "Cancelled.");
  EXPECT_TRUE(FindControl<QPushButton>(*Results(), "BtEarRecording")->isEnabled());
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

// A protocol of garbage lines: the summary gives their number and where the first ones
// are, not every line number.
TEST_F(ResultsWindowTest, ManySkippedLinesAreCountedNotListed) {
  Open();
  std::string Garbage = "14:00:00\t60.00\n";
  for (int Line = 0; Line < 100000; ++Line) Garbage += "x\n";
  WriteWholeFile(InHome("garbage.txt"), Garbage);
  Trigger("Results1");
  Results()->OpenFiles({InHome("garbage.txt")});
  EXPECT_EQ(FindControl<QLabel>(*Results(), "LbSummary")->text(),
            "garbage.txt: 100000 line(s) not understood and skipped: 2 3 4 5 6 7 8 9 10 11 ...");
}

// Hostile protocols, among them the one the window opens with: matches that cannot be the
// main frequency (tiny, huge, not numbers) are skipped and counted, endless and huge files
// are named, and the window goes on with what it could read.
TEST_F(ResultsWindowTest, HostileProtocolsAreSkippedOrNamedAndNothingAborts) {
  Open();
  WriteWholeFile(InHome("extreme.txt"),
                 "14:00:00\t1e-300\n14:01:00\t1e300\n14:02:00\tnan\n14:03:00\tinf\n"
                 "14:04:00\t-5\n14:05:00\t0\n14:06:00\t0.5\n14:07:00\t30000\n14:08:00\t60.00\n"
                 "14:09:00\t61.00\r\n14:10:00\t6");
  std::ofstream(InHome("one line.txt")).close();
  std::filesystem::resize_file(InHome("one line.txt"), 200 << 20);
  Trigger("Results1");
  Results()->OpenFiles({InHome("extreme.txt"), "/dev/zero", InHome("one line.txt")});
  ASSERT_EQ(Table()->rowCount(), 2);
  EXPECT_EQ(Cell(0, 1), "2");
  EXPECT_EQ(Cell(0, 5), "60.00");
  EXPECT_EQ(Cell(0, 6), "61.00");
  EXPECT_EQ(FindControl<QLabel>(*Results(), "LbSummary")->text(),
            "extreme.txt: 9 line(s) not understood and skipped: 1 2 3 4 5 6 7 8 11.");
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
            "Could not read these protocol files:\r\r/dev/zero: More than 16 MiB, too large for a "
            "protocol file.\r" + InHome("one line.txt") + ": More than 16 MiB, too large for a "
            "protocol file.");
}

TEST_F(ResultsWindowTest, ExportsTheTableAsCsvAndThePlotAsPng) {
  Open();
  WriteWholeFile(InHome("monday.txt"), Monday);
  Trigger("Results1");
  Results()->OpenFiles({InHome("monday.txt")});

  Dialogs.ChooseFileNext(InHome("table.csv"));
  Click("BtExportTable");
  EXPECT_EQ(Dialogs.FileDialogs.back().Request.FileName, InHome("Results_1.csv"));
  const std::string Csv = ReadWholeFile(InHome("table.csv"));
  EXPECT_TRUE(Csv.starts_with("file,count,mean_hz,median_hz,sd_hz,min_hz,max_hz,iqr_hz,"));
  EXPECT_NE(Csv.find("\r\n" + InHome("monday.txt") + ",3,83.33,63.00,36.96,61.00,126.00,"),
            std::string::npos)
      << Csv;

  // Both plots side by side under a title that names the files and the date.
  Dialogs.ChooseFileNext(InHome("plot.png"));
  Click("BtExportPlot");
  const QImage Picture(QString::fromStdString(InHome("plot.png")));
  ASSERT_FALSE(Picture.isNull());
  EXPECT_GE(Picture.width(), Plot("PlMatches")->width() + Plot("PlHistogram")->width());
  EXPECT_GT(Picture.height(), Plot("PlMatches")->height());
  const QStringList Title = Picture.text("Title").split(u'\n');
  ASSERT_EQ(Title.size(), 3) << Picture.text("Title").toStdString();
  EXPECT_EQ(Title[1].toStdString(), "Protocols: monday.txt");
  EXPECT_TRUE(QRegularExpression("^Exported \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(Title[2]).hasMatch())
      << Title[2].toStdString();

  // An existing file is replaced only after Yes; a folder that is gone is reported.
  Dialogs.ChooseFileNext(InHome("table.csv"));
  Dialogs.AnswerNext(BoxAnswer::No);
  WriteWholeFile(InHome("table.csv"), "kept");
  Click("BtExportTable");
  EXPECT_EQ(ReadWholeFile(InHome("table.csv")), "kept");
  Dialogs.ChooseFileNext(InHome("gone/table.csv"));
  Click("BtExportTable");
  ASSERT_FALSE(Dialogs.Boxes.empty());
  EXPECT_TRUE(Dialogs.Boxes.back().Request.Text.starts_with("Could not write the table file\r\r" +
                                                            InHome("gone/table.csv")))
      << Dialogs.Boxes.back().Request.Text;
  EXPECT_TRUE(Dialogs.ScriptUsedUp());
}

}  // namespace
