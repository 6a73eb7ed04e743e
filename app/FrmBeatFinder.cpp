// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmBeatFinder.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "support/MessageBoxes.h"
#include "support/Numbers.h"
#include "widgets/QtText.h"

namespace {

constexpr double Steps[] = {0.01, 0.02, 0.05, 0.1};
constexpr int DefaultStep = 2;  // 0.05 Hz
constexpr double DefaultStartOffsetHz = 0.5;

QPushButton* MakeButton(const QString& Text, const char* Name, QWidget* Parent) {
  auto* Button = new QPushButton(Text, Parent);
  Button->setObjectName(QString::fromLatin1(Name));
  Button->setAutoDefault(false);
  return Button;
}

// "0.25 Hz above the centre", "0.10 Hz below the centre", "at the centre".
QString OffsetText(double Offset) {
  if (std::fabs(Offset) < 0.0005) return QStringLiteral("at the centre");
  return QtText(DisplayFixed(std::fabs(Offset))) +
         (Offset > 0 ? QStringLiteral(" Hz above the centre") : QStringLiteral(" Hz below the centre"));
}

}  // namespace

TFrmBeatFinder::TFrmBeatFinder(AudioOut& Output, BeatFinderLinks Links, QWidget* Parent)
    : QDialog(Parent), Tones(Output), Links(std::move(Links)) {
  setObjectName(QStringLiteral("FrmBeatFinder"));
  setWindowTitle(QStringLiteral("Beat finder"));
  auto* Layout = new QVBoxLayout(this);
  auto* LbHowTo = new QLabel(
      QStringLiteral("A tone a little beside the hum makes slow beats with it: the sound swells and "
                     "fades as often per second as the two differ in hertz. Move the tone with "
                     "Lower and Higher (or the arrow keys; with Shift by 0.01 Hz): the beats slow "
                     "down as it nears the hum and stop where it equals the hum."),
      this);
  LbHowTo->setObjectName(QStringLiteral("LbHowTo"));
  LbHowTo->setWordWrap(true);
  Layout->addWidget(LbHowTo);
  LbCentre = new QLabel(this);
  LbCentre->setObjectName(QStringLiteral("LbCentre"));
  Layout->addWidget(LbCentre);

  auto* Start = new QFormLayout;
  auto* StartRow = new QHBoxLayout;
  SpStartOffset = new QDoubleSpinBox(this);
  SpStartOffset->setObjectName(QStringLiteral("SpStartOffset"));
  SpStartOffset->setAccessibleName(QStringLiteral("Start offset"));
  SpStartOffset->setAccessibleDescription(QStringLiteral("in hertz, from the centre frequency"));
  SpStartOffset->setRange(MinStartOffsetHz, MaxBeatOffsetHz);
  SpStartOffset->setSingleStep(0.05);
  SpStartOffset->setDecimals(2);
  SpStartOffset->setSuffix(QStringLiteral(" Hz"));
  SpStartOffset->setValue(DefaultStartOffsetHz);
  CbDirection = new QComboBox(this);
  CbDirection->setObjectName(QStringLiteral("CbDirection"));
  CbDirection->setAccessibleName(QStringLiteral("Start direction"));
  CbDirection->setAccessibleDescription(QStringLiteral("whether the tone starts above or below the centre frequency"));
  CbDirection->addItems({QStringLiteral("above the centre"), QStringLiteral("below the centre")});
  StartRow->addWidget(SpStartOffset);
  StartRow->addWidget(CbDirection);
  Start->addRow(QStringLiteral("Start the tone"), StartRow);
  CbStep = new QComboBox(this);
  CbStep->setObjectName(QStringLiteral("CbStep"));
  CbStep->setAccessibleName(QStringLiteral("Step"));
  CbStep->setAccessibleDescription(QStringLiteral("how far Lower and Higher move the tone, in hertz"));
  for (const double Hz : Steps) CbStep->addItem(QtText(DisplayFixed(Hz)) + QStringLiteral(" Hz"));
  CbStep->setCurrentIndex(DefaultStep);
  Start->addRow(QStringLiteral("Step"), CbStep);
  Layout->addLayout(Start);

  auto* Stepping = new QHBoxLayout;
  BtLower = MakeButton(QStringLiteral("◀ &Lower"), "BtLower", this);
  LbTone = new QLabel(this);
  LbTone->setObjectName(QStringLiteral("LbTone"));
  LbTone->setAlignment(Qt::AlignCenter);
  BtHigher = MakeButton(QStringLiteral("&Higher ▶"), "BtHigher", this);
  // Named without the arrows, which a screen reader would read out.
  BtLower->setAccessibleName(QStringLiteral("Lower"));
  BtLower->setAccessibleDescription(QStringLiteral("moves the tone one step down"));
  BtHigher->setAccessibleName(QStringLiteral("Higher"));
  BtHigher->setAccessibleDescription(QStringLiteral("moves the tone one step up"));
  Stepping->addWidget(BtLower);
  Stepping->addWidget(LbTone, 1);
  Stepping->addWidget(BtHigher);
  Layout->addLayout(Stepping);

  auto* Sounds = new QHBoxLayout;
  BtPlayTone = MakeButton(QStringLiteral("&Play tone"), "BtPlayTone", this);
  BtDemonstration = MakeButton(QStringLiteral("&Demonstration"), "BtDemonstration", this);
  BtDemonstration->setToolTip(QStringLiteral("Plays the centre and the tone together: the beats you listen for"));
  BtStop = MakeButton(QStringLiteral("St&op"), "BtStop", this);
  Sounds->addWidget(BtPlayTone);
  Sounds->addWidget(BtDemonstration);
  Sounds->addWidget(BtStop);
  Layout->addLayout(Sounds);
  LbPlaying = new QLabel(this);
  LbPlaying->setObjectName(QStringLiteral("LbPlaying"));
  LbPlaying->setWordWrap(true);
  Layout->addWidget(LbPlaying);

  auto* Answers = new QHBoxLayout;
  BtBeatsStopped = MakeButton(QStringLiteral("The beats &stopped"), "BtBeatsStopped", this);
  BtNoBeats = MakeButton(QStringLiteral("&No beats at any offset"), "BtNoBeats", this);
  auto* BtClose = MakeButton(QStringLiteral("Close"), "BtClose", this);
  Answers->addWidget(BtBeatsStopped);
  Answers->addWidget(BtNoBeats);
  Answers->addStretch();
  Answers->addWidget(BtClose);
  Layout->addLayout(Answers);

  connect(SpStartOffset, &QDoubleSpinBox::valueChanged, this, &TFrmBeatFinder::StartOffsetChanged);
  connect(CbDirection, &QComboBox::currentIndexChanged, this, &TFrmBeatFinder::StartOffsetChanged);
  connect(BtLower, &QPushButton::clicked, this, [this] { Step(-1); });
  connect(BtHigher, &QPushButton::clicked, this, [this] { Step(1); });
  connect(BtPlayTone, &QPushButton::clicked, this, [this] { Play(BeatFinder::Sound::Tone); });
  connect(BtDemonstration, &QPushButton::clicked, this, [this] { Play(BeatFinder::Sound::Demonstration); });
  connect(BtStop, &QPushButton::clicked, this, &TFrmBeatFinder::StopSound);
  connect(BtBeatsStopped, &QPushButton::clicked, this, [this] { Finish(true); });
  connect(BtNoBeats, &QPushButton::clicked, this, [this] { Finish(false); });
  connect(BtClose, &QPushButton::clicked, this, &QDialog::reject);
  for (QWidget* Child : findChildren<QWidget*>()) Child->installEventFilter(this);
  BtPlayTone->setFocus();
}

