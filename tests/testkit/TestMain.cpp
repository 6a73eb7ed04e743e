// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TestHome.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  InstallTestHome();
  return RUN_ALL_TESTS();
}
