// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BusyStatus.h"

#include <QStatusBar>

BusyStatus::BusyStatus(QStatusBar* Line, const QString& Text) : Line(Line) {
  Line->showMessage(Text);
  // The computation blocks the event loop: paint the text now.
  Line->repaint();
}

BusyStatus::~BusyStatus() { Line->clearMessage(); }
