// Sound profiles (the sound and envelope parameters in a small ini file) and the export
// of the current hum as a WAV file.

#include "app/FrmMain.h"
#include "settings/Options.h"
#include "settings/SoundProfile.h"
#include "support/AppPaths.h"
#include "support/Paths.h"
#include "support/UserDialogs.h"
#include "ui_FrmMain.h"

namespace {
const char* const ProfileFilter = "Veltrone *.VT|*.VT";
}

void TFrmMain::ConnectProfileHandlers() {
  connect(Form->Load1, &QAction::triggered, this, &TFrmMain::Load1Click);
  connect(Form->SaveProfile1, &QAction::triggered, this, &TFrmMain::SaveProfile1Click);
  connect(Form->SaveWavefile1, &QAction::triggered, this, &TFrmMain::SaveWavefile1Click);
}

void TFrmMain::SaveProfile1Click() {
  // Without a protocol folder the profile goes to the user's documents.
  if (!IsExistingFolder(Options.ProtocolFolder)) Options.ProtocolFolder = DefaultDocumentsFolder();
  const std::string DefaultName = UniqueFileName(Options.ProtocolFolder + PathDelimiter() +
                                                 "Soundprofile_" + DateForFileName() + "_.vt");
  const std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(
      {FileDialogKind::Save, "Save sound profile", ProfileFilter, ExtractName(DefaultName),
       ExtractFolder(DefaultName)});
  if (!Chosen || !ConfirmOverwrite(*Chosen)) return;
  WriteProfile(*Chosen);
}

void TFrmMain::WriteProfile(const std::string& FileName) {
  WriteSoundProfile(FileName, Options, Frequency);
}

void TFrmMain::Load1Click() {
  FileDialogRequest Request{FileDialogKind::Open, "Load Sound Profile", ProfileFilter, {}, {}};
  // At first the setting holds a folder, later the last profile loaded.
  if (IsExistingFile(Options.LastProfilePath))
    Request.FileName = Options.LastProfilePath;
  else
    Request.InitialFolder = Options.LastProfilePath;
  const std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(Request);
  if (!Chosen) return;
  Options.LastProfilePath = *Chosen;
  ReadProfile(*Chosen);
}

void TFrmMain::ReadProfile(const std::string& FileName) {
  ReadSoundProfile(FileName, Options, Frequency);
  ShowSettings();
  SetFreq();
}

void TFrmMain::SaveWavefile1Click() {
  if (!IsExistingFolder(Options.ProtocolFolder)) Options.ProtocolFolder = Options.TempFolder;
  const std::string DefaultName =
      UniqueFileName(Options.ProtocolFolder + PathDelimiter() + "HumSound_.wav");
  const std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(
      {FileDialogKind::Save, "Save Wavefile", "Wavefile *.wav|*.wav", DefaultName,
       ExtractFolder(DefaultName)});
  if (!Chosen || !ConfirmOverwrite(*Chosen)) return;
  // The samples as last computed; a failed write has been reported by the writer.
  int32_t Status = 0;
  Wave.SaveToFile(*Chosen, Status);
}
