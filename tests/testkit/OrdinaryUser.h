// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Faults that only an ordinary user meets (a read-only folder, another user's file) cannot
// be made for root, which may write anything. Tests of them start with
// SKIP_UNLESS_ORDINARY_USER(); when the suite runs as root, the CTest entry
// "<tests>_as_nobody" (tests/testkit/run-as-nobody) runs them again as the user nobody.

#include <unistd.h>

#include <gtest/gtest.h>

#define SKIP_UNLESS_ORDINARY_USER()                                                 \
  if (geteuid() == 0)                                                               \
  GTEST_SKIP() << "root may write anything; the entry *_as_nobody runs this test " \
                  "as an ordinary user"

// Tests that plant another user's file or link need root to give it that owner.
#define SKIP_UNLESS_ROOT() \
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a planted link another owner"
