// SPDX-License-Identifier: GPL-3.0-or-later
// The octave check on SDL's disk driver, which writes the exact output stream into a
// file: the three tones A, B and C (the main frequency, its octave below and above, in
// random order) are in the stream, 0.5 s apart, and the answer lands in the protocol as a
// "#" line.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>

#include "audio/Mixer.h"
#include "protocol/OctaveCheckLine.h"
#include "synth/Wave.h"
#include "support/Numbers.h"
#include "tests/gui/FeatureFixture.h"
#include "tests/testkit/DiskAudioStream.h"

namespace fs = std::filesystem;

namespace {

constexpr double Rate = 44100;

// Chosen before SDL's first start in this process; 1 ms per buffer runs the stream much
// faster than real time.
class DiskAudio final : public testing::Environment {
 public:
  void SetUp() override {
    std::string Pattern = (fs::temp_directory_path() / "veltrone-octave-XXXXXX").string();
    Folder = mkdtemp(Pattern.data());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", StreamFile().c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
  }
  void TearDown() override {
    std::error_code Ignored;
    fs::remove_all(Folder, Ignored);
  }
  static std::string StreamFile() { return Folder + "/stream.raw"; }

 private:
  static inline std::string Folder;
};

const auto* const Registered = testing::AddGlobalTestEnvironment(new DiskAudio);

std::vector<int16_t> StreamFrom(uint64_t ByteOffset) {
  std::ifstream File(DiskAudio::StreamFile(), std::ios::binary);
  File.seekg(static_cast<std::streamoff>(ByteOffset));
  std::vector<int16_t> Samples;
  int16_t Sample = 0;
  while (File.read(reinterpret_cast<char*>(&Sample), sizeof Sample)) Samples.push_back(Sample);
  return Samples;
}

uint64_t StreamBytes() {
  std::error_code Missing;
  const auto Size = fs::file_size(DiskAudio::StreamFile(), Missing);
  return Missing ? 0 : Size;
}

struct Sound {
  double Seconds;    // length of the sound
  double Frequency;  // from its zero crossings
  double SilenceBefore;
  size_t Start;  // its first sample that is not 0
};

// The sounds of Samples, split at silences of at least 0.2 s.
std::vector<Sound> SoundsIn(const std::vector<int16_t>& Samples) {
  std::vector<Sound> Sounds;
  size_t I = 0;
  size_t LastEnd = 0;
  while (I < Samples.size()) {
    while (I < Samples.size() && Samples[I] == 0) ++I;
    if (I == Samples.size()) break;
    const size_t Start = I;
    size_t Zeros = 0;
    int Crossings = 0;
    size_t End = I;
    for (; I < Samples.size() && Zeros < 0.2 * Rate; ++I) {
      if (Samples[I] == 0) {
        ++Zeros;
        continue;
      }
      Zeros = 0;
      if (I > End && (Samples[End] < 0) != (Samples[I] < 0)) ++Crossings;
      End = I;
    }
    const double Seconds = (End + 1 - Start) / Rate;
    Sounds.push_back({Seconds, Crossings / 2.0 / Seconds, (Start - LastEnd) / Rate, Start});
    LastEnd = End + 1;
  }
  return Sounds;
}

class OctaveCheckTest : public FeatureFixture {
 protected:
  void SetUp() override {
    FeatureFixture::SetUp();
    WriteSettings(std::string(KnownVersion) + "[Envelope]\nOn=0\n");
    Open();
    Field("EdFreq")->setText("100");
    Window->Session().EnterFrequency(Field("EdFreq")->text().toStdString());
    Dialogs.ChooseFileNext(InHome("HumProtocol_14.12.2024_1.txt"));
    Trigger("Start1");
    ASSERT_TRUE(Window->Session().Playing());
  }

  // Answers the check with the button Answer once the stream holds the tones, and notes
  // what the dialog showed.
  void AnswerWhenPlayed(const char* Answer) {
    auto* Poll = new QTimer(Window.get());
    QObject::connect(Poll, &QTimer::timeout, Poll, [this, Poll, Answer] {
      QWidget* Dialog = QApplication::activeModalWidget();
      if (!Dialog || Dialog->objectName() != "FrmOctaveCheck") return;
      if (!SequencePlayed()) return;
      const auto* Tones = Dialog->findChild<QLabel*>("LbTones");
      ShownTones = Tones->isVisible() ? Tones->text() : QString();
      Dialog->findChild<QPushButton*>(Answer)->click();
      Poll->deleteLater();
    });
    Poll->start(20);
  }

  // Whether the stream from StreamStart holds the three tones with their pauses (7 s) and a
  // little more, counted from the first sound: computing the tones may take a while.
  bool SequencePlayed() const {
    const std::vector<int16_t> Samples = StreamFrom(StreamStart);
    const auto First =
        std::find_if(Samples.begin(), Samples.end(), [](int16_t Sample) { return Sample != 0; });
    return Samples.end() - First >= static_cast<std::ptrdiff_t>(7.5 * Rate);
  }

