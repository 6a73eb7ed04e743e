// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window shows of its sound: playing, stopped or stimulating, which of
// Start and Stop is in effect, the level, the loop's true frequency, and that the
// frequency stays hidden with "Hide"; and how the window looks (its ink on a dark theme,
// the volume bar, the whole frequency text), and that it ends the program with itself.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QAction>
#include <QTimer>

#include "widgets/HelpViewer.h"
#include "tests/gui/MainWindowFixture.h"

namespace {

using FrmMainStateTest = MainWindowFixture;

QString LabelText(const TFrmMain& Window, const char* Name) {
  return FindControl<QLabel>(Window, Name)->text();
}

TEST_F(FrmMainStateTest, ShowsWhatPlaysAndWhichButtonIsInEffect) {
  Open();
  auto* BtStart = Control<QPushButton>("BtStart");
  auto* BtStop = Control<QPushButton>("BtStop");
  const auto Expect = [&](const char* State, bool StartOn, bool StopOn) {
    EXPECT_EQ(LabelText(*Window, "LbPlayState"), State);
    EXPECT_TRUE(Control("LbPlayState")->isVisible());
    EXPECT_EQ(BtStart->isChecked(), StartOn) << State;
    EXPECT_EQ(BtStop->isChecked(), StopOn) << State;
  };
  Expect("Stopped", false, true);
  QTest::mouseClick(BtStart, Qt::LeftButton);
  Expect("Playing", true, false);
  QTest::mouseClick(BtStart, Qt::LeftButton);  // recomputes; stays in effect
  Expect("Playing", true, false);
  Window->Session().StartStimulation();
  Expect("Stimulation plays", false, false);
  QTest::mouseClick(BtStop, Qt::LeftButton);
  Expect("Stopped", false, true);
  QTest::mouseClick(BtStop, Qt::LeftButton);
  Expect("Stopped", false, true);
  Field("EdFreq")->setText("abc");
  QTest::mouseClick(BtStart, Qt::LeftButton);  // refused: nothing starts
  Expect("Stopped", false, true);
  QTest::keyClick(BtStop, Qt::Key_F9);
  Expect("Playing", true, false);
  QTest::keyClick(BtStop, Qt::Key_Escape);
  Expect("Stopped", false, true);
  EXPECT_TRUE(Control("LbNoDevice")->isHidden()) << "the dummy driver is a device";
}

TEST_F(FrmMainStateTest, LevelBesideTheVolumeBar) {
  Open();
  EXPECT_EQ(LabelText(*Window, "LbLevel"), "\u22126.2 dBFS");
  QTest::keyClick(Field("EdFreq"), Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(LabelText(*Window, "LbLevel"), "\u22123.1 dBFS");
  QTest::keyClick(Field("EdFreq"), Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(LabelText(*Window, "LbLevel"), "\u2212\u221E dBFS");
  EXPECT_TRUE(Control("LbLevel")->isVisible());
}

// Ten periods of 997.3 Hz play 997.74 Hz; the true frequency shows beside the set one
// while the hum loops, and never with "Hide".
TEST_F(FrmMainStateTest, TrueLoopFrequencyShowsWhenItDiffers) {
  WriteSettings(std::string(KnownVersion) +
                "[Sound]\nAuto Sound Duration=1\nFrequency=997.3\n[Envelope]\nOn=0\n");
  Open();
  QWidget* LbLoopFrequency = Control("LbLoopFrequency");
  EXPECT_TRUE(LbLoopFrequency->isHidden()) << "nothing plays yet";
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  EXPECT_TRUE(LbLoopFrequency->isVisible());
  EXPECT_EQ(LabelText(*Window, "LbLoopFrequency"), "plays 997.74 Hz");

  Control<QCheckBox>("ChBHideFreq")->click();
  EXPECT_TRUE(LbLoopFrequency->isHidden());
  QTest::keyClick(Field("EdFreq"), Qt::Key_F5, Qt::ShiftModifier);  // 997.4 Hz
  EXPECT_TRUE(LbLoopFrequency->isHidden());
  // Nothing the window shows names the frequency.
  QStringList Shown{Window->windowTitle(), Window->statusBar()->currentMessage()};
  for (const QWidget* Widget : Window->findChildren<QWidget*>()) {
    Shown << Widget->toolTip();
    if (const auto* Label = qobject_cast<const QLabel*>(Widget); Label && Label->isVisible())
      Shown << Label->text();
  }
  for (const QString& Text : Shown) EXPECT_FALSE(Text.contains("997")) << Text.toStdString();

  Control<QCheckBox>("ChBHideFreq")->click();
  EXPECT_TRUE(LbLoopFrequency->isVisible());
  EXPECT_EQ(LabelText(*Window, "LbLoopFrequency"), "plays 997.74 Hz");  // 442 samples again
  QTest::keyClick(Field("EdFreq"), Qt::Key_Escape);
  EXPECT_TRUE(LbLoopFrequency->isHidden());
  Field("EdFreq")->setText("60");
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  EXPECT_TRUE(LbLoopFrequency->isHidden()) << "60 Hz fits 7350 samples exactly";
}

// A frequency the sample rate cannot carry is refused on every road with our own box.
TEST_F(FrmMainStateTest, FrequenciesFromHalfTheSampleRateOnAreRefused) {
  const std::string TooHigh = "The Frequency must be below 22050 Hz,\rhalf the sample rate of 44100 Hz.";
  WriteSettings(std::string(KnownVersion) + "[Sound]\nFrequency=15000\n");
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  EXPECT_TRUE(Window->Session().Playing());
  QTest::keyClick(Field("EdFreq"), Qt::Key_F7);  // 30000 Hz
  ASSERT_EQ(Dialogs.Texts(), std::vector<std::string>{TooHigh});
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_EQ(LabelText(*Window, "LbPlayState"), "Stopped");
  QTest::keyClick(Field("EdFreq"), Qt::Key_F8);
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_EQ(Dialogs.Boxes.size(), 1u);
}

TEST_F(FrmMainStateTest, ATooHighStimulationFrequencyStartsNothing) {
  WriteSettings(std::string(KnownVersion) + "[Stimulation]\nFrequency=99999\n");
  Open();
  Window->Session().StartStimulation();
  EXPECT_EQ(Dialogs.Texts(),
            std::vector<std::string>{
                "Stimulation Frequency must be below 22050 Hz,\rhalf the sample rate of 44100 Hz."});
  EXPECT_FALSE(Window->Session().Stimulating());
  EXPECT_TRUE(Window->statusBar()->currentMessage().isEmpty());
}

// The field is wide enough for the longest frequency text, 8 digits and two decimals.
// The width a field has for its text: QLineEdit keeps 2 pixels inside its frame on each side.
int TextRoom(const QLineEdit* Field) {
  return Field->contentsRect().width() - Field->textMargins().left() - Field->textMargins().right() - 4;
}

TEST_F(FrmMainStateTest, TheFrequencyFieldShowsTheWholeText) {
  for (const auto& [Stored, Shown] :
       {std::pair{"12345678", "12345678.00"}, {"1234567.891", "1234567.90"}, {"60", "60.00"}}) {
    WriteSettings(std::string(KnownVersion) + "[Sound]\nFrequency=" + Stored + "\n");
    Open();
    QLineEdit* EdFreq = Field("EdFreq");
    EdFreq->setFocus();
    EXPECT_EQ(EdFreq->text(), Shown);
    EXPECT_LE(EdFreq->fontMetrics().horizontalAdvance(EdFreq->text()), TextRoom(EdFreq)) << Shown;
    CloseAndDestroy();
  }
}

// A larger desktop font: the envelope fields grow with it and show their values whole.
TEST_F(FrmMainStateTest, EnvelopeFieldsShowTheirWholeTextInALargerFont) {
  const QFont Original = QApplication::font();
  QFont Large = Original;
  Large.setPointSizeF(Original.pointSizeF() * 2);
  QApplication::setFont(Large);
  Open();
  for (const char* Name : {"EdEnvPeaksPerSecond", "EdEnvMinHeight", "EdEnvMaxHeight", "EdEnvMinLength",
                           "EdEnvMaxLength", "EdEnvMinTransition", "EdEnvMaxTransition", "EdEnvSpeed"}) {
    QLineEdit* Envelope = Field(Name);
    Envelope->setText(QStringLiteral("0.03"));
    EXPECT_LE(Envelope->fontMetrics().horizontalAdvance(Envelope->text()), TextRoom(Envelope)) << Name;
  }
  CloseAndDestroy();
  QApplication::setFont(Original);
}

// The Start, Stop and arrow icons are drawn in the buttons' text colour: dark on a light
// theme, light on a dark one.
TEST_F(FrmMainStateTest, StartStopAndArrowIconsFollowTheTheme) {
  const QPalette Original = QApplication::palette();
  // The mean lightness of the icon's drawn (opaque) pixels.
  const auto IconLightness = [this](const char* Button) {
    const QImage Icon = Control<QPushButton>(Button)->icon().pixmap(24, 24).toImage();
    int Sum = 0, Count = 0;
    for (int Y = 0; Y < Icon.height(); ++Y)
      for (int X = 0; X < Icon.width(); ++X)
        if (const QColor Pixel = Icon.pixelColor(X, Y); Pixel.alpha() > 200) Sum += Pixel.lightness(), ++Count;
    EXPECT_GT(Count, 20) << Button << ": a shape is drawn";
    return Count > 0 ? Sum / Count : -1;
  };
  Open();
  for (const char* Button : {"BtStart", "BtStop", "BtUp", "BtDown"}) EXPECT_LT(IconLightness(Button), 100) << Button;
  QPalette Dark = Original;
  for (const auto Role : {QPalette::Window, QPalette::Base, QPalette::Button})
    Dark.setColor(Role, QColor(30, 30, 32));
  for (const auto Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    Dark.setColor(Role, QColor(230, 230, 230));
  QApplication::setPalette(Dark);
  QCoreApplication::processEvents();
  for (const char* Button : {"BtStart", "BtStop", "BtUp", "BtDown"}) EXPECT_GT(IconLightness(Button), 180) << Button;
  CloseAndDestroy();
  QApplication::setPalette(Original);
}

// Records the value a progress bar had each time it was painted.
class PaintProbe final : public QObject {
 public:
  explicit PaintProbe(QProgressBar* Bar) : Bar(Bar) { Bar->installEventFilter(this); }
  int LastPainted = -1;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) LastPainted = Bar->value();
    return false;
  }

 private:
  QProgressBar* Bar;
};

// The bar shows every step, also those narrower than its style's chunk (a bar of the
// Windows style repaints by itself only for 9 pixels or more).
TEST_F(FrmMainStateTest, TheVolumeBarRepaintsForEveryStep) {
  Open();
  auto* PBVolume = Control<QProgressBar>("PBVolume");
  QStyle* Chunked = QStyleFactory::create("Windows");
  ASSERT_NE(Chunked, nullptr);
  Chunked->setParent(PBVolume);
  PBVolume->setStyle(Chunked);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  const PaintProbe Probe(PBVolume);
  QTRY_COMPARE_WITH_TIMEOUT(Probe.LastPainted, 70, 2000);
  // Each step waits until the bar has been painted, or 1 s; then it shows the value.
  const auto ExpectPainted = [&](int Value) {
    QTRY_COMPARE_WITH_TIMEOUT(Probe.LastPainted, Value, 1000);
  };
  QTest::mouseClick(Control("BtVolumeUp"), Qt::LeftButton);  // 70 -> 75
  ExpectPainted(75);
  QTest::mouseClick(Control("BtVolumeDown"), Qt::LeftButton);  // 70
  ExpectPainted(70);
  Window->Session().SetVolume(0.94);
  ExpectPainted(94);
  QTest::keyClick(Field("EdFreq"), Qt::Key_F3, Qt::ShiftModifier);  // 95
  ExpectPainted(95);
  QTest::keyClick(Field("EdFreq"), Qt::Key_F4, Qt::ShiftModifier);  // 94
  ExpectPainted(94);
}

// Navy on a light theme; on a dark one the palette's own light text colour.
TEST_F(FrmMainStateTest, NavyInkStaysReadableOnADarkTheme) {
  const QPalette Original = QApplication::palette();
  QPalette Dark = Original;
  for (const auto Role : {QPalette::Window, QPalette::Base, QPalette::Button})
    Dark.setColor(Role, QColor(30, 30, 32));
  for (const auto Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    Dark.setColor(Role, QColor(230, 230, 230));
  // How many pixels of the envelope picture are (near) navy.
  const auto NavyPixels = [&] {
    const QImage Picture = Control("ImEnvelope")->grab().toImage();
    int Count = 0;
    for (int Y = 0; Y < Picture.height(); ++Y)
      for (int X = 0; X < Picture.width(); ++X) {
        const QColor Pixel = Picture.pixelColor(X, Y);
        Count += Pixel.red() < 40 && Pixel.green() < 40 && Pixel.blue() > 110;
      }
    return Count;
  };

  Open();
  EXPECT_EQ(Field("EdFreq")->palette().color(QPalette::Text), QColor(0, 0, 128));
  EXPECT_GT(NavyPixels(), 100);
  QApplication::setPalette(Dark);
  QCoreApplication::processEvents();  // the theme reaches the widgets
  EXPECT_EQ(Field("EdFreq")->palette().color(QPalette::Text), QColor(230, 230, 230))
      << "a theme changed while the window is open";
  EXPECT_EQ(NavyPixels(), 0);
  CloseAndDestroy();
  Open();
  EXPECT_EQ(Field("EdFreq")->palette().color(QPalette::Text), QColor(230, 230, 230));
  EXPECT_EQ(Field("EdFreq")->palette().color(QPalette::Base), QColor(30, 30, 32));
  QApplication::setPalette(Original);
}

// Quit ends the program also while the help window is open; the help window closes with
// the main window.
TEST_F(FrmMainStateTest, AnOpenHelpWindowDoesNotKeepTheProgramAlive) {
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  HelpViewer::ShowTopic("Content");
  QWidget* Help = nullptr;
  for (QWidget* Top : QApplication::topLevelWidgets())
    if (Top->objectName() == "HelpWindow") Help = Top;
  ASSERT_NE(Help, nullptr);
  ASSERT_TRUE(Help->isVisible());

  // The program's own event loop, which ends when its last window has closed.
  QTimer::singleShot(0, Window.get(), [this] { Window->findChild<QAction*>("Quit1")->trigger(); });
  QTimer Watchdog;
  Watchdog.setSingleShot(true);
  bool Ended = true;
  QObject::connect(&Watchdog, &QTimer::timeout, [&] {
    Ended = false;
    QApplication::exit(1);
  });
  Watchdog.start(5000);
  QApplication::exec();
  Watchdog.stop();
  EXPECT_TRUE(Ended) << "the program went on after Quit";
  EXPECT_FALSE(Window->isVisible());
  EXPECT_FALSE(Help->isVisible());
}

}  // namespace
