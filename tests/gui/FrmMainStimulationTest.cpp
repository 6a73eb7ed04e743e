// SPDX-License-Identifier: GPL-3.0-or-later
// The stimulation: its tone, its tick count and gauge, its end and the hum afterwards.
// The timer's ticks are driven directly on a scripted clock, so no test waits, but one:
// a blocked event loop on the real clock.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <thread>

#include "tests/gui/FeatureFixture.h"

namespace {

using StimulationTest = FeatureFixture;

// 100 Hz for 0.1 s: 10 periods, 4410 samples after the 44-byte header.
const std::size_t ToneFileSize = 44 + 4410 * 2;

TEST_F(StimulationTest, StartsTheToneTheTimerAndTheGauge) {
  Open();
  std::vector<QString> Messages;
  QObject::connect(Window->statusBar(), &QStatusBar::messageChanged,
                   [&](const QString& Message) { Messages.push_back(Message); });
  QTest::mouseClick(Control("BtStartStimulation"), Qt::LeftButton);
  EXPECT_EQ(Messages, (std::vector<QString>{"Calculating Stimulating Wave ..",
                                            "Calculating stimulating wavefile", "",
                                            "Stimulating ..."}));
  EXPECT_TRUE(Window->Session().Stimulating());
  EXPECT_EQ(Window->Session().StimulationTicks(), 0);
  EXPECT_EQ(Window->Session().StimulationTickTotal(), 6000);
  EXPECT_TRUE(TiStimulation()->isActive());
  EXPECT_EQ(TiStimulation()->interval(), 10);
  EXPECT_TRUE(Control("GaStimulation")->isVisible());
  EXPECT_EQ(Control("GaStimulation")->size(), QSize(25, 25));
  EXPECT_EQ(Status(), "Stimulating ...");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(FileSize(StimulationFile()), ToneFileSize);
  EXPECT_FALSE(Window->Session().Playing());

  Tick(3000);
  EXPECT_EQ(Window->Session().StimulationTicks(), 3000);
  EXPECT_EQ(Gauge()->Progress(), 50);
  EXPECT_TRUE(Window->Session().Stimulating());
}

// The tick total is the time in hundredths of a second, worked out in extended precision
// (the double nearest 0.015 lies below it, so it gives 1 tick; 0.025 gives 3); the tick
// at the end of that time ends the stimulation, also when the total is 0.
struct TickCase {
  const char* Time;
  int32_t Total;
  int32_t ProgressBeforeTheLast;
};

class TickTest : public FeatureFixture, public testing::WithParamInterface<TickCase> {};

TEST_P(TickTest, EndsAtTheTotal) {
  WriteSettings(std::string(KnownVersion) + "[Stimulation]\nTime=" + GetParam().Time + "\n");
  Open();
  Window->Session().StartStimulation();
  EXPECT_EQ(Window->Session().StimulationTickTotal(), GetParam().Total);
  Tick(GetParam().Total - 1);
  if (GetParam().Total > 1) {
    EXPECT_TRUE(Window->Session().Stimulating());
    EXPECT_EQ(Gauge()->Progress(), GetParam().ProgressBeforeTheLast);
  }
  Tick();
  EXPECT_FALSE(Window->Session().Stimulating());
  EXPECT_FALSE(TiStimulation()->isActive());
  EXPECT_TRUE(Control("GaStimulation")->isHidden());
  EXPECT_TRUE(Status().isEmpty());
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Times, TickTest,
                         testing::Values(TickCase{"0.5", 50, 98}, TickCase{"1", 100, 99},
                                         TickCase{"0.025", 3, 67}, TickCase{"0.015", 1, 0},
                                         TickCase{"0.004", 0, 0}),
                         [](const testing::TestParamInfo<TickCase>& Info) {
                           return "Total" + std::to_string(Info.param.Total);
                         });

// At its end the hum resumes only when it was playing, at the frequency set meanwhile.
TEST_F(StimulationTest, TheHumResumesAtTheEndOnlyWhenItWasPlaying) {
  for (const bool PlayingBefore : {true, false}) {
    WriteSettings(std::string(KnownVersion) +
                  "[Stimulation]\nTime=0.02\n[Sound]\nSound Duration=0.5\n");
    Open();
    if (PlayingBefore) QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
    std::filesystem::remove(HumFile());
    QTest::keyClick(Field("EdFreq"), Qt::Key_F2, Qt::AltModifier);
    ASSERT_TRUE(Window->Session().Stimulating());
    QTest::mouseClick(Control("BtUp"), Qt::LeftButton);
    EXPECT_EQ(Window->Session().Frequency(), 61);
    EXPECT_EQ(FileSize(HumFile()), 0u) << "no hum while stimulating";
    EXPECT_EQ(Window->Session().Playing(), PlayingBefore);
    Tick(2);
    EXPECT_FALSE(Window->Session().Stimulating());
    EXPECT_EQ(Window->Session().Playing(), PlayingBefore);
    EXPECT_EQ(FileSize(HumFile()) > 0, PlayingBefore);
    CloseAndDestroy();
  }
}

TEST_F(StimulationTest, StopEndsItAtOnceAndTheHumStaysStopped) {
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  Window->Session().StartStimulation();
  Tick();
  QTest::mouseClick(Control("BtStop"), Qt::LeftButton);
  EXPECT_FALSE(Window->Session().Stimulating());
  EXPECT_FALSE(Window->Session().Playing());
  EXPECT_FALSE(TiStimulation()->isActive());
  EXPECT_TRUE(Control("GaStimulation")->isHidden());
  EXPECT_TRUE(Status().isEmpty());
}

TEST_F(StimulationTest, StartingAgainRestartsTheCount) {
  Open();
  Window->Session().StartStimulation();
  Tick(10);
  Window->Session().StartStimulation();
  EXPECT_EQ(Window->Session().StimulationTicks(), 0);
  EXPECT_TRUE(TiStimulation()->isActive());
  Tick(5999);
  EXPECT_TRUE(Window->Session().Stimulating()) << "the time counts from the new start";
  Tick();
  EXPECT_FALSE(Window->Session().Stimulating());
}

// Late ticks neither lengthen the stimulation nor hold back the gauge: a tick that comes
// after a busy spell finds the clock further on.
TEST_F(StimulationTest, LateTicksFollowTheClock) {
  WriteSettings(std::string(KnownVersion) + "[Stimulation]\nTime=2\n");
  Open();
  Window->Session().StartStimulation();
  Now += std::chrono::milliseconds(1500);
  Window->TiStimulationTimer();
  EXPECT_EQ(Window->Session().StimulationTicks(), 150);
  EXPECT_EQ(Gauge()->Progress(), 75);
  Now += std::chrono::milliseconds(504);
  Window->TiStimulationTimer();
  EXPECT_FALSE(Window->Session().Stimulating());
}

// On the real clock: the event loop is blocked for longer than the whole stimulation,
// which then ends at the first tick that comes through, not 30 ticks later.
TEST_F(StimulationTest, EndsOnTimeAfterABlockedEventLoop) {
  WriteSettings(std::string(KnownVersion) + "[Stimulation]\nTime=0.3\n");
  MainWindowFixture::Open();  // the real clock
  int Ticks = 0;
  QObject::connect(TiStimulation(), &QTimer::timeout, [&] { ++Ticks; });
  Window->Session().StartStimulation();
  std::this_thread::sleep_for(std::chrono::milliseconds(320));  // a busy window
  for (int Round = 0; Round < 1000 && Window->Session().Stimulating(); ++Round)
    QTest::qWait(1);
  EXPECT_FALSE(Window->Session().Stimulating());
  EXPECT_LE(Ticks, 2) << "ended by the count of ticks, not by the clock";
}

// A tone the generator refuses starts nothing; its box shows while the status line
// names the computation.
TEST_F(StimulationTest, ARefusedToneStartsNothing) {
  WriteSettings(std::string(KnownVersion) + "[Stimulation]\nFrequency=4\n");
  Open();
  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  QString StatusWhileBusy;
  Dialogs.WhileShowing = [&](const MessageBoxRequest&) { StatusWhileBusy = Status(); };
  Window->Session().StartStimulation();
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
            "The sound duration or the frequency\r\ris too small to generate at least ONE "
            "Sinuswave.");
  EXPECT_EQ(StatusWhileBusy, "Calculating stimulating wavefile");
  EXPECT_TRUE(Status().isEmpty());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(Window->Session().Stimulating());
  EXPECT_TRUE(Window->Session().Playing());
  EXPECT_FALSE(TiStimulation()->isActive());
  EXPECT_TRUE(Control("GaStimulation")->isHidden());
  EXPECT_EQ(FileSize(StimulationFile()), 0u);
}

}  // namespace
