#pragma once
// The command line of veltrone: [options] [profile.vt]. --help and --version print and
// end the program before any window (or display) is needed; a sound profile named on it
// is loaded once the main window shows, as File > Load Profile does.

#include <QStringList>
#include <optional>
#include <string>


// Exit code of a wrong command line.
inline constexpr int ExitUsage = 2;

// Answers --help and --version on standard output before the application object exists;
// the exit code then, std::nullopt when the program is to start.
std::optional<int> AnswerInformationRequest(int argc, char** argv);

struct StartRequest {
  std::optional<int> ExitCode;  // set for a wrong command line (reported on standard error)
  std::string ProfileFile;      // the sound profile to load, as an absolute path; "" for none
};

// Reads the arguments of the running application (Qt's own options taken out).
StartRequest ReadStartRequest(const QStringList& Arguments);
