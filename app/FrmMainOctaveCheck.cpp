// SPDX-License-Identifier: GPL-3.0-or-later
// The results window and the octave check of the Protocol menu. The octave check plays
// the main frequency, its octave below and its octave above in random order as tones A,
// B and C, asks which one matches the hum best, and writes the answer into the protocol.

#include <QTimer>

#include "app/FrmMain.h"
#include "app/FrmOctaveCheck.h"
#include "app/FrmResults.h"
#include "widgets/HelpViewer.h"

void TFrmMain::OpenResults() {
  if (!FrmResults) {
    FrmResults = new TFrmResults(Options, this);
    HelpViewer::SetHelpContext(FrmResults, 122);
  }
  // The open protocol first: the session under way is what the user most likely wants.
  if (FrmResults->Protocols().empty() && Hum.ProtocolOpen())
    FrmResults->OpenFiles({Hum.ProtocolFileName()});
  FrmResults->show();
  FrmResults->raise();
  FrmResults->activateWindow();
}

void TFrmMain::RunOctaveCheck() {
  const std::optional<std::array<double, 3>> Tones = Hum.PrepareOctaveCheck();
  if (!Tones) return;
  const bool WasPlaying = Hum.Playing();
  Hum.StopPlaying();
  const std::optional<int> Answer = OctaveCheckDialog().Ask(*Tones, Options.HideFrequency);
  TiOctaveCheck->stop();
  Hum.FinishOctaveCheck(*Tones, Answer, WasPlaying);
}
