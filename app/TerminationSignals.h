// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends the program in order on SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl-C in the
// terminal): every running event loop ends, so the main window is destroyed and saves the
// settings. Nothing is asked; protocol lines are already on disk.

class QCoreApplication;

void QuitOnTerminationSignals(QCoreApplication& Application);

// True once such a signal has ended the event loops (also a modal dialog's loop that
// ran before the main loop started).
bool TerminationRequested();
