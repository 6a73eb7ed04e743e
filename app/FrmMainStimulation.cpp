// The stimulation: a tone of its own frequency and volume that replaces the hum for a set
// time, measured on a monotonic clock, while the ticks of a 10 ms timer fill a pie gauge.

#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "app/BusyStatus.h"
#include "app/FrmMain.h"
#include "app/PieGauge.h"
#include "audio/SoundPlayer.h"
#include "session/StimulationCount.h"
#include "settings/Options.h"
#include "support/MessageBoxes.h"
#include "support/Paths.h"
#include "ui_FrmMain.h"

void TFrmMain::SetUpStimulation() {
  TiStimulation = new QTimer(this);
  TiStimulation->setObjectName(QStringLiteral("TiStimulation"));
  TiStimulation->setInterval(10);
  connect(TiStimulation, &QTimer::timeout, this, &TFrmMain::TiStimulationTimer);
  connect(Form->BtStartStimulation, &QPushButton::clicked, this,
          &TFrmMain::BtStartStimulationClick);
}

std::string TFrmMain::StimulationFileName() {
  return Options.TempFolder + PathDelimiter() + "Stimulation.wav";
}

void TFrmMain::StartStimulation() {
  {
    const BusyStatus Busy(Form->StatusBar, QStringLiteral("Calculating Stimulating Wave .."));
    Form->StatusBar->showMessage(QStringLiteral("Calculating stimulating wavefile"));
    if (Options.StimulationFrequency >= MaxFrequency) {
      ErrorBox(FrequencyTooHighText("Stimulation Frequency"), "Error");
      return;
    }
    int32_t Status = 0;
    StimulationWave.GenerateSinus(Options.StimulationFrequency, 0.1,
                                  Options.StimulationVolume * 0.7, 0, Status);
    if (Status != 0) return;
    // A failed write has been reported; the player gets whatever file it finds.
    StimulationWave.SaveToFile(StimulationFileName(), Status, FileDurability::Scratch);
  }
  SoundPlayer& Player = SoundPlayer::Instance();
  Player.Stop();
  Player.Loop(StimulationFileName());
  Stimulating = true;
  StimulationTicks = 0;
  StimulationStart = StimulationClock();
  StimulationTickTotal = TickTotalFor(Options.StimulationTime, TiStimulation->interval());
  TiStimulation->start();
  Form->GaStimulation->show();
  Form->StatusBar->showMessage(QStringLiteral("Stimulating ..."));
  ShowSoundState();
}

void TFrmMain::StopStimulation() {
  TiStimulation->stop();
  SoundPlayer::Instance().Stop();
  Stimulating = false;
  Form->GaStimulation->hide();
  Form->StatusBar->clearMessage();
  ShowSoundState();
}

void TFrmMain::TiStimulationTimer() {
  StimulationTicks = TicksIn(StimulationClock() - StimulationStart, TiStimulation->interval());
  if (StimulationTicks >= StimulationTickTotal) {
    StopStimulation();
    if (Playing) CalculateWave();
  }
  Form->GaStimulation->SetProgress(TickPercent(StimulationTicks, StimulationTickTotal));
}

void TFrmMain::BtStartStimulationClick() { StartStimulation(); }
