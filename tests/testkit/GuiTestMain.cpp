// SPDX-License-Identifier: GPL-3.0-or-later
// Main of the GUI tests: an offscreen QApplication and SDL's dummy audio driver unless
// the environment says otherwise, so no test needs a display or a sound card.
#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "TestHome.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QApplication Application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  InstallTestHome();
  return RUN_ALL_TESTS();
}
