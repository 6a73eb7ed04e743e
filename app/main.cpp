// SPDX-License-Identifier: GPL-3.0-or-later
// Veltrone: simulates low-frequency humming noises so that a listener can find the
// frequency of a hum they hear.

#include <QApplication>

#include "analysis/CutShortRecording.h"
#include "app/FrmMain.h"
#include "widgets/HelpViewer.h"
#include "app/ProgramCommandLine.h"
#include "app/ProgramIdentity.h"
#include "app/ProgramStyle.h"
#include "app/QtUserDialogs.h"
#include "app/SingleInstance.h"
#include "app/SystemLocale.h"
#include "app/TerminationSignals.h"
#include "support/AppPaths.h"
#include "support/MessageBoxes.h"

int main(int argc, char** argv) {
  // --help, --version and a wrong command line need no window, nor a display.
  if (const std::optional<int> ExitCode = AnswerInformationRequest(argc, argv)) return *ExitCode;
  const StartRequest Request = ReadStartRequest(ProgramArguments(argc, argv));
  if (Request.ExitCode) return *Request.ExitCode;

  QApplication Application(argc, argv);
  // A program already running with these settings shows itself and takes the profile.
  SingleInstance Instance(SettingsFilePath());
  if (Instance.HandOverToRunning(Request.ProfileFile)) return 0;
  UseProgramStyle();
  SetUpProgramIdentity();
  SetLocale(SystemLocaleFormats());
  HelpViewer::InstallHelpKey(Application);
  QuitOnTerminationSignals(Application);
  const QtUserDialogs Dialogs;  // message boxes and file dialogs from here on
  // A night recording cut short last time gets its length before anything reads it.
  for (const Failure& Problem : CompleteUnfinishedRecordings(UnfinishedRecordingsFolder())) ShowFailure(Problem);

  TFrmMain FrmMain;  // its destruction saves the settings
  QObject::connect(&Instance, &SingleInstance::StartRequested, &FrmMain,
                   [&FrmMain](const std::string& ProfileFile) {
                     FrmMain.setWindowState(FrmMain.windowState() & ~Qt::WindowMinimized);
                     FrmMain.show();
                     FrmMain.raise();
                     FrmMain.activateWindow();
                     if (!ProfileFile.empty()) FrmMain.LoadProfile(ProfileFile);
                   });
  FrmMain.show();  // a first start waits here in the about box
  if (!TerminationRequested() && !Request.ProfileFile.empty())
    FrmMain.LoadProfile(Request.ProfileFile);
  return TerminationRequested() ? 0 : QApplication::exec();
}
