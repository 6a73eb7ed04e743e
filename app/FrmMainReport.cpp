// The main window's road to the report: File > Report… and File > Export evidence… open
// the report dialog with the protocol in use and the calibration now set.

#include <QPushButton>

#include "app/FrmMain.h"
#include "app/FrmReport.h"
#include "app/FrmSpectrum.h"
#include "settings/CalibrationSettings.h"
#include "support/AppPaths.h"

void TFrmMain::OpenReport(bool Evidence) {
  if (FrmReport == nullptr) {
    ReportDefaults Defaults;
    if (Hum.ProtocolOpen()) Defaults.Protocols = {Hum.ProtocolFileName()};
    // The spectrum window's calibration when one is set there, else the remembered one.
    if (FrmSpectrum) Defaults.CalibrationDb = FrmSpectrum->Calibration();
    if (!Defaults.CalibrationDb) Defaults.CalibrationDb = CalibrationSettings(SettingsFilePath()).OffsetFor("default");
    Defaults.Folder = Options.ProtocolFolder;
    FrmReport = new TFrmReport(Defaults, this);
  }
  FrmReport->findChild<QPushButton*>(Evidence ? "BtExportEvidence" : "BtWriteReport")->setDefault(true);
  FrmReport->show();
  FrmReport->raise();
  FrmReport->activateWindow();
}