bool TFrmBeatFinder::Run(double CentreHz, BeatCentreSource CentreSource) {
  Source = CentreSource;
  Recorded = false;
  Tones.Begin(CentreHz, SpStartOffset->value(), CbDirection->currentIndex() == 0);
  ShowState();
  exec();
  Tones.Stop();
  return Recorded;
}

double TFrmBeatFinder::StepHz() const { return Steps[std::clamp(CbStep->currentIndex(), 0, 3)]; }

void TFrmBeatFinder::StartOffsetChanged() {
  ShowFailure(Tones.MoveTo(SpStartOffset->value(), CbDirection->currentIndex() == 0));
  ShowState();
}

void TFrmBeatFinder::Step(int Steps) {
  ShowFailure(Tones.Step(Steps, StepHz()));
  ShowState();
}

bool TFrmBeatFinder::StepKey(const QKeyEvent& Event, const QObject* Target) {
  int Direction = 0;
  switch (Event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Minus: Direction = -1; break;
    case Qt::Key_Right:
    case Qt::Key_Plus: Direction = 1; break;
    case Qt::Key_Down: Direction = -1; [[fallthrough]];
    case Qt::Key_Up: {
      if (Direction == 0) Direction = 1;
      // The start offset and the lists keep their own Up and Down.
      const auto* Widget = qobject_cast<const QWidget*>(Target);
      for (const QWidget* Own : {static_cast<QWidget*>(SpStartOffset), static_cast<QWidget*>(CbDirection),
                                 static_cast<QWidget*>(CbStep)})
        if (Widget && (Widget == Own || Own->isAncestorOf(Widget))) return false;
      break;
    }
    default: return false;
  }
  if (Event.modifiers() & Qt::ShiftModifier) {
    ShowFailure(Tones.Step(Direction, Steps[0]));
    ShowState();
  } else {
    Step(Direction);
  }
  return true;
}

