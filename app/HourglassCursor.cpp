// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HourglassCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// The running GUI application; none in command-line tools and plain tests.
QGuiApplication* GuiApplication() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

}  // namespace

HourglassCursor::HourglassCursor(Qt::CursorShape Shape) {
  if (GuiApplication()) QGuiApplication::setOverrideCursor(QCursor(Shape));
}

HourglassCursor::~HourglassCursor() {
  if (GuiApplication()) QGuiApplication::restoreOverrideCursor();
}
