// SPDX-License-Identifier: GPL-3.0-or-later
// The beat finder on SDL's disk driver, which writes the exact output stream into a file:
// the tone, stepped by buttons and keys, and the demonstration's two tones are measured
// from the stream's samples; the result lands in the protocol as a "#" line.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/FrmSpectrum.h"
#include "protocol/ProtocolReader.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/gui/FeatureFixture.h"
#include "tests/testkit/DiskAudioStream.h"
#include "tests/testkit/FindControl.h"
#include "tests/testkit/ToneFrequencies.h"

namespace {

const auto* const Registered =
    testing::AddGlobalTestEnvironment(new DiskAudioStream(DiskAudioStream::Speed::Fast));

// Seconds of stream measured for a tone and for the demonstration's two (long enough that
// the two lie far apart in the measurement's resolution), and how long a new sound is left
// to settle (the buffer under way and the output's crossfade) before it is measured.
constexpr double ToneSeconds = 10;
constexpr double DemonstrationSeconds = 30;
constexpr double SettleSeconds = 0.25;

class BeatFinderStream : public FeatureFixture {
 protected:
  void SetUp() override {
    FeatureFixture::SetUp();
    WriteSettings(std::string(KnownVersion) + "[Envelope]\nOn=0\n");
    Open();
    Window->Session().EnterFrequency("38.6");
    ASSERT_TRUE(Window->Session().Playing());
  }

  // The frequencies of the Count strongest tones from FromHz to ToHz in Seconds of the
  // stream of the sound handed over at HandedOver.
  // The largest bend of that stretch is kept in Bend: a loop seam that broke the sine
  // would show there (a steady 39 Hz sine at this level bends by less than 1).
  std::vector<double> MeasureFrom(uint64_t HandedOver, double FromHz, double ToHz, size_t Count,
                                  double Seconds = ToneSeconds) {
    const auto From = HandedOver + static_cast<uint64_t>(SettleSeconds * AudioOutputRate);
    const std::vector<int16_t> Part =
        DiskAudioStream::Frames(From, From + static_cast<uint64_t>(Seconds * AudioOutputRate));
    Bend = std::max(Bend, LargestBend(Part));
    return ToneFrequencyMeter(Part, AudioOutputRate).Tones(FromHz, ToHz, Count);
  }
  int Bend = 0;

  // Runs Script once the beat finder's dialog is open.
  void WhenOpen(std::function<void(QDialog&)> Script) {
    QTimer::singleShot(0, Window.get(), [Script = std::move(Script)] {
      auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(Dialog, nullptr);
      ASSERT_EQ(Dialog->objectName(), "FrmBeatFinder");
      Script(*Dialog);
      if (Dialog->isVisible()) Dialog->reject();
    });
  }

  static void Click(QDialog& Dialog, const char* Name) { FindControl<QPushButton>(Dialog, Name)->click(); }

