// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum window offscreen: a file analysed and its peaks played, "Hide", exports,
// errors, cancelling, the microphone on SDL's disk driver, and the main window's road.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWheelEvent>
#include <QTabWidget>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QScreen>
#include <QTest>
#include <QHeaderView>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/EvidenceView.h"
#include "app/FrmSpectrum.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingClock.h"
#include "settings/SpectrumSettings.h"
#include "widgets/PlotWidget.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/testkit/FindControl.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;
using testing::Not;

namespace {

constexpr int Patience = 60000;  // ms; the sanitized build is slow

// The lines that mark the tone that plays: its own ("Hum 60.00 Hz") and its harmonics ("2 ×").
std::vector<TPlotWidget::Marked> ToneLines(const TPlotWidget& Plot) {
  std::vector<TPlotWidget::Marked> Lines;
  for (const TPlotWidget::Marked& Line : Plot.verticalLines())
    if (Line.Label.startsWith("Hum") || Line.Label.startsWith("Stimulation") || Line.Label.endsWith(QChar(0xD7)))
      Lines.push_back(Line);
  return Lines;
}

void TurnWheel(QWidget* Over, int AngleDelta) {
  QWheelEvent Event({5, 5}, Over->mapToGlobal(QPointF(5, 5)), {}, {0, AngleDelta}, Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Over, &Event);
}

class SpectrumWindow : public testing::Test {
 protected:
  void SetUp() override {
    Hum = TestHomeFolder() + "/hum.wav";
    ASSERT_TRUE(WriteRecording(Hum, {20, 8000, {{{50, 0.3}, {73.4, 0.1}}}, 0.001}, Wav16()));
    SpectrumLinks Links;
    Links.PlayFrequency = [this](double Hz) { Played.push_back(Hz); };
    Links.FrequencyHidden = [this] { return HideOn; };
    Links.RecordingFolder = [] { return TestHomeFolder() + "/protocols"; };
    Window = std::make_unique<TFrmSpectrum>(std::move(Links));
    Window->show();
  }

