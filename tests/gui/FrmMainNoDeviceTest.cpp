// SPDX-License-Identifier: GPL-3.0-or-later
// The main window without a sound device: one box, and a lasting notice that stays until a
// later play finds a device.

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "tests/gui/MainWindowFixture.h"

namespace {

using FrmMainNoDeviceTest = MainWindowFixture;

TEST_F(FrmMainNoDeviceTest, ANoticeStaysUntilAPlayFindsTheDevice) {
  // Chosen before SDL's first start in this process: a driver SDL does not have.
  setenv("SDL_AUDIODRIVER", "veltrone-no-such-driver", 1);
  Open();
  QWidget* LbNoDevice = Control("LbNoDevice");
  EXPECT_TRUE(LbNoDevice->isHidden()) << "nothing has tried the device yet";

  QTest::mouseClick(Control("BtStart"), Qt::LeftButton);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Sound");
  EXPECT_TRUE(LbNoDevice->isVisible());
  EXPECT_EQ(Control<QLabel>("LbNoDevice")->text(), "No sound device");
  EXPECT_TRUE(Window->Session().Playing()) << "the hum file is still written and handed on";
  const auto ExpectState = [this](const char* State, bool StartOn) {
    EXPECT_EQ(Control<QLabel>("LbPlayState")->text(), State);
    EXPECT_EQ(Control<QPushButton>("BtStart")->isChecked(), StartOn) << State;
  };
  ExpectState("Silent", false);  // not "Playing" beside "No sound device"

  QTest::mouseClick(Control("BtStop"), Qt::LeftButton);
  EXPECT_TRUE(LbNoDevice->isVisible()) << "a stop is no play";
  QTest::keyClick(Field("EdFreq"), Qt::Key_F5);
  Window->Session().StartStimulation();
  EXPECT_TRUE(LbNoDevice->isVisible());
  ExpectState("Silent", false);
  EXPECT_EQ(Dialogs.Boxes.size(), 1u) << "one box for the run of failures";

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  QTest::keyClick(Field("EdFreq"), Qt::Key_F5);
  EXPECT_TRUE(LbNoDevice->isVisible()) << "the stimulation holds the player";
  QTest::mouseClick(Control("BtStop"), Qt::LeftButton);
  QTest::keyClick(Field("EdFreq"), Qt::Key_F5);
  EXPECT_TRUE(LbNoDevice->isHidden());
  ExpectState("Playing", true);
  EXPECT_EQ(Dialogs.Boxes.size(), 1u);
}

}  // namespace
