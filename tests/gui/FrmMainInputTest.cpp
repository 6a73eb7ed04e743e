// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls that move the frequency and the volume without typing.

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "support/Numbers.h"
#include "tests/gui/MainWindowFixture.h"

namespace {

using FrmMainInputTest = MainWindowFixture;

// Records the keys that reach a widget.
class KeyProbe final : public QObject {
 public:
  explicit KeyProbe(QWidget* Widget) { Widget->installEventFilter(this); }
  bool Saw(int Key) const { return std::find(Keys.begin(), Keys.end(), Key) != Keys.end(); }

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress) Keys.push_back(static_cast<QKeyEvent*>(Event)->key());
    return false;
  }

 private:
  std::vector<int> Keys;
};

// --- keys ---

struct KeyCase {
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
  bool PlayingBefore;
  double Frequency;  // expected afterwards, from 60 Hz
  double Volume;     // expected afterwards, from 0.7
  bool Playing;
};
void PrintTo(const KeyCase& Case, std::ostream* Out) {
  *Out << QKeySequence(Case.Key | Case.Modifiers).toString().toStdString()
       << (Case.PlayingBefore ? " while playing" : "");
}

class KeyTableTest : public MainWindowFixture, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, ActsAndConsumesTheKey) {
  const KeyCase& Case = GetParam();
  Open();
  QLineEdit* EdFreq = Field("EdFreq");
  if (Case.PlayingBefore) QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  const KeyProbe Probe(EdFreq);
  QTest::keyClick(EdFreq, Case.Key, Case.Modifiers);
  EXPECT_NEAR(Window->Session().Frequency(), Case.Frequency, 1e-9);
  EXPECT_NEAR(Window->Session().Volume(), Case.Volume, 1e-9);
  EXPECT_EQ(Window->Session().Playing(), Case.Playing);
  EXPECT_FALSE(Probe.Saw(Case.Key)) << "the field saw the key";
  EXPECT_TRUE(Window->isVisible());
  EXPECT_EQ(EdFreq->text(), QString::fromStdString(DisplayFixed(Window->Session().Frequency())));
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

constexpr auto None = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    testing::Values(
        KeyCase{Qt::Key_F5, None, false, 61, 0.7, true},
        KeyCase{Qt::Key_F5, Shift, false, 60.1, 0.7, true},
        KeyCase{Qt::Key_F5, Ctrl, false, 70, 0.7, true},
        KeyCase{Qt::Key_F5, Ctrl | Shift, false, 70, 0.7, true},  // Ctrl wins
        KeyCase{Qt::Key_F5, Alt, false, 61, 0.7, true},
        KeyCase{Qt::Key_F6, None, false, 59, 0.7, true},
        KeyCase{Qt::Key_F6, Shift, false, 59.9, 0.7, true},
        KeyCase{Qt::Key_F6, Ctrl, false, 50, 0.7, true},
        KeyCase{Qt::Key_F7, None, false, 120, 0.7, true},
        KeyCase{Qt::Key_F8, Shift, false, 30, 0.7, true},
        KeyCase{Qt::Key_F3, None, false, 60, 0.8, true},
        KeyCase{Qt::Key_F3, Shift, false, 60, 0.71, true},
        KeyCase{Qt::Key_F3, Ctrl, false, 60, 1, true},
        KeyCase{Qt::Key_F4, None, false, 60, 0.6, true},
        KeyCase{Qt::Key_F4, Alt, true, 60, 0.6, true},  // does not close the window
        KeyCase{Qt::Key_F4, Ctrl, false, 60, 0, true},
        KeyCase{Qt::Key_F9, None, false, 60, 0.7, true},
        KeyCase{Qt::Key_F9, None, true, 60, 0.7, false},
        KeyCase{Qt::Key_Escape, None, true, 60, 0.7, false},
        KeyCase{Qt::Key_F2, None, true, 60, 0.7, true}));