  std::string LastProtocolLine() const {
    const std::string Text = ReadWholeFile(InHome("HumProtocol_14.12.2024_1.txt"));
    const size_t End = Text.rfind("\r\n");
    const size_t Start = Text.rfind("\r\n", End - 1) + 2;
    EXPECT_EQ(End, Text.size() - 2);
    return Text.substr(Start, End - Start);
  }

  uint64_t StreamStart = 0;
  QString ShownTones;
};

TEST_F(OctaveCheckTest, PlaysTheThreeTonesAndWritesTheAnswer) {
  Window->Session().StopPlaying();
  QTest::qWait(100);
  StreamStart = StreamBytes();
  AnswerWhenPlayed("BtToneB");
  Trigger("OctaveCheck1");

  const std::optional<OctaveCheck> Check = ParseOctaveCheckLine(LastProtocolLine());
  ASSERT_TRUE(Check) << LastProtocolLine();
  EXPECT_EQ(Check->Time, "14:03:27");
  EXPECT_EQ(Check->Answer, 1);
  std::array<double, 3> Sorted = Check->Tones;
  std::sort(Sorted.begin(), Sorted.end());
  EXPECT_EQ(Sorted, (std::array<double, 3>{50, 100, 200}));
  EXPECT_EQ(ShownTones, QString("A: %1 Hz    B: %2 Hz    C: %3 Hz")
                            .arg(QString::fromStdString(DisplayFixed(Check->Tones[0])),
                                 QString::fromStdString(DisplayFixed(Check->Tones[1])),
                                 QString::fromStdString(DisplayFixed(Check->Tones[2]))));

  // The stream from the check on: tones A, B, C of 2 s each, 0.5 s apart, as written.
  // Each rises from its silence over the player's ramp: no bend beyond twice the highest
  // tone's own, and no click above 500 Hz (a start at full slope reaches -47 to -53 dBFS
  // there, a start over the ramp stays below -70).
  const std::vector<int16_t> Stream = StreamFrom(StreamStart);
  const std::vector<Sound> Sounds = SoundsIn(Stream);
  ASSERT_GE(Sounds.size(), 3u);
  TWave Highest;
  ASSERT_FALSE(Highest.GenerateSinus(200, 1, 0.7 * 0.7, 0));
  const int OwnBend = LargestBend(Highest.Samples());
  for (int Tone = 0; Tone < 3; ++Tone) {
    SCOPED_TRACE(Tone);
    EXPECT_NEAR(Sounds[Tone].Frequency, Check->Tones[Tone], Check->Tones[Tone] * 0.01);
    EXPECT_NEAR(Sounds[Tone].Seconds, 2.0, 0.05);
    if (Tone > 0) {
      EXPECT_NEAR(Sounds[Tone].SilenceBefore, 0.5, 0.05);
    }
    const size_t Start = Sounds[Tone].Start;
    const std::vector<int16_t> Onset(Stream.begin() + Start - 2,
                                     Stream.begin() + Start + 2 * Mixer::FadeFrames);
    const int Bend = LargestBend(Onset);
    const double Above500 = DbfsAbove500Hz(Stream, Start);
    RecordProperty("Tone" + std::to_string(Tone) + "Bend", Bend);
    RecordProperty("Tone" + std::to_string(Tone) + "Above500HzCentiDbfs",
                   int(std::lround(Above500 * 100)));
    EXPECT_LE(Bend, 2 * OwnBend) << "the 200 Hz sine's own largest bend is " << OwnBend;
    EXPECT_LT(Above500, -65) << "dBFS above 500 Hz at the start";
  }
  EXPECT_FALSE(Window->Session().Playing());  // the hum was stopped before and stays so
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(OctaveCheckTest, HiddenFrequenciesAndNoneAnswerAndTheHumComesBack) {
  Window->Settings().HideFrequency = true;
  StreamStart = StreamBytes();
  AnswerWhenPlayed("BtNone");
  Trigger("OctaveCheck1");
  EXPECT_EQ(ShownTones, "");
  const std::string Line = LastProtocolLine();
  EXPECT_TRUE(Line.starts_with("# Octave check\t14:03:27\tA ")) << Line;
  EXPECT_TRUE(Line.ends_with("\tanswer none\tof frequency set 100.00 Hz")) << Line;
  EXPECT_TRUE(Window->Session().Playing());
}

TEST_F(OctaveCheckTest, CancelWritesNothingAndF11StartsIt) {
  const std::string Before = ReadWholeFile(InHome("HumProtocol_14.12.2024_1.txt"));
  StreamStart = StreamBytes();
  AnswerWhenPlayed("BtCancel");
  // F11 is the key of the check, also while the frequency field has the focus.
  Window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  Field("EdFreq")->setFocus();
  QTest::keyClick(Field("EdFreq"), Qt::Key_F11);
  EXPECT_FALSE(ShownTones.isNull()) << "the check did not run";
  EXPECT_EQ(ReadWholeFile(InHome("HumProtocol_14.12.2024_1.txt")), Before);
}

}  // namespace
