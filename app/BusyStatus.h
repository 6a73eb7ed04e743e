// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Marks a computation the user waits for: the hourglass cursor and a text in the status
// line while it lives; the cursor is restored and the line emptied on every way out.

#include <QString>

#include "app/HourglassCursor.h"

class QStatusBar;

class BusyStatus {
 public:
  BusyStatus(QStatusBar* Line, const QString& Text);
  ~BusyStatus();
  BusyStatus(const BusyStatus&) = delete;
  BusyStatus& operator=(const BusyStatus&) = delete;

 private:
  HourglassCursor Cursor;
  QStatusBar* Line;
};