// Alt+F2 and Alt+F9 belong to the stimulation and the protocol; they never reach a
// control. Every other key, F1 included, does.
TEST_F(FrmMainInputTest, OnlyTheTableKeysAreConsumed) {
  Open();
  QLineEdit* EdEnvSpeed = Field("EdEnvSpeed");
  const KeyProbe Probe(EdEnvSpeed);
  Dialogs.AnswerNext(BoxAnswer::No);  // Alt+F9: "Start a new protocol?"
  QTest::keyClick(EdEnvSpeed, Qt::Key_F2, Alt);
  QTest::keyClick(EdEnvSpeed, Qt::Key_F9, Alt);
  EXPECT_FALSE(Probe.Saw(Qt::Key_F2));
  EXPECT_FALSE(Probe.Saw(Qt::Key_F9));

  EdEnvSpeed->setText("12");
  EdEnvSpeed->setCursorPosition(2);
  for (Qt::Key Key : {Qt::Key_F1, Qt::Key_Backspace, Qt::Key_Left, Qt::Key_F10})
    QTest::keyClick(EdEnvSpeed, Key);
  QTest::keyClicks(EdEnvSpeed, "5");
  EXPECT_TRUE(Probe.Saw(Qt::Key_F1));
  EXPECT_TRUE(Probe.Saw(Qt::Key_F10));
  EXPECT_EQ(EdEnvSpeed->text(), "51");
  EXPECT_DOUBLE_EQ(Window->Session().Frequency(), 60);
}

// --- wheel ---