  template <class T = QWidget>
  T* Control(const char* Name) const {
    return FindControl<T>(*Window, Name);
  }
  QString Cell(int Row, int Column) const {
    const QTableWidgetItem* Item = Control<QTableWidget>("TwPeaks")->item(Row, Column);
    return Item ? Item->text() : QString();
  }
  // Chooses Path in the open dialog (of Button) and waits until the window is idle again.
  void Analyse(const std::string& Path, const char* Button = "BtOpen") {
    Dialogs.ChooseFileNext(Path);
    QTest::mouseClick(Control<QPushButton>(Button), Qt::LeftButton);
    EXPECT_TRUE(Window->Busy());
    QTRY_VERIFY_WITH_TIMEOUT(!Window->Busy(), Patience);
  }
  // Types the band, resolution and averaging and applies them; waits for the analysis.
  void Choose(const char* From, const char* To, const char* Resolution, int Windows) {
    Control<QLineEdit>("EdFrom")->setText(From);
    Control<QLineEdit>("EdTo")->setText(To);
    Control<QLineEdit>("EdResolution")->setText(Resolution);
    Control<QSpinBox>("SpWindows")->setValue(Windows);
    QTest::mouseClick(Control<QPushButton>("BtApplyAnalysis"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!Window->Busy(), Patience);
  }

  ScriptedUserDialogs Dialogs;
  std::string Hum;
  std::vector<double> Played;
  bool HideOn = false;
  std::unique_ptr<TFrmSpectrum> Window;
};

// The window laid out for a large screen opens within a small one (the offscreen screen
// is 800 x 600 pixels), its buttons on it.
TEST_F(SpectrumWindow, OpensWithinTheScreen) {
  const QRect Area = Window->screen()->availableGeometry();
  EXPECT_TRUE(Area.contains(Window->frameGeometry()))
      << Window->frameGeometry().width() << " x " << Window->frameGeometry().height();
  for (const char* Name : {"BtSavePng", "BtCancel", "BtExportSpectrum"}) {
    auto* Button = Control<QPushButton>(Name);
    EXPECT_TRUE(Area.contains(QRect(Button->mapToGlobal(QPoint(0, 0)), Button->size()))) << Name;
  }
}

// Each line of every heading of Table lies whole in its column, and every column in sight.
void ExpectHeadingsFit(const QTableWidget& Table) {
  const QHeaderView& Header = *Table.horizontalHeader();
  const QFontMetrics Metrics(Header.font());
  for (int Column = 0; Column < Table.columnCount(); ++Column)
    for (const QString& Line : Table.horizontalHeaderItem(Column)->text().split('\n'))
      EXPECT_GE(Header.sectionSize(Column), Metrics.horizontalAdvance(Line)) << Line.toStdString();
  EXPECT_LE(Header.length(), Table.viewport()->width()) << Table.objectName().toStdString();
}

TEST_F(SpectrumWindow, TableHeadingsFitTheirColumns) {
  Analyse(Hum);
  ExpectHeadingsFit(*Control<QTableWidget>("TwPeaks"));
  auto* Views = Control<QTabWidget>("TabViews");
  Views->setCurrentWidget(Control("EvidenceView"));
  QApplication::processEvents();
  ExpectHeadingsFit(*Control<QTableWidget>("TwBands"));
}

// A recording of noise alone has no peaks to list: its bumps do not stand out of it.
TEST_F(SpectrumWindow, NoiseAloneListsNoPeaks) {
  const std::string Noise = TestHomeFolder() + "/noise.wav";
  ASSERT_TRUE(WriteRecording(Noise, {30, 8000, {{}}, 0.01}, Wav16()));
  Analyse(Noise);
  ASSERT_TRUE((Window->Analysis() != nullptr));
  EXPECT_EQ(Control<QTableWidget>("TwPeaks")->rowCount(), 0) << Cell(0, 0).toStdString() << " " << Cell(0, 2).toStdString();
  EXPECT_FALSE(Control<QPushButton>("BtPlay")->isEnabled());
}

TEST_F(SpectrumWindow, ListsThePeaksAndPlaysTheOneChosen) {
  Analyse(Hum);
  ASSERT_TRUE((Window->Analysis() != nullptr));
  EXPECT_TRUE(Dialogs.Boxes.empty());
  auto* Peaks = Control<QTableWidget>("TwPeaks");
  ASSERT_GE(Peaks->rowCount(), 2);
  EXPECT_EQ(Cell(0, 0), "50.00 Hz");
  EXPECT_EQ(Cell(0, 1), "-10.5 dBFS");
  EXPECT_EQ(Cell(1, 0), "73.40 Hz");
  EXPECT_EQ(Cell(1, 1), "-20.0 dBFS");
  EXPECT_THAT(Control<QLabel>("LbSource")->text().toStdString(),
              HasSubstr("hum.wav: 20.0 s at 8000 Hz"));

  // A double click on a row, and Play on the selected one.
  const QRect Row1 = Peaks->visualItemRect(Peaks->item(1, 0));
  // (An item view takes a double click only on the item pressed before.)
  QTest::mouseClick(Peaks->viewport(), Qt::LeftButton, {}, Row1.center());
  QTest::mouseDClick(Peaks->viewport(), Qt::LeftButton, {}, Row1.center());
  Peaks->selectRow(0);
  QTest::mouseClick(Control<QPushButton>("BtPlay"), Qt::LeftButton);
  ASSERT_EQ(Played.size(), 2u);
  EXPECT_NEAR(Played[0], 73.4, 0.02);
  EXPECT_NEAR(Played[1], 50, 0.02);

  // A double click on a peak's dot in the plot.
  auto* Plot = Control<TPlotWidget>("PlSpectrum");
  const SpectrumPeak& Top = Window->Analysis()->Peaks[0];
  const QPoint Dot = Plot->toWidget({Top.FrequencyHz, Top.LevelDbfs}).toPoint();
  QTest::mouseDClick(Plot, Qt::LeftButton, {}, Dot);
  ASSERT_EQ(Played.size(), 3u);
  EXPECT_NEAR(Played[2], 50, 0.02);

  // The frequency and level under the pointer, to the pixel.
  QTest::mouseMove(Plot, Dot);
  QTRY_VERIFY(!Control<QLabel>("LbPointer")->text().isEmpty());
  const std::string Pointer = Control<QLabel>("LbPointer")->text().toStdString();
  EXPECT_THAT(Pointer, testing::MatchesRegex("[0-9]+\\.[0-9][0-9] Hz, -[0-9]+\\.[0-9] dBFS"));
  const double PixelHz = Plot->toData(QPointF(Dot) + QPointF(1, 0)).x() - Plot->toData(QPointF(Dot)).x();
  EXPECT_NEAR(std::stod(Pointer), 50, 1.5 * PixelHz) << Pointer;
  const double PointerLevel = std::stod(Pointer.substr(Pointer.find(", ") + 2));
  EXPECT_LT(PointerLevel, -9) << "no louder than the peak";
  EXPECT_GT(PointerLevel, -40) << "on the peak, not beside it";
}

TEST_F(SpectrumWindow, HideShowsNoFrequencyAsANumber) {
  HideOn = true;
  Analyse(Hum);
  EXPECT_EQ(Cell(0, 0), "Peak 1");
  EXPECT_EQ(Cell(1, 0), "Peak 2");
  EXPECT_EQ(Cell(0, 1), "-10.5 dBFS");
  EXPECT_FALSE(Control<QPushButton>("BtExportCsv")->isEnabled());
  auto* Plot = Control<TPlotWidget>("PlSpectrum");
  QTest::mouseMove(Plot, Plot->toWidget({60, -50}).toPoint());
  QTRY_VERIFY(!Control<QLabel>("LbPointer")->text().isEmpty());
  EXPECT_THAT(Control<QLabel>("LbPointer")->text().toStdString(), Not(HasSubstr("Hz")));

  // The Play button still plays the peak.
  QTest::mouseClick(Control<QPushButton>("BtPlay"), Qt::LeftButton);
  ASSERT_EQ(Played.size(), 1u);
  EXPECT_NEAR(Played[0], 50, 0.02);
}

TEST_F(SpectrumWindow, ExportsThePeaksAsCsvAndThePlotAsPng) {
  Analyse(Hum);
  const std::string Csv = TestHomeFolder() + "/peaks.csv";
  const std::string Png = TestHomeFolder() + "/plot.png";
  Dialogs.ChooseFileNext(Csv);
  QTest::mouseClick(Control<QPushButton>("BtExportCsv"), Qt::LeftButton);
  Dialogs.ChooseFileNext(Png);
  QTest::mouseClick(Control<QPushButton>("BtSavePng"), Qt::LeftButton);
  // Both say what they are: the recording, its length, rate and resolution, the band and
  // the time of the export.
  const std::string Exported = "Exported [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";
  EXPECT_THAT(ReadWholeFile(Csv),
              testing::ContainsRegex("^# hum\\.wav: 20\\.0 s at 8000 Hz, resolution [0-9.]+ Hz\n"
                                     "# Band searched: 10 to 500 Hz\n"
                                     "# " + Exported + "\n"
                                     "frequency_hz,level_dbfs,prominence_db\n"
                                     "50\\.00,-10\\.5,"));
  EXPECT_THAT(ReadWholeFile(Csv), HasSubstr("\n73.40,-20.0,"));
  const QImage Picture(QString::fromStdString(Png));
  EXPECT_FALSE(Picture.isNull());
  EXPECT_THAT(Picture.text("Title").toStdString(),
              testing::ContainsRegex("^Veltrone spectrum\nhum\\.wav: 20\\.0 s at 8000 Hz, resolution "
                                     "[0-9.]+ Hz\nBand searched: 10 to 500 Hz\n" + Exported + "$"));
  EXPECT_GT(Picture.height(), Control<TPlotWidget>("PlSpectrum")->height()) << "room for the title";

  // An existing file is overwritten only when the user says yes; a folder that cannot be
  // written gives a box.
  Dialogs.ChooseFileNext(Csv);
  Dialogs.AnswerNext(BoxAnswer::No);
  WriteWholeFile(Csv, "mine");
  QTest::mouseClick(Control<QPushButton>("BtExportCsv"), Qt::LeftButton);
  EXPECT_EQ(ReadWholeFile(Csv), "mine");
  Dialogs.ChooseFileNext(TestHomeFolder() + "/missing/peaks.csv");
  QTest::mouseClick(Control<QPushButton>("BtExportCsv"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 2u);  // the question, then the error
  EXPECT_THAT(Dialogs.Boxes[1].Request.Text, HasSubstr("could not be written"));
  EXPECT_TRUE(Dialogs.ScriptUsedUp());
}

// A pipe at the chosen name is refused at once with a box that says what it is; the
// window never waits for a reader of the pipe.
TEST_F(SpectrumWindow, ExportsOntoAPipeAreRefusedWithoutWaiting) {
  Analyse(Hum);
  const std::pair<const char*, std::string> Cases[] = {
      {"BtExportCsv", TestHomeFolder() + "/pipe.csv"}, {"BtSavePng", TestHomeFolder() + "/pipe.png"}};
  for (const auto& [Button, Pipe] : Cases) {
    SCOPED_TRACE(Button);
    ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
    Dialogs.Boxes.clear();
    Dialogs.ChooseFileNext(Pipe);
    QTest::mouseClick(Control<QPushButton>(Button), Qt::LeftButton);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_THAT(Dialogs.Boxes[0].Request.Text, testing::StartsWith(Pipe + "\r\ris not a file but a pipe"));
    EXPECT_TRUE(std::filesystem::is_fifo(Pipe));
  }
}

TEST_F(SpectrumWindow, AnUnreadableFileGivesOneBoxAndTheWindowStaysUsable) {
  const std::string Bad = TestHomeFolder() + "/notes.wav";
  WriteWholeFile(Bad, "this is no recording");
  Analyse(Bad);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, HasSubstr(Bad + ": not a readable recording"));
  EXPECT_FALSE((Window->Analysis() != nullptr));
  EXPECT_TRUE(Control<QPushButton>("BtOpen")->isEnabled());
  Analyse(Hum);
  EXPECT_TRUE((Window->Analysis() != nullptr));
  EXPECT_EQ(Dialogs.Boxes.size(), 1u);
}

// A float recording with samples that hold no sound (not numbers, infinite, far beyond
// full scale): a few are set to silence and named under the spectrum, many make it
// unreadable, said in one box.
TEST_F(SpectrumWindow, SamplesThatAreNoSoundAreNamedOrRefuseTheRecording) {
  std::vector<float> Samples = SyntheticRecording{5, 8000, {{{50, 0.3}}}}.Samples();
  Samples[4000] = NAN;
  Samples[4001] = INFINITY;
  Samples[4002] = 3e38f;
  const std::string Few = TestHomeFolder() + "/few.wav";
  WriteFloatWav(Few, Samples, 8000);
  Analyse(Few);
  EXPECT_TRUE(Dialogs.Boxes.empty());
  EXPECT_THAT(Control<QLabel>("LbSource")->text().toStdString(),
              HasSubstr(". 3 sample(s) that are not numbers or lie far beyond full scale (the "
                        "first at 0.500 s) were set to silence."));
  EXPECT_EQ(Cell(0, 0), "50.00 Hz");

  std::fill(Samples.begin() + 8000, Samples.begin() + 8100, NAN);
  const std::string Many = TestHomeFolder() + "/many.wav";
  WriteFloatWav(Many, Samples, 8000);
  Analyse(Many);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text,
              HasSubstr(Many + ": not a readable recording: 103 sample(s) that are not numbers "
                               "or lie far beyond full scale (the first at 0.500 s)."));
}

TEST_F(SpectrumWindow, CancelStopsTheAnalysis) {
  const std::string Long = TestHomeFolder() + "/long.wav";
  ASSERT_TRUE(WriteRecording(Long, {1200, 8000, {{{50, 0.3}}}}, Wav16()));
  Dialogs.ChooseFileNext(Long);
  QTest::mouseClick(Control<QPushButton>("BtOpen"), Qt::LeftButton);
  EXPECT_FALSE(Control<QPushButton>("BtOpen")->isEnabled());
  ASSERT_TRUE(Control<QPushButton>("BtCancel")->isEnabled());
  QTest::mouseClick(Control<QPushButton>("BtCancel"), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!Window->Busy(), Patience);
  EXPECT_FALSE((Window->Analysis() != nullptr));
  EXPECT_EQ(Control<QLabel>("LbSource")->text(), "Cancelled.");
  EXPECT_TRUE(Dialogs.Boxes.empty());
  EXPECT_TRUE(Control<QPushButton>("BtOpen")->isEnabled());
}

TEST_F(SpectrumWindow, NamesHarmonicsAndMainsLinesInThePeakListButNotWhileHidden) {
  const std::string Harmonics = TestHomeFolder() + "/harmonics.wav";
  ASSERT_TRUE(WriteRecording(Harmonics, {20, 8000, {{{38.5, 0.3}, {77.0, 0.1}, {50.2, 0.03}}}, 0.001}, Wav16()));
  for (const bool Hide : {false, true}) {
    SCOPED_TRACE(Hide ? "hidden" : "shown");
    HideOn = Hide;
    Analyse(Harmonics);
    ASSERT_GE(Control<QTableWidget>("TwPeaks")->rowCount(), 3);
    EXPECT_EQ(Control<QTableWidget>("TwPeaks")->horizontalHeaderItem(3)->text(), "Harmonic\nor mains");
    EXPECT_EQ(Cell(0, 3), "");
    EXPECT_EQ(Cell(1, 3), Hide ? "" : "2 × 38.50 Hz");
    EXPECT_EQ(Cell(2, 3), Hide ? "" : "near 50 Hz mains");
  }
}

// Two recordings of different length and rate in one plot: a colour and a legend entry
// each, the peaks of the one chosen, the whole spectrum as CSV with a level column each,
// and one taken out again.
TEST_F(SpectrumWindow, OverlaysTwoRecordingsAndExportsTheirLevelsPerColumn) {
  const std::string Day = TestHomeFolder() + "/day.wav";
  ASSERT_TRUE(WriteRecording(Day, {8, 4000, {{{61.3, 0.1}}}, 0.001}, Wav16()));
  EXPECT_FALSE(Control<QPushButton>("BtAddRecording")->isEnabled()) << "nothing to add to";
  Analyse(Hum);
  Analyse(Day, "BtAddRecording");
  EXPECT_TRUE(Dialogs.Boxes.empty());
  auto* Plot = Control<TPlotWidget>("PlSpectrum");
  ASSERT_TRUE(Plot->seriesColor(1).isValid());
  EXPECT_FALSE(Plot->seriesColor(2).isValid());
  EXPECT_NE(Plot->seriesColor(0), Plot->seriesColor(1));
  auto* Recordings = Control<QComboBox>("CbRecording");
  ASSERT_EQ(Recordings->count(), 2);
  EXPECT_EQ(Recordings->itemText(0), "hum.wav");
  EXPECT_EQ(Recordings->itemText(1), "day.wav");
  // The one added is chosen: its peaks are listed.
  EXPECT_EQ(Recordings->currentIndex(), 1);
  EXPECT_EQ(Cell(0, 0), "61.30 Hz");
  EXPECT_EQ(Plot->topSeries(), 1) << "the chosen one is drawn over the other";
  // The levels over time are those of the chosen recording, and say so.
  auto* LevelsOf = Control<QLabel>("LbEvidenceOf");
  auto* Bands = Control<QTableWidget>("TwBands");
  EXPECT_EQ(LevelsOf->text(), "Levels of day.wav.");
  const QString DayAt50Hz = Bands->item(7, 1)->text();
  EXPECT_THAT(Control<QLabel>("LbSource")->text().toStdString(),
              testing::AllOf(HasSubstr("hum.wav: 20.0 s at 8000 Hz"), HasSubstr("day.wav: 8.0 s at 4000 Hz")));
  // The legend names both.
  EXPECT_TRUE(Plot->legendVisible());
  EXPECT_EQ(Plot->seriesName(0), "hum.wav");
  EXPECT_EQ(Plot->seriesName(1), "day.wav");
  Recordings->setCurrentIndex(0);
  emit Recordings->activated(0);
  EXPECT_EQ(Cell(0, 0), "50.00 Hz");
  EXPECT_EQ(Plot->topSeries(), 0);
  EXPECT_EQ(LevelsOf->text(), "Levels of hum.wav.");
  EXPECT_EQ(Bands->item(7, 0)->text(), "50");
  EXPECT_NE(Bands->item(7, 1)->text(), DayAt50Hz) << "the band levels follow the recording";
  EXPECT_EQ(Window->Analysis()->Seconds, 20);

  const std::string Csv = TestHomeFolder() + "/spectrum.csv";
  Dialogs.ChooseFileNext(Csv);
  QTest::mouseClick(Control<QPushButton>("BtExportSpectrum"), Qt::LeftButton);
  const std::string Text = ReadWholeFile(Csv);
  EXPECT_THAT(Text, testing::StartsWith("# hum.wav: 20.0 s at 8000 Hz, resolution "));
  EXPECT_THAT(Text, HasSubstr("\n# day.wav: 8.0 s at 4000 Hz, resolution "));
  EXPECT_THAT(Text, HasSubstr("\n# Band: 10 to 500 Hz\n# Frequency grid: every "));
  EXPECT_THAT(Text, HasSubstr("(hum.wav); the levels of coarser spectra are interpolated"));
  EXPECT_THAT(Text, testing::ContainsRegex("\n# Exported [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\n"
                                           "frequency_hz,hum.wav \\(dBFS\\),day.wav \\(dBFS\\)\n"));
  // The levels where the tones are: each recording its own, the other far below.
  double Hum50 = -300, Day50 = -300, Hum61 = -300, Day61 = -300, Step = 0, Previous = 0;
  int Rows = 0;
  std::istringstream Lines(Text);
  for (std::string Line; std::getline(Lines, Line);) {
    double Hz = 0, A = 0, B = 0;
    if (std::sscanf(Line.c_str(), "%lf,%lf,%lf", &Hz, &A, &B) != 3) continue;
    if (Rows++ > 0) Step = Hz - Previous;
    Previous = Hz;
    if (std::abs(Hz - 50) < 0.5) Hum50 = std::max(Hum50, A), Day50 = std::max(Day50, B);
    if (std::abs(Hz - 61.3) < 0.5) Hum61 = std::max(Hum61, A), Day61 = std::max(Day61, B);
  }
  EXPECT_GT(Rows, 1000);
  EXPECT_NEAR(Step, Window->Analysis()->Spectrum.BinHz, 1e-4) << "the finer grid: the longer recording's";
  EXPECT_NEAR(Hum50, Dbfs(0.3), 0.3);
  EXPECT_NEAR(Day61, Dbfs(0.1), 0.3);
  EXPECT_LT(Day50, Dbfs(0.1) - 30);
  EXPECT_LT(Hum61, Dbfs(0.3) - 30);

  // Taken out again: the other stays, alone.
  QTest::mouseClick(Control<QPushButton>("BtRemoveRecording"), Qt::LeftButton);
  ASSERT_EQ(Recordings->count(), 1);
  EXPECT_EQ(Recordings->itemText(0), "day.wav");
  EXPECT_EQ(Cell(0, 0), "61.30 Hz");
  EXPECT_FALSE(Plot->seriesColor(1).isValid());
  EXPECT_FALSE(Plot->legendVisible()) << "one recording needs no legend";
  EXPECT_FALSE(Control<QPushButton>("BtRemoveRecording")->isEnabled()) << "the last one stays";
  // The same file twice gets a name of its own.
  Analyse(Day, "BtAddRecording");
  EXPECT_EQ(Recordings->itemText(1), "day.wav (2)");
}

TEST_F(SpectrumWindow, TheBandResolutionAndAveragingAnalyseAgainAndAreRemembered) {
  Analyse(Hum);
  Choose("60.5", "200", "0,5", 5);
  EXPECT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  ASSERT_NE(Window->Analysis(), nullptr);
  EXPECT_NEAR(Window->Analysis()->Spectrum.ResolutionHz, 0.5, 0.01);
  ASSERT_EQ(Control<QTableWidget>("TwPeaks")->rowCount(), 1) << "50 Hz lies below the band";
  EXPECT_EQ(Cell(0, 0), "73.40 Hz");
  auto* Plot = Control<TPlotWidget>("PlSpectrum");
  EXPECT_EQ(Plot->axis(TPlotWidget::Axis::X).homeMin(), 60.5);
  EXPECT_EQ(Plot->axis(TPlotWidget::Axis::X).homeMax(), 200);
  EXPECT_EQ(SpectrumSettings(TestHomeFolder() + "/config/Veltrone.ini").Load(), (SpectrumChoice{60.5, 200, 0.5, 5}));
  // The exports name the band.
  const std::string Csv = TestHomeFolder() + "/peaks.csv";
  Dialogs.ChooseFileNext(Csv);
  QTest::mouseClick(Control<QPushButton>("BtExportCsv"), Qt::LeftButton);
  EXPECT_THAT(ReadWholeFile(Csv), HasSubstr("\n# Band searched: 60.5 to 200 Hz\n"));

  // The averaging counts with an automatic resolution: 11 windows of 20 s, 0.3 Hz.
  Choose("10", "500", "", 11);
  EXPECT_TRUE(Control<QSpinBox>("SpWindows")->isEnabled());
  Control<QLineEdit>("EdResolution")->setText("0.1");
  EXPECT_FALSE(Control<QSpinBox>("SpWindows")->isEnabled()) << "a resolution of its own sets the windows";
  Control<QLineEdit>("EdResolution")->setText("Auto");
  EXPECT_TRUE(Control<QSpinBox>("SpWindows")->isEnabled());
  EXPECT_NEAR(Window->Analysis()->Spectrum.ResolutionHz, 0.3, 0.01);
  EXPECT_EQ(Cell(0, 0), "50.00 Hz");

  // A new window starts with what was chosen last.
  Choose("20", "300", "0.25", 5);
  TFrmSpectrum Another(SpectrumLinks{});
  EXPECT_EQ(FindControl<QLineEdit>(Another, "EdFrom")->text(), "20");
  EXPECT_EQ(FindControl<QLineEdit>(Another, "EdTo")->text(), "300");
  EXPECT_EQ(FindControl<QLineEdit>(Another, "EdResolution")->text(), "0.25");
  EXPECT_EQ(FindControl<QSpinBox>(Another, "SpWindows")->value(), 5);
  EXPECT_EQ(Another.Choice(), (SpectrumChoice{20, 300, 0.25, 5}));
  EXPECT_EQ(FindControl<TPlotWidget>(Another, "PlSpectrum")->axis(TPlotWidget::Axis::X).homeMax(), 300);
}

TEST_F(SpectrumWindow, BadBandInputIsRefusedAndChangesNothing) {
  Analyse(Hum);
  const double Resolution = Window->Analysis()->Spectrum.ResolutionHz;
  const struct {
    const char *From, *To, *Resolution, *Says;
  } Cases[] = {
      {"abc", "500", "", "\"abc\" is not a number for the band's lowest frequency"},
      {"300", "100", "", "The band from 300 Hz to 100 Hz is no band"},
      {"10", "500", "-1", "A resolution of -1 Hz cannot be analysed"},
      {"5000", "6000", "", "lies outside the recording's range (0 to 4000 Hz)"},  // told by the analysis
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Says);
    Dialogs.Boxes.clear();
    Choose(Case.From, Case.To, Case.Resolution, 5);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_THAT(Dialogs.Boxes[0].Request.Text, HasSubstr(Case.Says));
    EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
    EXPECT_EQ(Window->Choice(), SpectrumChoice{});
    EXPECT_EQ(Window->Analysis()->Spectrum.ResolutionHz, Resolution);
    EXPECT_EQ(Cell(0, 0), "50.00 Hz");
    EXPECT_FALSE(std::filesystem::exists(TestHomeFolder() + "/config/Veltrone.ini")) << "nothing remembered";
  }
  // A refusal found by the analysis shows the fields of the choice that holds again.
  EXPECT_EQ(Control<QLineEdit>("EdFrom")->text(), "10");
  EXPECT_EQ(Control<QLineEdit>("EdTo")->text(), "500");
}

