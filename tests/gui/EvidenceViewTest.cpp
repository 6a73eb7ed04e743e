// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum window's second view offscreen: band levels with and without calibration,
// the calibrator, the remembered calibration, the start time, and a night's recording on
// SDL's disk driver.

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis/SoundFile.h"
#include "analysis/ThirdOctaveBands.h"
#include "diary/DiaryEntry.h"
#include "report/EvidenceFigures.h"
#include "app/EvidenceView.h"
#include "app/FrmSpectrum.h"
#include "support/AppPaths.h"
#include "support/Paths.h"
#include "tests/analysis/PhoneSignals.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/FindControl.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/TestHome.h"
#include "widgets/PlotWidget.h"
#include "widgets/SpectrogramWidget.h"

using testing::HasSubstr;

namespace {

constexpr int Patience = 60000;  // ms; the sanitized build is slow

class EvidenceView : public testing::Test {
 protected:
  void SetUp() override {
    // Named as Veltrone names its recordings: the start time comes from the name.
    Hum = TestHomeFolder() + "/Recording_2026-12-16_23-00-00.wav";
    ASSERT_TRUE(WriteRecording(Hum, {20, 8000, {{{HumBands()[5].MidHz, 0.1}}}}, Wav16()));
    Window = std::make_unique<TFrmSpectrum>(SpectrumLinks{});
    Window->show();
  }
  template <class T = QWidget>
  T* Control(const char* Name) const {
    return FindControl<T>(*Window, Name);
  }
  QString Cell(int Row, int Column) const {
    const QTableWidgetItem* Item = Control<QTableWidget>("TwBands")->item(Row, Column);
    return Item ? Item->text() : QString();
  }
  void Analyse(const std::string& Path) {
    Dialogs.ChooseFileNext(Path);
    QTest::mouseClick(Control<QPushButton>("BtOpen"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!Window->Busy(), Patience);
  }
  // From here on SDL's disk driver "captures" a raw stream of mono floats at 48 kHz: 4 s
  // of a 100 Hz band sine at -20 dBFS.
  static void CaptureFromDisk() {
    const std::string Stream = TestHomeFolder() + "/microphone.raw";
    const std::vector<float> Samples = SyntheticRecording{4, 48000, {{{HumBands()[10].MidHz, 0.1}}}}.Samples();
    WriteWholeFile(Stream, std::string(reinterpret_cast<const char*>(Samples.data()), Samples.size() * sizeof(float)));
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", Stream.c_str(), 1);
  }
  void Type(const char* Field, const QString& Text) {
    auto* Edit = Control<QLineEdit>(Field);
    Edit->setText(Text);
    emit Edit->editingFinished();
  }

  ScriptedUserDialogs Dialogs;
  std::string Hum;
  std::unique_ptr<TFrmSpectrum> Window;
};

TEST_F(EvidenceView, ShowsTheBandsInDbfsThenInDbSplWithTheCriteriaOnceCalibrated) {
  Analyse(Hum);
  ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  auto* Tabs = Control<QTabWidget>("TabViews");
  Tabs->setCurrentWidget(Control<TEvidenceView>("EvidenceView"));
  EXPECT_EQ(Cell(5, 0), "31.5");
  EXPECT_EQ(Cell(5, 1), "-20.0");
  EXPECT_NEAR(Cell(5, EvidenceFigures::L90).toDouble(), -20, 0.2);
  EXPECT_NEAR(Cell(5, EvidenceFigures::Lsmax).toDouble(), -20, 0.1);
  EXPECT_EQ(Cell(5, EvidenceFigures::Reference), "");  // nothing is compared without a calibration
  EXPECT_EQ(Control<QLineEdit>("EdStart")->text(), "2026-12-16 23:00:00");
  EXPECT_FALSE(Control<TSpectrogramWidget>("SgSpectrogram")->empty());
  EXPECT_TRUE(Control<TPlotWidget>("PlLevels")->seriesColor(0).isValid());

  Type("EdCalibration", "100");
  EXPECT_EQ(Cell(5, 1), "80.0");
  EXPECT_EQ(Cell(5, EvidenceFigures::Reference), "56.0");
  EXPECT_EQ(Cell(5, EvidenceFigures::AboveReference), "+24.0");
  EXPECT_EQ(Cell(5, EvidenceFigures::Threshold), "59.5");
  EXPECT_EQ(Cell(5, EvidenceFigures::AboveThreshold), "+20.5");
  EXPECT_EQ(Cell(0, EvidenceFigures::AboveReference), "");  // the 10 Hz band lies below the curve
  EXPECT_NEAR(Control<TSpectrogramWidget>("SgSpectrogram")->topLevel(), 80, 5);
}

TEST_F(EvidenceView, TheSpectrogramTellsAScreenReaderWhatItShowsAndShowsTheKeyboardFocus) {
  Analyse(Hum);
  Control<QTabWidget>("TabViews")->setCurrentWidget(Control<TEvidenceView>("EvidenceView"));
  auto* Picture = Control<TSpectrogramWidget>("SgSpectrogram");
  const QAccessibleInterface* Reader = QAccessible::queryAccessibleInterface(Picture);
  ASSERT_NE(Reader, nullptr);
  EXPECT_EQ(Reader->text(QAccessible::Name), "Spectrogram");
  const std::string Description = Reader->text(QAccessible::Description).toStdString();
  EXPECT_THAT(Description, testing::StartsWith("Time from 23:00 to 23:00:"));
  EXPECT_THAT(Description, testing::HasSubstr("frequency from 10.7 to 500 Hz"));
  EXPECT_THAT(Description, testing::EndsWith(" dBFS."));
  Type("EdCalibration", "100");
  EXPECT_THAT(Reader->text(QAccessible::Description).toStdString(), testing::EndsWith(" dB SPL."));

  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  const QImage Unfocused = Picture->grab().toImage();
  Picture->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(Picture->hasFocus());
  EXPECT_NE(Picture->grab().toImage(), Unfocused);
}

// A phone's recording: noise and a hum high-passed at 100 Hz. The bands below read as not
// measured, and stay so once calibrated.
TEST_F(EvidenceView, TellsAPhonesRollOffAndLeavesTheBandsBelowItOut) {
  std::vector<float> Phone = WhiteNoise(30, 0.05, 7);
  AddSine(Phone, 38.5, 0.05);
  HighPass(Phone, 100);
  const std::string Path = TestHomeFolder() + "/phone.wav";
  WriteFloatWav(Path, Phone, static_cast<int>(PhoneSignalRate));
  Analyse(Path);
  ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  for (const char* Calibration : {"", "100"}) {
    SCOPED_TRACE(Calibration);
    Type("EdCalibration", Calibration);
    EXPECT_EQ(Cell(6, 1), "below the recording's roll-off");  // 40 Hz
    EXPECT_EQ(Cell(9, 1), "below the recording's roll-off");  // 80 Hz
    EXPECT_NE(Cell(10, 1), "below the recording's roll-off");
    EXPECT_FALSE(Cell(10, 1).isEmpty());
    EXPECT_THAT(Control<QTableWidget>("TwBands")->toolTip().toStdString(),
                HasSubstr("The recording falls off below 100 Hz: bands below it are not measured."));
  }
}

// At 800 Hz there is no spectrogram up to 500 Hz, and no 200 Hz band; the rest is there.
TEST_F(EvidenceView, ARecordingTooSlowForTheSpectrogramStillGivesItsBands) {
  const std::string Slow = TestHomeFolder() + "/slow.wav";
  ASSERT_TRUE(WriteRecording(Slow, {20, 800, {{{HumBands()[5].MidHz, 0.1}}}}, Wav16()));
  Analyse(Slow);
  ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  EXPECT_EQ(Cell(5, 1), "-20.0");
  EXPECT_EQ(Cell(13, 1), "");
  EXPECT_TRUE(Control<TSpectrogramWidget>("SgSpectrogram")->empty());
  EXPECT_NEAR(Control<TPlotWidget>("PlLevels")->axis(TPlotWidget::Axis::X).viewMax(), 20, 0.01);
}

TEST_F(EvidenceView, TimeAxesReadTheTimeOfDayOnceTheStartIsKnown) {
  const ClockTime Start{2026, 12, 16, 23, 30, 0};
  EXPECT_EQ(TSpectrogramWidget::timeLabel(1800, Start), "00:00");
  EXPECT_EQ(TSpectrogramWidget::timeLabel(95, Start), "23:31:35");
  EXPECT_EQ(TSpectrogramWidget::timeLabel(95, std::nullopt), "95 s");
  EXPECT_EQ(TSpectrogramWidget::timeLabel(2.5, std::nullopt), "2.5 s");
}

TEST_F(EvidenceView, TakesTheCalibrationFromACalibratorOrSaysWhyNot) {
  const std::string Calibrator = TestHomeFolder() + "/calibrator.wav";
  ASSERT_TRUE(WriteRecording(Calibrator, {5, 48000, {{{1000, 0.5}}}}, Wav16()));
  Dialogs.ChooseFileNext(Calibrator);
  QTest::mouseClick(Control<QPushButton>("BtCalibrate"), Qt::LeftButton);
  EXPECT_EQ(Control<QLineEdit>("EdCalibration")->text(), "100.02");
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, HasSubstr("a 0 dBFS sine is 100.02 dB SPL"));

