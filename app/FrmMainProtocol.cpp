// The frequency protocol: a text file that records each frequency at which the listener
// matched the hum, with a confirmation beep and an optional random step afterwards.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <chrono>

#include "app/BusyStatus.h"
#include "session/FrequencyJump.h"
#include "app/FrmMain.h"
#include "audio/SoundPlayer.h"
#include "audio/WaveReader.h"
#include "settings/Options.h"
#include "support/Locale.h"
#include "support/MessageBoxes.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "support/UserDialogs.h"
#include "ui_FrmMain.h"

namespace {

// The silence between the two confirmation beeps, so that a save is heard as a double
// beep and not as one long tone.
constexpr std::chrono::milliseconds BeepPause{60};

}  // namespace

void TFrmMain::ConnectProtocolHandlers() {
  connect(Form->Start1, &QAction::triggered, this, &TFrmMain::Start1Click);
  connect(Form->End1, &QAction::triggered, this, &TFrmMain::End1Click);
  connect(Form->BtSaveFreq, &QPushButton::clicked, this, &TFrmMain::BtSaveFreqClick);
}

std::string TFrmMain::BeepFileName() { return Options.TempFolder + PathDelimiter() + "Beep.wav"; }

void TFrmMain::UpdateProtocolStatus() {
  if (ProtocolOpen) {
    Form->LbProtocolStatus->setText(QStringLiteral("%1. test running").arg(TestNumber));
    setWindowTitle("Veltrone - " + QString::fromStdString(ExtractName(ProtocolFile.FileName())));
  } else {
    Form->LbProtocolStatus->clear();
    setWindowTitle(QStringLiteral("Veltrone"));
  }
}

void TFrmMain::StartProtocol(int32_t& Result) {
  Result = -1;
  const std::string Today = ShortDateNow();
  if (ProtocolOpen) {
    ErrorBox("Protocol \"" + ExtractName(ProtocolFile.FileName()) + "\" is still open.\r\r" +
                 "Select File/Protocol/End before starting a new session.",
             "Error");
    return;
  }
  if (!IsExistingFolder(Options.ProtocolFolder)) Options.ProtocolFolder = Options.TempFolder;
  const std::string DefaultName = UniqueFileName(Options.ProtocolFolder + PathDelimiter() +
                                                 "HumProtocol_" + DateForFileName() + "_.txt");
  const std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(
      {FileDialogKind::Save, "Save protocol file", "ASCII Text|*.txt", DefaultName,
       ExtractFolder(DefaultName)});
  if (!Chosen || !ConfirmOverwrite(*Chosen)) return;
  // A file that could not be created has been reported; no protocol is open then.
  if (!ProtocolFile.Create(*Chosen, Today)) return;
  Result = 0;
  TestNumber = 1;
  ProtocolOpen = true;
  Form->ChBHideFreq->setEnabled(false);
  Form->ChBHideFreq->setToolTip(QStringLiteral("Disabled while protocol running."));
  UpdateProtocolStatus();
}

void TFrmMain::SaveFrequency() {
  if (!ProtocolOpen) {
    if (!QuestionBox("Start a new protocol?")) return;
    int32_t Result = 0;
    StartProtocol(Result);
    if (Result != 0) return;
  }
  // A line that did not reach the file has been reported: no beep, no step.
  if (!ProtocolFile.AppendLine(LongTimeNow(), DisplayFixed(Frequency))) return;
  SoundPlayer::Instance().Stop();
  Playing = false;
  ++TestNumber;
  UpdateProtocolStatus();
  PlayBeep();
  if (Options.ChangeFrequency) Frequency = RandomJump(Frequency);
  SetFreq();
}

void TFrmMain::EndProtocol() {
  StopPlaying();
  // A failure to close has been reported; the protocol counts as ended all the same.
  ProtocolFile.Close();
  TestNumber = 0;
  ProtocolOpen = false;
  Form->ChBHideFreq->setEnabled(true);
  Form->ChBHideFreq->setToolTip(QString());
  UpdateProtocolStatus();
}

void TFrmMain::CalculateBeep() {
  if (CheckFolder(Options.TempFolder, TempFolderDescription) != 0) return;
  const BusyStatus Busy(Form->StatusBar, QStringLiteral("Calculating beep wave .."));
  // Replaces the hum in Wave; the SetFreq that ends a save computes the hum again.
  int32_t Status = 0;
  Wave.GenerateSinus(2640, 0.1, 0.01, 0.02, Status);
  Wave.SaveToFile(BeepFileName(), Status, FileDurability::Scratch);
}

void TFrmMain::PlayBeep() {
  // A beep file left by an earlier run is reused when it can be played; one that is
  // missing or damaged is made again.
  if (WaveReader().ReadFile(BeepFileName()) != WaveReader::Outcome::Read) CalculateBeep();
  SoundPlayer& Player = SoundPlayer::Instance();
  Player.Stop();
  Playing = false;
  // A beep that could not be played has been reported once; the second is not tried.
  if (Player.PlayOnce(BeepFileName())) Player.PlayOnce(BeepFileName(), BeepPause);
}

void TFrmMain::Start1Click() {
  int32_t Ignored = 0;
  StartProtocol(Ignored);
}

void TFrmMain::End1Click() {
  if (ProtocolOpen)
    EndProtocol();
  else
    ErrorBox("Start Protocol first!", "Error");
}

void TFrmMain::BtSaveFreqClick() { SaveFrequency(); }