// A re-analysis cancelled half-way keeps what was shown, and the fields show again the
// choice it was analysed with; nothing is remembered.
TEST_F(SpectrumWindow, ACancelledReanalysisKeepsTheChoiceThatHolds) {
  const std::string Long = TestHomeFolder() + "/long.wav";
  ASSERT_TRUE(WriteRecording(Long, {1200, 8000, {{{50, 0.3}}}}, Wav16()));
  Analyse(Long);
  const double Resolution = Window->Analysis()->Spectrum.ResolutionHz;
  Control<QLineEdit>("EdResolution")->setText("0.5");
  QTest::keyClick(Control<QLineEdit>("EdResolution"), Qt::Key_Return);
  ASSERT_TRUE(Window->Busy());
  EXPECT_FALSE(Control<QLineEdit>("EdFrom")->isEnabled());
  QTest::mouseClick(Control<QPushButton>("BtCancel"), Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!Window->Busy(), Patience);
  EXPECT_EQ(Control<QLabel>("LbSource")->text(), "Cancelled.");
  EXPECT_EQ(Window->Analysis()->Spectrum.ResolutionHz, Resolution);
  EXPECT_EQ(Control<QLineEdit>("EdResolution")->text(), "");
  EXPECT_EQ(Window->Choice(), SpectrumChoice{});
  EXPECT_FALSE(std::filesystem::exists(TestHomeFolder() + "/config/Veltrone.ini"));
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

// The microphone through SDL's disk driver, which reads the "captured" stream from a raw
// file of mono 32-bit floats at 48 kHz, in real time.
class Microphone : public SpectrumWindow {
 protected:
  void SetUp() override {
    SpectrumWindow::SetUp();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    Stream = TestHomeFolder() + "/microphone.raw";
    setenv("SDL_DISKAUDIOFILEIN", Stream.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SDL_DISKAUDIOFILEIN");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  // Records 5 s of the stream: a 61.2 Hz sine at -14 dBFS in faint noise.
  void RecordAHum() {
    const std::vector<float> Samples = SyntheticRecording{6, 48000, {{{61.2, 0.2}}}, 0.001}.Samples();
    WriteWholeFile(Stream, std::string(reinterpret_cast<const char*>(Samples.data()),
                                       Samples.size() * sizeof(float)));
    Control<QSpinBox>("SpRecordSeconds")->setValue(5);
    QTest::mouseClick(Control<QPushButton>("BtRecord"), Qt::LeftButton);
  }
  std::string Stream;
};

TEST_F(Microphone, RecordsWithALiveSpectrumThenAnalysesAndSavesTheRecording) {
  // A file that tells its start, shown before the take.
  const std::string Earlier = TestHomeFolder() + "/Recording_2020-01-01_00-00-00.wav";
  ASSERT_TRUE(WriteRecording(Earlier, {2, 8000, {{{50, 0.1}}}}, Wav16()));
  Analyse(Earlier);
  ASSERT_EQ(Control<QLineEdit>("EdStart")->text(), "2020-01-01 00:00:00");
  const ClockTime Began = ClockNow();
  RecordAHum();
  ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  ASSERT_TRUE(Window->Busy());
  auto* Plot = Control<TPlotWidget>("PlSpectrum");
  auto* Level = Control<QProgressBar>("PbLevel");
  // While recording: the meter shows the level (0.2 is -14 dBFS) and a spectrum appears.
  QTRY_VERIFY_WITH_TIMEOUT(Level->value() > 0, 5000);
  EXPECT_NEAR(Level->value(), 60 - 14, 3);
  QTRY_VERIFY_WITH_TIMEOUT(Plot->seriesColor(0).isValid(), 5000);
  ASSERT_TRUE((Window->Analysis() != nullptr));
  EXPECT_NEAR(Window->Analysis()->Seconds, 2, 1e-9) << "the earlier file's until the take is analysed";

  QTRY_VERIFY_WITH_TIMEOUT(!Window->Busy(), Patience);
  ASSERT_TRUE((Window->Analysis() != nullptr));
  ASSERT_FALSE(Window->Analysis()->Peaks.empty());
  EXPECT_NEAR(Window->Analysis()->Peaks[0].FrequencyHz, 61.2, 0.02);
  EXPECT_NEAR(Window->Analysis()->Peaks[0].LevelDbfs, -14, 0.5);
  EXPECT_NEAR(Window->Analysis()->Seconds, 5, 1e-9);

  // The take's start, not the earlier file's, on the Levels page.
  const std::optional<ClockTime> Start = ParseRecordingStart(Control<QLineEdit>("EdStart")->text().toStdString());
  ASSERT_TRUE(Start) << Control<QLineEdit>("EdStart")->text().toStdString();
  EXPECT_NEAR(Start->SecondOfDay(), Began.SecondOfDay(), 2);

  // Proposed in the protocol folder under the take's start, which the reader finds there,
  // whatever the locale; written in 24 bits.
  const std::string Saved = TestHomeFolder() + "/recording.wav";
  Dialogs.ChooseFileNext(Saved);
  QTest::mouseClick(Control<QPushButton>("BtSaveRecording"), Qt::LeftButton);
  ASSERT_FALSE(Dialogs.FileDialogs.empty());
  const std::string Proposed = Dialogs.FileDialogs.back().Request.FileName;
  EXPECT_EQ(Proposed, TestHomeFolder() + "/protocols/" + RecordingFileName(*Start, ".wav"));
  ASSERT_TRUE(RecordingStart(Proposed));
  EXPECT_EQ(RecordingStart(Proposed)->Text(), Start->Text()) << "the name tells the wall clock";
  EXPECT_EQ(Dialogs.FileDialogs.back().Request.InitialFolder, TestHomeFolder() + "/protocols");
  SF_INFO Info{};
  SNDFILE* Written = sf_open(Saved.c_str(), SFM_READ, &Info);
  ASSERT_NE(Written, nullptr);
  sf_close(Written);
  EXPECT_EQ(Info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
  EXPECT_EQ(RecordingStart(Saved), Start) << "the file itself tells the start with its offset";
  const RecordingAnalysis FromFile = AnalyseFile(Saved, {});
  EXPECT_NEAR(FromFile.Seconds, 5, 1e-9);
  ASSERT_FALSE(FromFile.Peaks.empty());
  EXPECT_NEAR(FromFile.Peaks[0].FrequencyHz, 61.2, 0.02);
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(Microphone, RecordsFromTheChosenInputAndNamesIt) {
  // Made anew, so that it offers the disk driver's capture device.
  Window = std::make_unique<TFrmSpectrum>(SpectrumLinks{});
  Window->show();
  auto* Input = Control<QComboBox>("CbInput");
  ASSERT_GE(Input->count(), 2);
  EXPECT_EQ(Input->itemText(0), "Default input");
  Input->setCurrentIndex(1);
  const QString Device = Input->currentText();
  RecordAHum();
  ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  EXPECT_EQ(Control<QLabel>("LbSource")->text(), "Recording from " + Device + " …");
  EXPECT_FALSE(Input->isEnabled());
  QTRY_VERIFY_WITH_TIMEOUT(!Window->Busy(), Patience);
  EXPECT_TRUE(Input->isEnabled());
  ASSERT_TRUE((Window->Analysis() != nullptr));
  EXPECT_NEAR(Window->Analysis()->Peaks[0].FrequencyHz, 61.2, 0.02);
  // A device that is not there is refused with the reason.
  Input->addItem("Gone", "Gone");
  Input->setCurrentIndex(Input->count() - 1);
  QTest::mouseClick(Control<QPushButton>("BtRecord"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, HasSubstr("capture device could not be opened"));
}

TEST_F(Microphone, NoCaptureDeviceGivesOneBoxAndTheWindowStaysUsable) {
  // The disk driver cannot open its missing stream file: no capture device.
  QTest::mouseClick(Control<QPushButton>("BtRecord"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, HasSubstr("capture device could not be opened"));
  EXPECT_FALSE(Window->Busy());
  EXPECT_TRUE(Control<QPushButton>("BtRecord")->isEnabled());
  EXPECT_FALSE(Control<QPushButton>("BtSaveRecording")->isEnabled());
  Analyse(Hum);
  EXPECT_TRUE((Window->Analysis() != nullptr));
}

// The main window: Run > "Analyse recording…" opens the window; a peak played there
// becomes the main frequency.
class MainWindowSpectrum : public MainWindowFixture {
 protected:
  // Opens the main window and analyses a hum of 43.7 Hz through Run > Analyse recording.
  TFrmSpectrum* AnalyseAHum() {
    Open();
    const std::string Hum = TestHomeFolder() + "/hum.wav";
    EXPECT_TRUE(WriteRecording(Hum, {10, 8000, {{{43.7, 0.3}}}}, Wav16()));
    Dialogs.ChooseFileNext(Hum);
    Control<QAction>("AnalyseRecording1")->trigger();
    auto* Spectrum = Window->findChild<TFrmSpectrum*>();
    if (Spectrum) {
      EXPECT_TRUE(QTest::qWaitFor([Spectrum] { return !Spectrum->Busy(); }, Patience));
    }
    return Spectrum;
  }
};

// The first recording is looked for in the protocols' folder, the next beside it; the
// Levels page's diary is the diary window's.
TEST_F(MainWindowSpectrum, FileDialogsStartWhereTheFilesInUseLie) {
  const std::string Protocols = TestHomeFolder() + "/protocols";
  std::filesystem::create_directories(Protocols);
  WriteSettings(std::string(KnownVersion) + "[Paths]\nProtocol Folder=" + Protocols + "\n");
  TFrmSpectrum* Spectrum = AnalyseAHum();
  ASSERT_NE(Spectrum, nullptr);
  ASSERT_EQ(Dialogs.FileDialogs.size(), 1u);
  EXPECT_EQ(Dialogs.FileDialogs[0].Request.InitialFolder, Protocols);
  Dialogs.ChooseFileNext(std::nullopt);
  QTest::mouseClick(FindControl<QPushButton>(*Spectrum, "BtAddRecording"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.FileDialogs.size(), 2u);
  EXPECT_EQ(Dialogs.FileDialogs[1].Request.InitialFolder, TestHomeFolder());
  Dialogs.ChooseFileNext(std::nullopt);
  QTest::mouseClick(FindControl<QPushButton>(*Spectrum, "BtDiary"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.FileDialogs.size(), 3u);
  EXPECT_EQ(Dialogs.FileDialogs[2].Request.FileName, Protocols + "/HumDiary.tsv");
  EXPECT_TRUE(Dialogs.ScriptUsedUp());
}

TEST_F(MainWindowSpectrum, APeakPlayedBecomesTheMainFrequency) {
  TFrmSpectrum* Spectrum = AnalyseAHum();
  ASSERT_NE(Spectrum, nullptr);
  EXPECT_TRUE(Spectrum->isVisible());
  QTest::mouseClick(FindControl<QPushButton>(*Spectrum, "BtPlay"), Qt::LeftButton);
  EXPECT_EQ(Field("EdFreq")->text(), "43.70");
  EXPECT_TRUE(Window->Session().Playing());
}

// "Hide" switched in the main window while the spectrum window shows a hum: at once no
// frequency, no mains line and no band level is shown, the label says why, and everything
// is back when "Hide" goes off.
TEST_F(MainWindowSpectrum, HideInTheMainWindowHidesTheFrequenciesAtOnce) {
  TFrmSpectrum* Spectrum = AnalyseAHum();
  ASSERT_NE(Spectrum, nullptr);
  auto* Peaks = FindControl<QTableWidget>(*Spectrum, "TwPeaks");
  auto* Views = FindControl<QTabWidget>(*Spectrum, "TabViews");
  auto* Why = FindControl<QLabel>(*Spectrum, "LbHidden");
  auto* Levels = FindControl<QWidget>(*Spectrum, "EvidenceView");
  ASSERT_EQ(Peaks->item(0, 0)->text(), "43.70 Hz");
  Views->setCurrentWidget(Levels);

  // The numbers the axis labels, caught by a formatter that outlives each round.
  std::vector<double> Labelled;
  for (const bool Hidden : {true, false}) {
    SCOPED_TRACE(Hidden ? "Hide on" : "Hide off");
    Labelled.clear();
    QTest::mouseClick(Control<QCheckBox>("ChBHideFreq"), Qt::LeftButton);
    ASSERT_EQ(Control<QCheckBox>("ChBHideFreq")->isChecked(), Hidden);
    EXPECT_EQ(Peaks->item(0, 0)->text(), Hidden ? "Peak 1" : "43.70 Hz");
    EXPECT_EQ(Views->isTabEnabled(Views->indexOf(Levels)), !Hidden);
    if (Hidden) {
      EXPECT_NE(Views->currentWidget(), Levels);
    }
    EXPECT_EQ(Why->isVisible(), Hidden);
    EXPECT_EQ(FindControl<QPushButton>(*Spectrum, "BtExportCsv")->isEnabled(), !Hidden);
    auto* Plot = FindControl<TPlotWidget>(*Spectrum, "PlSpectrum");
    Plot->setTickFormatter(TPlotWidget::Axis::X, [&Labelled](double Value, int) {
      Labelled.push_back(Value);
      return QString();
    });
    Plot->renderImage(Plot->size());
    EXPECT_EQ(Labelled.empty(), Hidden) << "frequency labels on the axis";
  }
}

// The tone that plays is marked on the spectrum with its harmonics in the band, and
// follows the keys and the wheel of the spectrum window, which tune it as in the main
// window; the wheel over the plot still zooms; "Hide" takes the marks away.
TEST_F(MainWindowSpectrum, TheToneThatPlaysIsMarkedAndTunedFromTheSpectrumWindow) {
  TFrmSpectrum* Spectrum = AnalyseAHum();
  ASSERT_NE(Spectrum, nullptr);
  auto* Plot = FindControl<TPlotWidget>(*Spectrum, "PlSpectrum");
  auto* Peaks = FindControl<QTableWidget>(*Spectrum, "TwPeaks");
  EXPECT_TRUE(ToneLines(*Plot).empty()) << "nothing plays yet";
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  ASSERT_TRUE(Window->Session().Playing());

  const auto ExpectMarked = [&](double Hz, const QString& What) {
    const std::vector<TPlotWidget::Marked> Lines = ToneLines(*Plot);
    ASSERT_FALSE(Lines.empty());
    EXPECT_DOUBLE_EQ(Lines[0].X, Hz);
    EXPECT_EQ(Lines[0].Label, What + " " + QString::number(Hz, 'f', 2) + " Hz");
    EXPECT_EQ(Lines[0].Style, TPlotWidget::MarkerStyle::Strong);
    // Its harmonics up to the tenth that lie in the band, fainter.
    const size_t Harmonics = static_cast<size_t>(std::min(10.0, std::floor(500 / Hz))) - 1;
    ASSERT_EQ(Lines.size(), 1 + Harmonics);
    for (size_t I = 1; I < Lines.size(); ++I) {
      EXPECT_NEAR(Lines[I].X, static_cast<double>(I + 1) * Hz, 1e-9);
      EXPECT_EQ(Lines[I].Label, QString::number(I + 1) + " ×");
      EXPECT_EQ(Lines[I].Style, TPlotWidget::MarkerStyle::Faint);
    }
  };
  ExpectMarked(60, "Hum");

  Peaks->setFocus();
  const struct {
    const char* Does;
    std::function<void()> Input;
    double Hz;
  } Steps[] = {
      {"F5", [&] { QTest::keyClick(Peaks, Qt::Key_F5); }, 61},
      {"Shift+F6", [&] { QTest::keyClick(Peaks, Qt::Key_F6, Qt::ShiftModifier); }, 60.9},
      {"F7", [&] { QTest::keyClick(Peaks, Qt::Key_F7); }, 121.8},
      {"F8", [&] { QTest::keyClick(Peaks, Qt::Key_F8); }, 60.9},
      // The wheel scrolls the tables, zooms the plot and tunes only over the rest.
      {"the wheel over the peak list", [&] { TurnWheel(Peaks->viewport(), 240); }, 60.9},
      {"the wheel over the band table",
       [&] { TurnWheel(FindControl<QTableWidget>(*Spectrum, "TwBands")->viewport(), 240); }, 60.9},
      {"the wheel over the peaks' caption", [&] { TurnWheel(FindControl<QLabel>(*Spectrum, "LbPeaks"), 240); }, 62.9},
      {"the wheel over the plot zooms", [&] { TurnWheel(Plot, 120); }, 62.9},
  };
  for (const auto& Step : Steps) {
    SCOPED_TRACE(Step.Does);
    Step.Input();
    EXPECT_NEAR(Window->Session().Frequency(), Step.Hz, 1e-9);
    EXPECT_EQ(Field("EdFreq")->text(), QString::number(Step.Hz, 'f', 2));
    ExpectMarked(Window->Session().Frequency(), "Hum");
  }
  EXPECT_LT(Plot->axis(TPlotWidget::Axis::X).viewMax() - Plot->axis(TPlotWidget::Axis::X).viewMin(), 490)
      << "the wheel over the plot zoomed it";

  // The stimulation is the tone while it plays (Alt+F2 there too); Esc stops everything.
  QTest::keyClick(Peaks, Qt::Key_F2, Qt::AltModifier);
  ASSERT_TRUE(Window->Session().Stimulating());
  ExpectMarked(100, "Stimulation");
  QTest::keyClick(Peaks, Qt::Key_Escape);
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_TRUE(ToneLines(*Plot).empty());

  // Hidden, no mark tells where the tone lies against the peaks.
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  ASSERT_FALSE(ToneLines(*Plot).empty());
  QTest::mouseClick(Control<QCheckBox>("ChBHideFreq"), Qt::LeftButton);
  EXPECT_TRUE(ToneLines(*Plot).empty());
  QTest::keyClick(Peaks, Qt::Key_F5);
  EXPECT_TRUE(ToneLines(*Plot).empty());
  QTest::mouseClick(Control<QCheckBox>("ChBHideFreq"), Qt::LeftButton);
  ExpectMarked(Window->Session().Frequency(), "Hum");
}

// Run > "Listen with microphone…" with the hum playing, on SDL's disk driver: the hum stops
// before the microphone opens, the window says so, and when the listening ends the hum is
// offered again and plays on Yes.
class MainWindowMicrophone : public MainWindowSpectrum {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (TestHomeFolder() + "/played.raw").c_str(), 1);
    const std::string Microphone = TestHomeFolder() + "/microphone.raw";
    setenv("SDL_DISKAUDIOFILEIN", Microphone.c_str(), 1);
    WriteWholeFile(Microphone, std::string(48000 * sizeof(float), '\0'));
  }
  void TearDown() override {
    Window.reset();
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

TEST_F(MainWindowMicrophone, TheHumStopsWhileTheMicrophoneListensAndIsOfferedAgain) {
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  ASSERT_TRUE(Window->Session().Playing());
  ASSERT_TRUE(Window->Output().IsPlaying());

  Control<QAction>("ListenWithMicrophone1")->trigger();
  auto* Spectrum = Window->findChild<TFrmSpectrum*>();
  ASSERT_NE(Spectrum, nullptr);
  ASSERT_TRUE(Spectrum->Busy()) << (Dialogs.Boxes.empty() ? "" : Dialogs.Texts()[0]);
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_FALSE(Window->Output().IsPlaying()) << "the microphone would hear our own tone";
  EXPECT_THAT(FindControl<QLabel>(*Spectrum, "LbSource")->text().toStdString(),
              HasSubstr("The hum is stopped while the microphone listens."));
  EXPECT_TRUE(Dialogs.Boxes.empty());

  Dialogs.AnswerNext(BoxAnswer::Yes);
  QTest::mouseClick(FindControl<QPushButton>(*Spectrum, "BtCancel"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "The microphone has stopped listening. Play the hum again?");
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_TRUE(Window->Output().IsPlaying());
}

// A night's recording stops the hum as the microphone's listening does, says so while it
// records, and offers the hum again when it ends.
TEST_F(MainWindowMicrophone, ANightsRecordingStopsTheHumAndOffersItAgain) {
  TFrmSpectrum* Spectrum = AnalyseAHum();
  ASSERT_NE(Spectrum, nullptr);
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  ASSERT_TRUE(Window->Output().IsPlaying());
  Dialogs.ChooseFileNext(TestHomeFolder() + "/night.flac");
  QTest::mouseClick(FindControl<QPushButton>(*Spectrum, "BtRecordNight"), Qt::LeftButton);
  ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  auto* View = FindControl<TEvidenceView>(*Spectrum, "EvidenceView");
  ASSERT_TRUE(View->RecordingNight());
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_FALSE(Window->Output().IsPlaying()) << "the recording would hold our own tone";
  auto* Night = FindControl<QLabel>(*Spectrum, "LbNight");
  QTRY_VERIFY_WITH_TIMEOUT(Night->text().contains("0:00:01"), 10000);  // a second recorded
  EXPECT_THAT(Night->text().toStdString(), HasSubstr("The hum is stopped while the microphone listens."));
  // Nothing of the recording shown before beside the night's live levels.
  EXPECT_EQ(FindControl<QLabel>(*Spectrum, "LbEvidenceOf")->text(), "Levels of the night being recorded");
  auto* Bands = FindControl<QTableWidget>(*Spectrum, "TwBands");
  ASSERT_GT(Bands->rowCount(), 6);
  for (const int Column : {2, 3}) {  // Lmax, L90
    const QTableWidgetItem* Cell = Bands->item(6, Column);
    EXPECT_TRUE(Cell == nullptr || Cell->text().isEmpty()) << Column;
  }
  EXPECT_FALSE(FindControl<TPlotWidget>(*Spectrum, "PlLevels")->seriesColor(0).isValid()) << "no level curve";

  Dialogs.AnswerNext(BoxAnswer::Yes);
  QTest::mouseClick(FindControl<QPushButton>(*Spectrum, "BtStopNight"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "The microphone has stopped listening. Play the hum again?");
  EXPECT_TRUE(Window->Output().IsPlaying());
  // The night joins the recording shown.
  QTRY_VERIFY_WITH_TIMEOUT(!Spectrum->Busy(), Patience);
  EXPECT_EQ(FindControl<QComboBox>(*Spectrum, "CbRecording")->count(), 2) << Dialogs.Texts().back();
  EXPECT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Spectrum->ShownFiles().size(), 2u);
}

// Quit while a night is recorded and a protocol is open: the recording is asked about
// first, No keeps everything as it was (once asked), and Yes to both ends the program
// without offering the hum again.
TEST_F(MainWindowMicrophone, QuitAsksAboutTheRecordingFirstAndNoKeepsEverything) {
  Open();
  Dialogs.ChooseFileNext(TestHomeFolder() + "/HumProtocol.txt");
  Control<QAction>("Start1")->trigger();
  ASSERT_TRUE(Window->Session().ProtocolOpen());
  Dialogs.ChooseFileNext(std::nullopt);
  Control<QAction>("AnalyseRecording1")->trigger();
  auto* Spectrum = Window->findChild<TFrmSpectrum*>();
  ASSERT_NE(Spectrum, nullptr);
  Dialogs.ChooseFileNext(TestHomeFolder() + "/night.flac");
  QTest::mouseClick(FindControl<QPushButton>(*Spectrum, "BtRecordNight"), Qt::LeftButton);
  auto* View = FindControl<TEvidenceView>(*Spectrum, "EvidenceView");
  ASSERT_TRUE(View->RecordingNight());
  Dialogs.Boxes.clear();

  // No to either question keeps everything as it was; the recording is asked about first.
  const struct {
    std::vector<BoxAnswer> Answers;
    const char* LastAsked;
  } Refusals[] = {
      {{BoxAnswer::No}, "A night is being recorded. Stop the recording?"},
      {{BoxAnswer::Yes, BoxAnswer::No}, "End protocol session?"},
  };
  for (const auto& Refusal : Refusals) {
    SCOPED_TRACE(Refusal.LastAsked);
    Dialogs.Boxes.clear();
    for (const BoxAnswer Answer : Refusal.Answers) Dialogs.AnswerNext(Answer);
    Control<QAction>("Quit1")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(Dialogs.Boxes.size(), Refusal.Answers.size());
    EXPECT_THAT(Dialogs.Boxes.front().Request.Text, HasSubstr("A night is being recorded. Stop the recording?"));
    EXPECT_THAT(Dialogs.Boxes.back().Request.Text, HasSubstr(Refusal.LastAsked));
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Spectrum->isVisible());
    EXPECT_TRUE(Window->Session().ProtocolOpen());
    EXPECT_TRUE(View->RecordingNight());
  }

  Dialogs.Boxes.clear();
  Dialogs.AnswerNext(BoxAnswer::Yes);
  Dialogs.AnswerNext(BoxAnswer::Yes);
  Control<QAction>("Quit1")->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Dialogs.Boxes.size(), 2u) << "asked once each, nothing offered to play";
  EXPECT_TRUE(Dialogs.ScriptUsedUp());
  EXPECT_FALSE(Window->isVisible());
  EXPECT_FALSE(Spectrum->isVisible());
  EXPECT_FALSE(Window->Session().ProtocolOpen());
  EXPECT_FALSE(View->RecordingNight());
  EXPECT_FALSE(Spectrum->Busy()) << "the night's file is not analysed behind closed windows";
}

}  // namespace
