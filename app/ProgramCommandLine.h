// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of veltrone: [options] [profile.vt]. It is read before Qt's
// application object exists, so --help, --version and a wrong command line end the
// program without a window or a display; a sound profile named on it is loaded once the
// main window shows, as File > Load Profile does. Qt's own options (-platform, -style,
// ...) are accepted and left to Qt.

#include <QStringList>
#include <optional>
#include <string>


// Exit code of a wrong command line.
inline constexpr int ExitUsage = 2;

// The arguments of main as text of the local encoding.
QStringList ProgramArguments(int argc, char** argv);

// Answers --help and --version on standard output before the application object exists;
// the exit code then, std::nullopt when the program is to start.
std::optional<int> AnswerInformationRequest(int argc, char** argv);

struct StartRequest {
  std::optional<int> ExitCode;  // set for a wrong command line (reported on standard error)
  std::string ProfileFile;      // the sound profile to load, as an absolute path; "" for none
};

// Reads the arguments (ProgramArguments); a wrong command line is reported on standard
// error with the exit code ExitUsage.
StartRequest ReadStartRequest(const QStringList& Arguments);