  std::string LastProtocolLine() const {
    const std::string Text = ReadWholeFile(InHome("HumProtocol_14.12.2024_1.txt"));
    const size_t End = Text.rfind("\r\n");
    const size_t Start = Text.rfind("\r\n", End - 1) + 2;
    return Text.substr(Start, End - Start);
  }
};

TEST_F(BeatFinderStream, PlaysTheSteppedToneAndTheDemonstrationAndRecordsWhereTheBeatsStopped) {
  Dialogs.ChooseFileNext(InHome("HumProtocol_14.12.2024_1.txt"));
  Trigger("Start1");
  std::vector<double> Tone, Stepped, Demonstration;
  QString Centre;
  WhenOpen([&](QDialog& Dialog) {
    Centre = FindControl<QLabel>(Dialog, "LbCentre")->text();
    EXPECT_FALSE(FindControl<QPushButton>(Dialog, "BtBeatsStopped")->isEnabled()) << "before the tone played";
    FindControl<QDoubleSpinBox>(Dialog, "SpStartOffset")->setValue(0.5);
    uint64_t HandedOver = DiskAudioStream::Written();
    Click(Dialog, "BtPlayTone");
    Tone = MeasureFrom(HandedOver, 38.7, 39.5, 1);

    // Two steps of 0.05 Hz down by the button, one of 0.01 Hz by Shift and the left arrow,
    // also with the focus in the field of the start offset; Up and Down stay the field's.
    Click(Dialog, "BtLower");
    Click(Dialog, "BtLower");
    auto* Field = FindControl<QDoubleSpinBox>(Dialog, "SpStartOffset")->findChild<QLineEdit*>();
    ASSERT_NE(Field, nullptr);
    QTest::keyClick(Field, Qt::Key_Up);
    EXPECT_EQ(FindControl<QDoubleSpinBox>(Dialog, "SpStartOffset")->value(), 0.55);
    QTest::keyClick(Field, Qt::Key_Down);
    EXPECT_EQ(FindControl<QDoubleSpinBox>(Dialog, "SpStartOffset")->value(), 0.5);
    EXPECT_EQ(FindControl<QLabel>(Dialog, "LbTone")->text().section('\n', 0, 0),
              "Tone 0.50 Hz above the centre: 39.10 Hz") << "a new start offset moves the tone there";
    Click(Dialog, "BtLower");
    Click(Dialog, "BtLower");
    HandedOver = DiskAudioStream::Written();
    QTest::keyClick(Field, Qt::Key_Left, Qt::ShiftModifier);
    Stepped = MeasureFrom(HandedOver, 38.6, 39.4, 1);
    EXPECT_EQ(FindControl<QLabel>(Dialog, "LbTone")->text().section('\n', 0, 0),
              "Tone 0.39 Hz above the centre: 38.99 Hz");

    HandedOver = DiskAudioStream::Written();
    Click(Dialog, "BtDemonstration");
    Demonstration = MeasureFrom(HandedOver, 38.4, 39.2, 2, DemonstrationSeconds);

    Click(Dialog, "BtPlayTone");
    Click(Dialog, "BtBeatsStopped");
  });
  Trigger("BeatFinder1");

  EXPECT_EQ(Centre, "Centre: 38.60 Hz, the frequency set");
  ASSERT_EQ(Tone.size(), 1u);
  ASSERT_EQ(Stepped.size(), 1u);
  ASSERT_EQ(Demonstration.size(), 2u);
  RecordProperty("ToneHz", std::to_string(Tone[0]));
  RecordProperty("SteppedHz", std::to_string(Stepped[0]));
  RecordProperty("DemonstrationCentreHz", std::to_string(Demonstration[0]));
  RecordProperty("DemonstrationToneHz", std::to_string(Demonstration[1]));
  RecordProperty("DemonstrationDifferenceHz", std::to_string(Demonstration[1] - Demonstration[0]));
  EXPECT_NEAR(Tone[0], 39.10, 0.002);
  EXPECT_NEAR(Stepped[0], 38.99, 0.002);
  EXPECT_NEAR(Demonstration[0], 38.60, 0.002);
  EXPECT_NEAR(Demonstration[1], 38.99, 0.002);
  EXPECT_NEAR(Demonstration[1] - Demonstration[0], 0.39, 0.002);
  RecordProperty("LargestBend", Bend);
  EXPECT_LE(Bend, 2) << "the loops' seams are in the stretches measured";

  EXPECT_EQ(LastProtocolLine(),
            "# Beat finder\t14:03:27\tcentre 38.60 Hz (frequency set)\tbeats stopped at 38.99 Hz\toffset +0.39 Hz");
  std::string Error;
  const std::optional<ProtocolContent> Content = ReadProtocolFile(InHome("HumProtocol_14.12.2024_1.txt"), Error);
  ASSERT_TRUE(Content) << Error;
  EXPECT_TRUE(Content->Matches.empty());
  EXPECT_EQ(Content->SkippedCount, 0);
  // The hum, stopped while the tones played, plays again.
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Boxes.front().Request.Text;
}

// From the spectrum window with a saved match: the chosen peak is the centre; "No beats at
// any offset" asks for no protocol when one is open and names the offsets tried.
TEST_F(BeatFinderStream, APeakOfTheSpectrumIsTheCentreAndNoBeatsNamesTheOffsetsTried) {
  const std::string Hum = TestHomeFolder() + "/hum.wav";
  ASSERT_TRUE(WriteRecording(Hum, {10, 8000, {{{43.7, 0.3}}}}, Wav16()));
  Dialogs.ChooseFileNext(Hum);
  Trigger("AnalyseRecording1");
  auto* Spectrum = Window->findChild<TFrmSpectrum*>();
  ASSERT_NE(Spectrum, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([Spectrum] { return !Spectrum->Busy(); }, 60000));
  auto* Finder = FindControl<QPushButton>(*Spectrum, "BtBeatFinder");
  auto* Peaks = FindControl<QTableWidget>(*Spectrum, "TwPeaks");
  Peaks->setCurrentCell(-1, -1);
  EXPECT_FALSE(Finder->isEnabled()) << "no peak chosen";
  Peaks->selectRow(0);
  ASSERT_TRUE(Finder->isEnabled());
  const double Peak = Spectrum->Analysis()->Peaks.at(0).FrequencyHz;
  ASSERT_NEAR(Peak, 43.7, 0.01);

  // With "Hide" on, the dialog shows the offset alone.
  QTest::mouseClick(Control<QCheckBox>("ChBHideFreq"), Qt::LeftButton);
  ASSERT_TRUE(Window->Settings().HideFrequency);
  Dialogs.AnswerNext(BoxAnswer::Yes);  // "Start a new protocol?"
  Dialogs.ChooseFileNext(InHome("HumProtocol_14.12.2024_1.txt"));
  std::vector<double> Tone;
  WhenOpen([&](QDialog& Dialog) {
    EXPECT_EQ(FindControl<QLabel>(Dialog, "LbCentre")->text(), "Centre: the chosen peak (hidden)");
    EXPECT_EQ(FindControl<QLabel>(Dialog, "LbTone")->text().section('\n', 0, 0), "Tone 0.50 Hz above the centre");
    FindControl<QComboBox>(Dialog, "CbDirection")->setCurrentIndex(1);  // below
    FindControl<QDoubleSpinBox>(Dialog, "SpStartOffset")->setValue(0.3);
    const uint64_t HandedOver = DiskAudioStream::Written();
    Click(Dialog, "BtPlayTone");
    Tone = MeasureFrom(HandedOver, 43.0, 43.8, 1);
    for (int I = 0; I < 10; ++I) QTest::keyClick(&Dialog, Qt::Key_Right);  // 10 steps of 0.05 Hz
    Click(Dialog, "BtNoBeats");
  });
  Finder->click();

  ASSERT_EQ(Tone.size(), 1u);
  RecordProperty("ToneHz", std::to_string(Tone[0]));
  EXPECT_NEAR(Tone[0], Peak - 0.3, 0.002);
  EXPECT_EQ(LastProtocolLine(), "# Beat finder\t14:03:27\tcentre 43.70 Hz (spectrum peak)\tno beats at any "
                                "offset\toffsets tried -0.30 to +0.20 Hz");
  EXPECT_TRUE(Window->Session().Playing());
}

}  // namespace
