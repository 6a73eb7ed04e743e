// Veltrone: simulates low-frequency humming noises so that a listener can find the
// frequency of a hum they hear.

#include <QApplication>

#include "app/FrmMain.h"
#include "app/HelpViewer.h"
#include "app/QtUserDialogs.h"
#include "app/SystemLocale.h"
#include "app/TerminationSignals.h"

int main(int argc, char** argv) {
  QApplication Application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Veltrone"));
  SetLocale(SystemLocaleFormats());
  HelpViewer::InstallHelpKey(Application);
  QuitOnTerminationSignals(Application);
  const QtUserDialogs Dialogs;  // message boxes and file dialogs from here on

  TFrmMain FrmMain;  // its destruction saves the settings
  FrmMain.show();  // a first start waits here in the about box
  return TerminationRequested() ? 0 : QApplication::exec();
}
