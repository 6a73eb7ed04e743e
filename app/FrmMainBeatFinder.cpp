// SPDX-License-Identifier: GPL-3.0-or-later
// The beat finder of the Run menu and of the spectrum window: its tones play through the
// window's output in place of the hum, and its result goes into the session's protocol.

#include "app/FrmBeatFinder.h"
#include "app/FrmMain.h"
#include "session/HumFigures.h"
#include "widgets/HelpViewer.h"

void TFrmMain::RunBeatFinder(double CentreHz, BeatCentreSource Source) {
  if (!FrmBeatFinder) {
    BeatFinderLinks Links;
    Links.Amplitude = [this] { return Hum.Volume() * AmplitudePerVolume; };
    Links.FrequencyHidden = [this] { return Options.HideFrequency; };
    Links.Record = [this](const BeatFinding& Finding) { return Hum.RecordBeatFinding(Finding); };
    FrmBeatFinder = new TFrmBeatFinder(Sound, std::move(Links), this);
    HelpViewer::SetHelpContext(FrmBeatFinder, 124);
  }
  const bool WasPlaying = Hum.Playing();
  Hum.StopPlaying();
  FrmBeatFinder->Run(CentreHz, Source);
  if (WasPlaying) Hum.CalculateWave();
}