// Qt on X11 turns the wheel with Alt held into a horizontal one; the wheel ignores the
// modifiers, so both forms step the frequency.
void TurnWheel(QWidget* Over, int AngleDelta, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  const QPoint Angle = Modifiers & Qt::AltModifier ? QPoint(AngleDelta, 0) : QPoint(0, AngleDelta);
  QWheelEvent Event({5, 5}, Over->mapToGlobal(QPointF(5, 5)), {}, Angle, Qt::NoButton, Modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(Over, &Event);
}

TEST_F(FrmMainInputTest, WheelStepsTheFrequencyOverAnyControl) {
  Open();
  for (const auto& [Over, Delta, Modifiers, Expected] :
       {std::tuple{"EdFreq", 120, Qt::KeyboardModifiers(None), 61.0},
        {"BtStop", -240, Qt::KeyboardModifiers(None), 59.0},
        {"EdEnvSpeed", 60, Qt::KeyboardModifiers(None), 59.5},
        {"PBVolume", -30, Qt::KeyboardModifiers(Shift), 59.25},
        {"GBEnvelope", 120, Qt::KeyboardModifiers(Ctrl), 60.25},
        {"EdFreq", 120, Qt::KeyboardModifiers(Alt), 61.25},
        {"BtStart", -240, Qt::KeyboardModifiers(Alt | Shift), 59.25}}) {
    TurnWheel(Control(Over), Delta, Modifiers);
    EXPECT_DOUBLE_EQ(Window->Session().Frequency(), Expected) << Over;
  }
  EXPECT_EQ(Field("EdFreq")->text(), "59.25");
  EXPECT_TRUE(Window->Session().Playing());
}

// The wheel and the octave key stop at 1 Hz on their way down, as F6 does: below it the
// automatic ten periods would double the hum file at every step.
TEST_F(FrmMainInputTest, WheelAndOctaveDownStopAtTheLowestFrequency) {
  const std::size_t OneHertzFile = 44 + 441000 * 2;  // ten periods of 1 Hz
  struct {
    const char* Start;
    std::function<void(QWidget*)> Step;
  } const Cases[] = {
      {"1.5", [](QWidget* Over) { TurnWheel(Over, -360); }},
      {"0.5", [](QWidget* Over) { TurnWheel(Over, -120); }},
      {"2", [](QWidget* Over) { QTest::keyClick(Over, Qt::Key_F8); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Start);
    WriteSettings(std::string(KnownVersion) + "[Envelope]\nOn=0\n[Sound]\nAuto Sound Duration=1\nFrequency=" +
                  Case.Start + "\n");
    Open();
    for (int Press = 0; Press < 3; ++Press) Case.Step(Field("EdFreq"));
    EXPECT_EQ(Window->Session().Frequency(), 1);
    EXPECT_EQ(Field("EdFreq")->text(), "1.00");
    EXPECT_TRUE(Window->Session().Playing());
    EXPECT_EQ(HumFileSize(), OneHertzFile);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    CloseAndDestroy();
  }
}

// --- buttons ---

TEST_F(FrmMainInputTest, FrequencyButtonsStepAndKeepTheirBounds) {
  WriteSettings(std::string(KnownVersion) + "[Sound]\nFrequency=3.5\n");
  Open();
  std::vector<QString> Shown;
  const auto Press = [&](const char* Button) {
    QTest::mouseClick(Control(Button), Qt::LeftButton);
    Shown.push_back(Field("EdFreq")->text());
  };
  for (int I = 0; I < 4; ++I) Press("BtDown");
  Press("BtOctaveDown");
  Press("BtDown");
  Press("BtUp");
  Press("BtOctaveUp");
  EXPECT_EQ(Shown, (std::vector<QString>{"2.50", "1.50", "1.00", "1.00", "1.00", "1.00", "2.00",
                                         "4.00"}));
  EXPECT_TRUE(Window->Session().Playing());
}

TEST_F(FrmMainInputTest, VolumeButtonsStepWithinZeroToOne) {
  Open();
  QProgressBar* PBVolume = Control<QProgressBar>("PBVolume");
  QTest::mouseClick(Control("BtVolumeDown"), Qt::LeftButton);
  EXPECT_NEAR(Window->Session().Volume(), 0.65, 1e-9);
  EXPECT_EQ(PBVolume->value(), 65);
  EXPECT_TRUE(Window->Session().Playing());
  for (int I = 0; I < 8; ++I) QTest::mouseClick(Control("BtVolumeUp"), Qt::LeftButton);
  EXPECT_EQ(Window->Session().Volume(), 1);
  EXPECT_EQ(PBVolume->value(), 100);
  QTest::mouseClick(Control("BtStop"), Qt::LeftButton);
  QTest::mouseClick(Control("BtVolumeUp"), Qt::LeftButton);  // at the top: computed again
  EXPECT_EQ(Window->Session().Volume(), 1);
  EXPECT_TRUE(Window->Session().Playing());
}

// --- mouse-button tasks ---

struct MouseCase {
  Qt::MouseButton Button;
  int Task;  // of that button
  bool PlayingBefore;
  double Frequency;  // expected afterwards, from 60 Hz
  double Volume;     // expected afterwards, from 0.7
  bool Playing;
};
void PrintTo(const MouseCase& Case, std::ostream* Out) {
  *Out << (Case.Button == Qt::LeftButton ? "left" : Case.Button == Qt::RightButton ? "right" : "middle")
       << " task " << Case.Task << (Case.PlayingBefore ? " while playing" : "");
}

class MouseTaskTest : public MainWindowFixture,
                      public testing::WithParamInterface<std::tuple<MouseCase, std::string>> {};

TEST_P(MouseTaskTest, PressOnAFreeAreaPerformsTheTask) {
  const auto& [Case, AreaName] = GetParam();
  const char* Key = Case.Button == Qt::RightButton ? "Right" : "Left";
  WriteSettings(std::string(KnownVersion) + "[Controls]\n" + Key +
                " Mouse Button Task=" + std::to_string(Case.Task) + "\n");
  Open();
  if (Case.PlayingBefore) QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  QWidget* Area = AreaName == "GBEnvelope" ? Control("GBEnvelope") : Window->centralWidget();
  QTest::mouseClick(Area, Case.Button, Qt::NoModifier, FreePointOf(Area));
  EXPECT_NEAR(Window->Session().Frequency(), Case.Frequency, 1e-9);
  EXPECT_NEAR(Window->Session().Volume(), Case.Volume, 1e-9);
  EXPECT_EQ(Window->Session().Playing(), Case.Playing);
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, MouseTaskTest,
    testing::Combine(
        testing::Values(MouseCase{Qt::LeftButton, 0, false, 60, 0.7, true},
                        MouseCase{Qt::RightButton, 0, true, 60, 0.7, false},
                        MouseCase{Qt::LeftButton, 1, true, 60, 0.7, false},
                        MouseCase{Qt::RightButton, 1, false, 60, 0.7, true},
                        MouseCase{Qt::LeftButton, 2, false, 61, 0.7, true},
                        MouseCase{Qt::RightButton, 2, false, 59, 0.7, true},
                        MouseCase{Qt::LeftButton, 4, false, 60, 0.8, true},
                        MouseCase{Qt::RightButton, 4, false, 60, 0.6, true},
                        MouseCase{Qt::LeftButton, 5, false, 60, 0.7, false},
                        MouseCase{Qt::RightButton, -1, true, 60, 0.7, true},
                        MouseCase{Qt::MiddleButton, 0, true, 60, 0.7, true}),
        testing::Values(std::string("CentralWidget"), std::string("GBEnvelope"))));

TEST_F(FrmMainInputTest, PressesOnControlsPerformNoTask) {
  WriteSettings(std::string(KnownVersion) + "[Controls]\nLeft Mouse Button Task=2\n");
  Open();
  QTest::mouseClick(Field("EdFreq"), Qt::LeftButton);
  QTest::mouseClick(Field("EdEnvSpeed"), Qt::LeftButton);
  QTest::mouseClick(Control("LbVolume"), Qt::LeftButton);
  QTest::mouseClick(Control("BtStop"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(Window->Session().Frequency(), 60);
}

TEST_F(FrmMainInputTest, EachPressOfADoubleClickCounts) {
  WriteSettings(std::string(KnownVersion) + "[Controls]\nLeft Mouse Button Task=2\n");
  Open();
  QWidget* Area = Window->centralWidget();
  QTest::mouseClick(Area, Qt::LeftButton, Qt::NoModifier, FreePointOf(Area));
  QTest::mouseDClick(Area, Qt::LeftButton, Qt::NoModifier, FreePointOf(Area));
  EXPECT_DOUBLE_EQ(Window->Session().Frequency(), 62);
}

TEST_F(FrmMainInputTest, StartSoundTaskRestartsAPlayingHum) {
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  std::filesystem::remove(HumFile());
  QWidget* Area = Window->centralWidget();
  QTest::mouseClick(Area, Qt::LeftButton, Qt::NoModifier, FreePointOf(Area));
  EXPECT_EQ(HumFileSize(), 264644u);
  EXPECT_TRUE(Window->Session().Playing());
}

// --- hiding the frequency ---

TEST_F(FrmMainInputTest, HideGreysAndHidesTheFrequencyAndSurvivesARestart) {
  Open();
  QLineEdit* EdFreq = Field("EdFreq");
  EXPECT_EQ(EdFreq->palette().color(QPalette::Text), QColor(0, 0, 128));
  Control<QCheckBox>("ChBHideFreq")->click();
  EXPECT_TRUE(Window->Settings().HideFrequency);
  EXPECT_TRUE(EdFreq->isHidden());
  EXPECT_EQ(EdFreq->palette().color(QPalette::Base), QColor(128, 128, 128));
  EXPECT_EQ(EdFreq->palette().color(QPalette::Text), QColor(128, 128, 128));
  QTest::keyClick(Control("BtStop"), Qt::Key_F5);
  EXPECT_EQ(EdFreq->text(), "61.00");  // still written into the hidden field
  EXPECT_TRUE(Control("LbMainFrequency")->isVisible());

  CloseAndDestroy();
  Open();
  EdFreq = Field("EdFreq");
  EXPECT_TRUE(Control<QCheckBox>("ChBHideFreq")->isChecked());
  EXPECT_TRUE(EdFreq->isHidden());
  Control<QCheckBox>("ChBHideFreq")->click();
  EXPECT_FALSE(EdFreq->isHidden());
  EXPECT_EQ(EdFreq->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
  EXPECT_EQ(EdFreq->palette().color(QPalette::Text), QColor(0, 0, 128));
}

}  // namespace
