// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's road to the spectrum window: a peak chosen there becomes the main
// frequency and plays, or the centre of the beat finder; "Hide" here hides the peak
// frequencies there; while the microphone listens, the hum and the stimulation are
// stopped, and offered again afterwards. The tone that sounds is marked there, and the
// keys and wheel there tune it as here.

#include <QCheckBox>
#include <QPointer>
#include <utility>

#include "app/FrmMain.h"
#include "app/FrmSpectrum.h"
#include "ui_FrmMain.h"

TFrmSpectrum& TFrmMain::ShowSpectrumWindow() {
  if (FrmSpectrum == nullptr) {
    SpectrumLinks Links;
    Links.PlayFrequency = [this](double Hz) { Hum.PlayFrequency(Hz); };
    // A guarded pointer: the box may go before the spectrum window when the program ends.
    Links.FrequencyHidden = [Box = QPointer<QCheckBox>(Form->ChBHideFreq)] {
      return Box && Box->isChecked();
    };
    Links.SoundingTone = [this]() -> std::optional<SpectrumLinks::Tone> {
      const std::optional<HumSession::SoundingTone> Sounding = Hum.Sounding();
      if (!Sounding) return std::nullopt;
      return SpectrumLinks::Tone{Sounding->Hz, Sounding->Stimulation};
    };
    Links.SessionInput = [this](QEvent* Event) { return SessionInput(Event); };
    Links.RecordingFolder = [this] { return Options.ProtocolFolder; };
    Links.SilenceForListening = [this] {
      SilencedByMicrophone = Hum.SilenceForListening();
      const char* Stopped = SilencedByMicrophone.Stimulation ? "The stimulation"
                            : SilencedByMicrophone.Hum       ? "The hum"
                                                             : nullptr;
      return Stopped ? std::string(Stopped) + " is stopped while the microphone listens."
                     : std::string();
    };
    Links.ListeningEnded = [this] { Hum.OfferToResume(std::exchange(SilencedByMicrophone, {})); };
    Links.FindBeats = [this](double Hz) { RunBeatFinder(Hz, BeatCentreSource::SpectrumPeak); };
    FrmSpectrum = new TFrmSpectrum(std::move(Links), this);
    FrmSpectrum->FollowTone();
  }
  FrmSpectrum->show();
  FrmSpectrum->raise();
  FrmSpectrum->activateWindow();
  return *FrmSpectrum;
}
