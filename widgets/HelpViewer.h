// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help window: HTML help pages from the program's resources, opened at a topic by
// its identifier ("Content", "Envelope", "Keyboard", "Spectrum", "Recording", "Results",
// "Diary") or by a context number (100, 102, 103, 104, 105, 107, 108, 120, 121, 122, 123). F1 on a
// widget or a highlighted menu item opens the context
// number of the nearest widget, menu action or window that carries one.

#include <QString>

class QAction;
class QApplication;
class QWidget;

namespace HelpViewer {

void ShowTopic(const QString& Identifier);
void ShowContext(int Number);
// Closes the help window when it is open (the main window closes it with itself).
void Close();

// The topic shown last ("" before any), e.g. "Content" or "context-102"; for tests.
QString CurrentTopic();

// Help context numbers carried by widgets and menu actions (a dynamic property).
void SetHelpContext(QWidget* Widget, int Number);
void SetHelpContext(QAction* Action, int Number);
// The number of Widget or its nearest ancestor that has one; 0 when none has.
int HelpContextOf(const QWidget* Widget);

// Makes F1 open the help context of the focused widget (or of the highlighted menu item
// while a menu is open) anywhere in the application.
void InstallHelpKey(QApplication& Application);

}  // namespace HelpViewer