  const std::string Noise = TestHomeFolder() + "/noise.wav";
  ASSERT_TRUE(WriteRecording(Noise, {5, 48000, {{}}, 0.1}, Wav16()));
  Dialogs.ChooseFileNext(Noise);
  QTest::mouseClick(Control<QPushButton>("BtCalibrate"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 2u);
  EXPECT_EQ(Dialogs.Boxes[1].Request.Icon, BoxIcon::Error);
  EXPECT_THAT(Dialogs.Boxes[1].Request.Text, HasSubstr("no clear calibrator tone"));
  EXPECT_EQ(Control<QLineEdit>("EdCalibration")->text(), "100.02");  // kept
}

TEST_F(EvidenceView, RemembersTheCalibrationInTheSettings) {
  Type("EdCalibration", "101.5");
  QTest::mouseClick(Control<QPushButton>("BtRememberCalibration"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_THAT(Dialogs.Boxes[0].Request.Text, HasSubstr("101.50 dB is remembered"));
  EXPECT_THAT(ReadWholeFile(SettingsFilePath()), HasSubstr("[Calibration]\ndefault=101.5\n"));
  EXPECT_THAT(ReadWholeFile(SettingsFilePath()), HasSubstr("[Channel]\ndefault=1\n"));
}

// A stereo recording is measured on its first channel, with a note on the second, which
// differs; choosing the second measures its levels instead.
TEST_F(EvidenceView, MeasuresTheChannelChosen) {
  const std::string Stereo = TestHomeFolder() + "/stereo.wav";
  ASSERT_TRUE(WriteRecording(Stereo, {20, 8000, {{{HumBands()[5].MidHz, 0.1}}, {{HumBands()[5].MidHz, 0.05}}}}, Wav16()));
  Analyse(Stereo);
  ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  auto* Channel = Control<QSpinBox>("SbChannel");
  EXPECT_EQ(Channel->maximum(), 2);
  EXPECT_EQ(Channel->value(), 1);
  EXPECT_EQ(Cell(5, 1), "-20.0");
  EXPECT_THAT(Control<QLabel>("LbEvidenceOf")->text().toStdString(),
              HasSubstr("channel 1 of 2 — Channel 2 differs from channel 1 by "));
  Channel->setValue(2);
  QTRY_VERIFY_WITH_TIMEOUT(!Window->Busy() && Cell(5, 1) == "-26.0", Patience);
  EXPECT_THAT(Control<QLabel>("LbEvidenceOf")->text().toStdString(), HasSubstr("channel 2 of 2"));
}

// Six minutes of a 40 Hz hum that rises and falls with the diary noted 5 s into minutes 1
// to 5 (local time, as the file's name tells the start): the 40 Hz band follows it, r = 1.
TEST_F(EvidenceView, ADiaryGivesTheAgreementOfEachBandAndNamesTheBest) {
  constexpr int Rate = 2000;
  std::vector<float> Samples;
  for (const double Level : {-30.0, -30.0, -26.0, -22.0, -30.0, -26.0})
    for (int I = 0; I < 60 * Rate; ++I)
      Samples.push_back(static_cast<float>(std::pow(10.0, Level / 20) *
                                           std::sin(2 * M_PI * 40 * static_cast<double>(Samples.size()) / Rate)));
  const std::string Night = TestHomeFolder() + "/Recording_2026-12-16_22-00-00.wav";
  WriteFloatWav(Night, Samples, Rate);
  std::string Diary = "time\theard\tplace\tnote\n";
  const int Loudness[] = {0, 2, 4, 0, 2};
  for (int Minute = 1; Minute <= 5; ++Minute) {
    const DiaryTime At = LocalTimeToUtc(2026, 12, 16, 22, Minute, 5);
    Diary += FormatDiaryTime(At.UtcSeconds, At.UtcOffsetMinutes) + "\t" + std::to_string(Loudness[Minute - 1]) +
             "\tbedroom\t\n";
  }
  const std::string DiaryPath = TestHomeFolder() + "/HumDiary.tsv";
  WriteWholeFile(DiaryPath, Diary);

  Analyse(Night);
  ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  EXPECT_TRUE(Control<QTableWidget>("TwAgreement")->isHidden());
  Dialogs.ChooseFileNext(DiaryPath);
  QTest::mouseClick(Control<QPushButton>("BtDiary"), Qt::LeftButton);
  ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  auto* Agreement = Control<QTableWidget>("TwAgreement");
  EXPECT_FALSE(Agreement->isHidden());
  EXPECT_EQ(Agreement->item(6, 0)->text(), "40");
  EXPECT_EQ(Agreement->item(6, 1)->text(), "1.00");
  EXPECT_EQ(Agreement->item(6, 4)->text(), "-30.0");
  EXPECT_THAT(Control<QLabel>("LbAgreement")->text().toStdString(),
              HasSubstr("Follows the diary best: the 40 Hz band, r = 1.00 (5 diary entries inside the recording)"));
  EXPECT_EQ(Control<QComboBox>("CbBand")->currentIndex(), 6);

  // Without a start the diary cannot be placed: the figures go, and the label says why.
  Type("EdStart", "");
  EXPECT_EQ(Agreement->item(6, 1)->text(), "");
  EXPECT_THAT(Control<QLabel>("LbAgreement")->text().toStdString(), HasSubstr("start is needed"));

  // A file that is no diary is refused with its reason; the diary shown stays.
  Dialogs.ChooseFileNext(Night);
  QTest::mouseClick(Control<QPushButton>("BtDiary"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "Could not read the diary\r\r" + Night + "\r\rNot a Veltrone diary.");
  EXPECT_EQ(Control<QLineEdit>("EdDiary")->text().toStdString(), DiaryPath);
}

// The level plot's axis title lies whole beside the plot; the legend names the band.
TEST_F(EvidenceView, TheLevelPlotsTitleFitsAndTheLegendNamesTheBand) {
  Analyse(Hum);
  Control<QTabWidget>("TabViews")->setCurrentWidget(Control("EvidenceView"));
  QApplication::processEvents();
  auto* Levels = Control<TPlotWidget>("PlLevels");
  const QString Title = Levels->axisTitle(TPlotWidget::Axis::Y);
  EXPECT_EQ(Title, "Level (dBFS)");
  EXPECT_LE(QFontMetrics(Levels->font()).horizontalAdvance(Title), Levels->plotArea().height());
  EXPECT_EQ(Levels->seriesName(0), QString::fromStdString(HumBands()[Control<QComboBox>("CbBand")->currentIndex()].Label()) +
                                       " Hz band, 1 s Leq");
}

// A recording of zeros is said to be digital silence, with no levels in the table.
TEST_F(EvidenceView, DigitalSilenceIsSaidAndHasNoLevels) {
  const std::string Silence = TestHomeFolder() + "/silence.wav";
  ASSERT_TRUE(WriteRecording(Silence, {5, 8000, {{}}, 0}, Wav16()));
  Analyse(Silence);
  EXPECT_THAT(Control<QLabel>("LbEvidenceOf")->text().toStdString(), HasSubstr("digital silence"));
  for (const int Column : {1, 2, 3}) EXPECT_EQ(Cell(6, Column), "silent") << Column;
  Type("EdCalibration", "90");
  EXPECT_EQ(Cell(6, 1), "silent") << "calibrated too";
  EXPECT_EQ(Cell(6, 10), "") << "nothing above the curve";
  Analyse(Hum);
  EXPECT_EQ(Control<QLabel>("LbEvidenceOf")->text(), "Levels of Recording_2026-12-16_23-00-00.wav.");
}

// A night on SDL's disk driver, which "captures" a raw stream of mono floats at 48 kHz.
TEST_F(EvidenceView, RecordsANightToFlacAndAnalysesItWhenStopped) {
  CaptureFromDisk();
  const std::string Folder = TestHomeFolder();
  Dialogs.ChooseFileNext(Folder + "/anything.flac");  // the folder counts; the name is the start
  QTest::mouseClick(Control<QPushButton>("BtRecordNight"), Qt::LeftButton);
  ASSERT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Texts()[0];
  auto* View = Control<TEvidenceView>("EvidenceView");
  ASSERT_TRUE(View->RecordingNight());
  EXPECT_FALSE(Control<QPushButton>("BtRecordNight")->isEnabled());
  // The latest second of the 100 Hz band shows while recording.
  QTRY_COMPARE_WITH_TIMEOUT(Cell(10, 1), QString("-20.0"), 10000);
  EXPECT_THAT(Control<QLabel>("LbNight")->text().toStdString(), HasSubstr("Recording Recording_"));
  QTest::mouseClick(Control<QPushButton>("BtStopNight"), Qt::LeftButton);
  unsetenv("SDL_DISKAUDIOFILEIN");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(View->RecordingNight());
  std::string Written;
  for (const std::string& Name : NamesInFolder(Folder))
    if (Name.starts_with("Recording_") && Name.ends_with(".flac")) Written = Folder + "/" + Name;
  ASSERT_NE(Written, "");
  EXPECT_GT(SoundFileReader(Written).Frames(), 48000);
  // The recording is analysed at once; a night of a few seconds is too short for band
  // figures, and the page says so.
  QTRY_VERIFY_WITH_TIMEOUT((Window->Analysis() != nullptr) && !Window->Busy(), Patience);
  EXPECT_EQ(Cell(10, EvidenceFigures::Leq), "");
  EXPECT_THAT(Control<QLabel>("LbEvidenceOf")->text().toStdString(),
              HasSubstr("No band figures: the recording is shorter than 4 s"));
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

// A night from a chosen input: its name shows while recording, and the calibration is
// remembered for it, and set again when it records the next time.
TEST_F(EvidenceView, RecordsANightFromTheChosenInputAndKeepsItsCalibration) {
  CaptureFromDisk();
  Window = std::make_unique<TFrmSpectrum>(SpectrumLinks{});  // offering the disk driver's input
  Window->show();
  auto* Input = Control<QComboBox>("CbNightInput");
  ASSERT_GE(Input->count(), 2);
  Input->setCurrentIndex(1);
  const std::string Device = Input->currentText().toStdString();
  for (const char* Typed : {"101.5", ""}) {
    SCOPED_TRACE(Typed);
    Type("EdCalibration", Typed);
    // Each night into a folder of its own: two nights in one second share a name.
    const std::string Folder = TestHomeFolder() + (*Typed != 0 ? "/first" : "/second");
    CreateFolderPath(Folder);
    Dialogs.ChooseFileNext(Folder + "/anything.flac");
    QTest::mouseClick(Control<QPushButton>("BtRecordNight"), Qt::LeftButton);
    ASSERT_TRUE(Control<TEvidenceView>("EvidenceView")->RecordingNight()) << testing::PrintToString(Dialogs.Texts());
    EXPECT_FALSE(Input->isEnabled());
    EXPECT_THAT(Control<QLabel>("LbNight")->text().toStdString(), HasSubstr(" from " + Device + " since "));
    if (*Typed != 0) {
      QTest::mouseClick(Control<QPushButton>("BtRememberCalibration"), Qt::LeftButton);
      EXPECT_THAT(ReadWholeFile(SettingsFilePath()), HasSubstr("[Calibration]\n" + Device + "=101.5\n"));
    } else {
      EXPECT_EQ(Control<QLineEdit>("EdCalibration")->text(), "101.50");  // remembered for this input
    }
    QTest::mouseClick(Control<QPushButton>("BtStopNight"), Qt::LeftButton);
    EXPECT_FALSE(Control<TEvidenceView>("EvidenceView")->RecordingNight());
    EXPECT_TRUE(Input->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!Window->Busy(), Patience);
    ASSERT_FALSE(Window->Busy());
    Dialogs.Boxes.clear();  // a night this short may be too short to analyse
  }
  unsetenv("SDL_DISKAUDIOFILEIN");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
