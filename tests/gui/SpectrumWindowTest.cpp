// The spectrum window offscreen: a file analysed and its peaks played, "Hide", exports,
// errors, cancelling, the microphone on SDL's disk driver, and the main window's road.

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/FrmSpectrum.h"
#include "analysis/RecordingAnalysis.h"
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
  // Chooses Path in the open dialog and waits until the window is idle again.
  void Analyse(const std::string& Path) {
    Dialogs.ChooseFileNext(Path);
    QTest::mouseClick(Control<QPushButton>("BtOpen"), Qt::LeftButton);
    EXPECT_TRUE(Window->Busy());
    QTRY_VERIFY_WITH_TIMEOUT(!Window->Busy(), Patience);
  }

  ScriptedUserDialogs Dialogs;
  std::string Hum;
  std::vector<double> Played;
  bool HideOn = false;
  std::unique_ptr<TFrmSpectrum> Window;
};

TEST_F(SpectrumWindow, ListsThePeaksAndPlaysTheOneChosen) {
  Analyse(Hum);
  ASSERT_TRUE(Window->Analysis().has_value());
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

  // The frequency and level under the pointer.
  QTest::mouseMove(Plot, Dot);
  QTRY_VERIFY(!Control<QLabel>("LbPointer")->text().isEmpty());
  EXPECT_THAT(Control<QLabel>("LbPointer")->text().toStdString(),
              testing::MatchesRegex("(49\\.9[0-9]|50\\.0[0-9]) Hz, -1[0-9]\\.[0-9] dBFS"));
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

TEST_F(SpectrumWindow, AnUnreadableFileGivesOneBoxAndTheWindowStaysUsable) {
  const std::string Bad = TestHomeFolder() + "/notes.wav";
  WriteWholeFile(Bad, "this is no recording");
  Analyse(Bad);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, HasSubstr(Bad + ": not a readable recording"));
  EXPECT_FALSE(Window->Analysis().has_value());
  EXPECT_TRUE(Control<QPushButton>("BtOpen")->isEnabled());
  Analyse(Hum);
  EXPECT_TRUE(Window->Analysis().has_value());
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
  EXPECT_FALSE(Window->Analysis().has_value());
  EXPECT_EQ(Control<QLabel>("LbSource")->text(), "Cancelled.");
  EXPECT_TRUE(Dialogs.Boxes.empty());
  EXPECT_TRUE(Control<QPushButton>("BtOpen")->isEnabled());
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
  std::string Stream;
};

TEST_F(Microphone, RecordsWithALiveSpectrumThenAnalysesAndSavesTheRecording) {
  const std::vector<float> Samples = SyntheticRecording{6, 48000, {{{61.2, 0.2}}}, 0.001}.Samples();
  WriteWholeFile(Stream, std::string(reinterpret_cast<const char*>(Samples.data()),
                                     Samples.size() * sizeof(float)));
  Control<QSpinBox>("SpRecordSeconds")->setValue(5);
  QTest::mouseClick(Control<QPushButton>("BtRecord"), Qt::LeftButton);
  ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  ASSERT_TRUE(Window->Busy());
  auto* Plot = Control<TPlotWidget>("PlSpectrum");
  auto* Level = Control<QProgressBar>("PbLevel");
  // While recording: the meter shows the level (0.2 is -14 dBFS) and a spectrum appears.
  QTRY_VERIFY_WITH_TIMEOUT(Level->value() > 0, 5000);
  EXPECT_NEAR(Level->value(), 60 - 14, 3);
  QTRY_VERIFY_WITH_TIMEOUT(Plot->seriesColor(0).isValid(), 5000);
  EXPECT_FALSE(Window->Analysis().has_value());

  QTRY_VERIFY_WITH_TIMEOUT(!Window->Busy(), Patience);
  ASSERT_TRUE(Window->Analysis().has_value());
  ASSERT_FALSE(Window->Analysis()->Peaks.empty());
  EXPECT_NEAR(Window->Analysis()->Peaks[0].FrequencyHz, 61.2, 0.02);
  EXPECT_NEAR(Window->Analysis()->Peaks[0].LevelDbfs, -14, 0.5);
  EXPECT_NEAR(Window->Analysis()->Seconds, 5, 1e-9);

  // Proposed in the protocol folder under the time of saving, whatever the locale.
  const std::string Saved = TestHomeFolder() + "/recording.wav";
  Dialogs.ChooseFileNext(Saved);
  QTest::mouseClick(Control<QPushButton>("BtSaveRecording"), Qt::LeftButton);
  ASSERT_FALSE(Dialogs.FileDialogs.empty());
  EXPECT_THAT(Dialogs.FileDialogs.back().Request.FileName,
              testing::MatchesRegex(TestHomeFolder() + "/protocols/Recording [0-9]{4}-[0-9]{2}-[0-9]{2} "
                                                       "[0-9]{2}-[0-9]{2}-[0-9]{2}\\.wav"));
  EXPECT_EQ(Dialogs.FileDialogs.back().Request.InitialFolder, TestHomeFolder() + "/protocols");
  const RecordingAnalysis FromFile = AnalyseFile(Saved, {});
  EXPECT_NEAR(FromFile.Seconds, 5, 1e-9);
  ASSERT_FALSE(FromFile.Peaks.empty());
  EXPECT_NEAR(FromFile.Peaks[0].FrequencyHz, 61.2, 0.02);
  EXPECT_TRUE(Dialogs.Boxes.empty());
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
  EXPECT_TRUE(Window->Analysis().has_value());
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

  for (const bool Hidden : {true, false}) {
    SCOPED_TRACE(Hidden ? "Hide on" : "Hide off");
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
    std::vector<double> Labelled;
    Plot->setTickFormatter(TPlotWidget::Axis::X, [&Labelled](double Value, int) {
      Labelled.push_back(Value);
      return QString();
    });
    Plot->renderImage(Plot->size());
    EXPECT_EQ(Labelled.empty(), Hidden) << "frequency labels on the axis";
  }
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

}  // namespace
