// The results window and the octave check of the Protocol menu. The octave check plays
// the main frequency, its octave below and its octave above in random order as tones A,
// B and C, asks which one matches the hum best, and writes the answer into the protocol
// as a "#" line.

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "app/BusyStatus.h"
#include "app/FrmMain.h"
#include "app/FrmOctaveCheck.h"
#include "widgets/HelpViewer.h"
#include "audio/SoundPlayer.h"
#include "app/FrmResults.h"
#include "protocol/OctaveCheckLine.h"
#include "settings/Options.h"
#include "support/Locale.h"
#include "support/MessageBoxes.h"
#include "support/Paths.h"
#include "support/Random.h"
#include "ui_FrmMain.h"

namespace {

constexpr double ToneSeconds = 2;
constexpr double GapSeconds = 0.5;
// Silence after the last tone, so that the player is stopped in silence.
constexpr double TailSeconds = 1;

}  // namespace

void TFrmMain::SetUpResultsMenu() {
  auto* Results1 = new QAction(QStringLiteral("&Results..."), this);
  Results1->setObjectName(QStringLiteral("Results1"));
  auto* OctaveCheck1 = new QAction(QStringLiteral("&Octave check"), this);
  OctaveCheck1->setObjectName(QStringLiteral("OctaveCheck1"));
  OctaveCheck1->setShortcut(Qt::Key_F11);
  Form->Protocol1->addSeparator();
  Form->Protocol1->addAction(Results1);
  Form->Protocol1->addAction(OctaveCheck1);
  HelpViewer::SetHelpContext(Results1, 122);
  HelpViewer::SetHelpContext(OctaveCheck1, 122);
  connect(Results1, &QAction::triggered, this, &TFrmMain::Results1Click);
  connect(OctaveCheck1, &QAction::triggered, this, &TFrmMain::OctaveCheck1Click);

  FrmOctaveCheck = new TFrmOctaveCheck(this);
  HelpViewer::SetHelpContext(FrmOctaveCheck, 122);
  FrmOctaveCheck->PlayTones = [this] { PlayOctaveCheck(); };
  TiOctaveCheck = new QTimer(this);
  TiOctaveCheck->setObjectName(QStringLiteral("TiOctaveCheck"));
  TiOctaveCheck->setSingleShot(true);
  connect(TiOctaveCheck, &QTimer::timeout, this, [] { SoundPlayer::Instance().Stop(); });
}

void TFrmMain::Results1Click() {
  if (!FrmResults) {
    FrmResults = new TFrmResults(this);
    HelpViewer::SetHelpContext(FrmResults, 122);
  }
  // The open protocol first: the session under way is what the user most likely wants.
  if (FrmResults->Protocols().empty() && ProtocolOpen)
    FrmResults->OpenFiles({ProtocolFile.FileName()});
  FrmResults->show();
  FrmResults->raise();
  FrmResults->activateWindow();
}

std::string TFrmMain::OctaveCheckFileName() {
  return Options.TempFolder + PathDelimiter() + "OctaveCheck.wav";
}

void TFrmMain::OctaveCheck1Click() {
  if (!ProtocolOpen) {
    if (!QuestionBox("Start a new protocol?")) return;
    int32_t Result = 0;
    StartProtocol(Result);
    if (Result != 0) return;
  }
  int32_t Status = 0;
  ReadEnvelopeParams(Status);
  if (Status != 0) return;

  std::array<double, 3> Tones = {Frequency, Frequency / 2, Frequency * 2};
  Randomize();
  for (int32_t I = 2; I > 0; --I) std::swap(Tones[I], Tones[RandomInt(I + 1)]);
  if (!CalculateOctaveCheck(Tones)) return;

  const bool WasPlaying = Playing;
  StopPlaying();
  const std::optional<int> Answer = FrmOctaveCheck->Ask(Tones, Options.HideFrequency);
  TiOctaveCheck->stop();
  SoundPlayer::Instance().Stop();
  // A line that did not reach the file has been reported.
  if (Answer) ProtocolFile.AppendNote(FormatOctaveCheckLine({LongTimeNow(), Tones, *Answer}));
  if (WasPlaying) CalculateWave();
}

bool TFrmMain::CalculateOctaveCheck(const std::array<double, 3>& Tones) {
  if (CheckFolder(Options.TempFolder, TempFolderDescription) != 0) return false;
  const BusyStatus Busy(Form->StatusBar, QStringLiteral("Calculating octave check tones .."));
  TWave Sequence;
  TEnvelope ToneEnvelope;  // of its own, so that the hum keeps its random course
  const std::vector<int16_t> Gap(static_cast<size_t>(GapSeconds * Sequence.SampleRate), 0);
  int32_t Status = 0;
  for (size_t I = 0; I < Tones.size(); ++I) {
    TWave Tone;
    Tone.GenerateSinus(Tones[I], ToneSeconds, Volume * 0.7, Options.TransitionTime, Status);
    if (Status != 0) return false;
    if (Options.EnvOn) {
      ToneEnvelope.AdaptToWave(Tone);
      ToneEnvelope.GenerateIfChanged(Options.EnvPeaksPerSecond, Options.EnvMinHeight,
                                     Options.EnvMaxHeight, Options.EnvMinLength,
                                     Options.EnvMaxLength, Options.EnvMinTransition,
                                     Options.EnvMaxTransition, Options.EnvSpeed, Status);
      if (Status == 0) ToneEnvelope.DeformWave(Tone, Status);
      if (Status != 0) return false;
    }
    if (I > 0) Sequence.Left.insert(Sequence.Left.end(), Gap.begin(), Gap.end());
    Sequence.Left.insert(Sequence.Left.end(), Tone.Left.begin(), Tone.Left.begin() + Tone.SampleCount);
  }
  OctaveCheckMilliseconds =
      static_cast<int>(1000.0 * static_cast<double>(Sequence.Left.size()) / Sequence.SampleRate);
  Sequence.Left.resize(Sequence.Left.size() + static_cast<size_t>(TailSeconds * Sequence.SampleRate), 0);
  Sequence.SampleCount = static_cast<int32_t>(Sequence.Left.size());
  Sequence.DataSize = Sequence.SampleCount * (Sequence.BitsPerSample / 8);
  Sequence.SaveToFile(OctaveCheckFileName(), Status, FileDurability::Scratch);
  return Status == 0;
}

// Loops the tone file and stops it in the silence after the last tone, so that the
// window stays responsive while the tones play.
void TFrmMain::PlayOctaveCheck() {
  SoundPlayer& Player = SoundPlayer::Instance();
  Player.Stop();
  Playing = false;
  Player.Loop(OctaveCheckFileName());
  TiOctaveCheck->start(OctaveCheckMilliseconds + 250);
}
