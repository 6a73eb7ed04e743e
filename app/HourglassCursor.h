// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows a busy cursor for its lifetime and restores the previous one on every way out.

#include <Qt>

class HourglassCursor {
 public:
  explicit HourglassCursor(Qt::CursorShape Shape = Qt::WaitCursor);
  ~HourglassCursor();
  HourglassCursor(const HourglassCursor&) = delete;
  HourglassCursor& operator=(const HourglassCursor&) = delete;
};
