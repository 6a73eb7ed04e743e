// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's road to the report: File > Report… and File > Export evidence… open
// the report dialog with what is open: the protocol in use, the recordings shown, the
// diary, and the calibration now set.

#include <QPushButton>

#include "app/FrmMain.h"
#include "app/FrmReport.h"
#include "app/FrmSpectrum.h"
#include "settings/CalibrationSettings.h"
#include "settings/DiarySettings.h"
#include "support/AppPaths.h"
#include "support/Paths.h"

void TFrmMain::OpenReport(bool Evidence) {
  // What is open now: the protocol in use, the recordings of the spectrum window, the diary.
  ReportDefaults Defaults;
  if (Hum.ProtocolOpen()) Defaults.Protocols = {Hum.ProtocolFileName()};
  if (FrmSpectrum) Defaults.Recordings = FrmSpectrum->ShownFiles();
  if (const std::string Diary = DiarySettings(SettingsFilePath()).DiaryFile(Options.ProtocolFolder); IsExistingFile(Diary))
    Defaults.Diary = Diary;
  // The spectrum window's calibration when one is set there, else the remembered one.
  if (FrmSpectrum) Defaults.CalibrationDb = FrmSpectrum->Calibration();
  if (!Defaults.CalibrationDb) Defaults.CalibrationDb = CalibrationSettings(SettingsFilePath()).OffsetFor("default");
  Defaults.Folder = Options.ProtocolFolder;
  if (FrmReport == nullptr)
    FrmReport = new TFrmReport(Defaults, this);
  else
    FrmReport->Offer(Defaults);
  FrmReport->findChild<QPushButton*>(Evidence ? "BtExportEvidence" : "BtWriteReport")->setDefault(true);
  FrmReport->show();
  FrmReport->raise();
  FrmReport->activateWindow();
}