bool TFrmBeatFinder::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress && StepKey(*static_cast<QKeyEvent*>(Event), Watched)) return true;
  return QDialog::eventFilter(Watched, Event);
}

void TFrmBeatFinder::Play(BeatFinder::Sound What) {
  const double Amplitude = Links.Amplitude ? Links.Amplitude() : 0.5;
  ShowFailure(What == BeatFinder::Sound::Tone ? Tones.PlayTone(Amplitude) : Tones.PlayDemonstration(Amplitude));
  ShowState();
}

void TFrmBeatFinder::StopSound() {
  Tones.Stop();
  ShowState();
}

void TFrmBeatFinder::Finish(bool BeatsStopped) {
  BeatFinding Finding;
  Finding.CentreHz = Tones.Centre();
  Finding.Source = Source;
  Finding.BeatsStopped = BeatsStopped;
  Finding.OffsetHz = Tones.Offset();
  Finding.LowestOffsetHz = Tones.LowestOffsetPlayed().value_or(Tones.Offset());
  Finding.HighestOffsetHz = Tones.HighestOffsetPlayed().value_or(Tones.Offset());
  Tones.Stop();
  ShowState();
  if (!Links.Record || !Links.Record(Finding)) return;
  Recorded = true;
  accept();
}

void TFrmBeatFinder::keyPressEvent(QKeyEvent* Event) {
  if (!StepKey(*Event, this)) QDialog::keyPressEvent(Event);
}

void TFrmBeatFinder::ShowState() {
  const bool Hidden = Links.FrequencyHidden && Links.FrequencyHidden();
  const QString From = Source == BeatCentreSource::SpectrumPeak ? QStringLiteral("the chosen peak")
                       : Source == BeatCentreSource::SavedMatch ? QStringLiteral("the last saved match")
                                                                : QStringLiteral("the frequency set");
  LbCentre->setText(Hidden ? QStringLiteral("Centre: %1 (hidden)").arg(From)
                           : QStringLiteral("Centre: %1 Hz, %2").arg(QtText(DisplayFixed(Tones.Centre())), From));
  QString Tone = QStringLiteral("Tone ") + OffsetText(Tones.Offset());
  if (!Hidden) Tone += QStringLiteral(": %1 Hz").arg(QtText(DisplayFixed(Tones.Tone())));
  const double Beat = std::fabs(Tones.Offset());
  if (Beat >= 0.0005)
    Tone += QStringLiteral("\nwith a hum at the centre: one beat every %1 s")
                .arg(QString::number(1 / Beat, 'f', 1));
  LbTone->setText(Tone);
  switch (Tones.Playing()) {
    case BeatFinder::Sound::Nothing: LbPlaying->setText(QStringLiteral("Nothing plays.")); break;
    case BeatFinder::Sound::Tone:
      LbPlaying->setText(QStringLiteral("The tone plays. Listen for slow beats with the hum."));
      break;
    case BeatFinder::Sound::Demonstration:
      LbPlaying->setText(QStringLiteral("The demonstration plays: the centre and the tone together. These are "
                                        "the beats to listen for."));
      break;
  }
  BtStop->setEnabled(Tones.Playing() != BeatFinder::Sound::Nothing);
  // A result needs the tone to have been listened to alone.
  const bool Listened = Tones.LowestOffsetPlayed().has_value();
  BtBeatsStopped->setEnabled(Listened);
  BtNoBeats->setEnabled(Listened);
}
