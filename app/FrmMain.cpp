// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's life, the view of the session's state, and the menus and buttons
// that become its commands.

#include "app/FrmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/FrmAbout.h"
#include "app/FrmBatch.h"
#include "app/FrmDiary.h"
#include "app/FrmOctaveCheck.h"
#include "app/FrmOptions.h"
#include "app/FrmResults.h"
#include "app/FrmSpectrum.h"
#include "app/MediaIcons.h"
#include "app/NavyInk.h"
#include "session/HumFigures.h"
#include "settings/SoundProfile.h"
#include "support/AppPaths.h"
#include "support/MessageBoxes.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "ui_FrmMain.h"
#include "widgets/HelpViewer.h"
#include "widgets/QtText.h"

TFrmMain::TFrmMain(QWidget* Parent)
    : QMainWindow(Parent), Hum(Options, Sound, *this), Form(std::make_unique<Ui::TFrmMain>()) {
  Form->setupUi(this);
  SetUpControls();
  SetUpMenus();
  ConnectHandlers();
  SetHelpContexts();

  Hum.LoadSettings();
  ShowFrequency();
  ShowEnvelopeSettings();
  StateChanged();
  SetStyle();

  qApp->installEventFilter(this);
}

TFrmMain::~TFrmMain() {
  // The filter uses Hum and Form, so it has to go before the members are destroyed.
  qApp->removeEventFilter(this);
  // Done in the destructor's body, while Options, Hum and Form are all still alive.
  Hum.SaveSettings();
}

void TFrmMain::SetUpControls() {
  SetMediaIcons();
  // Checked shows which of the two is in effect.
  Form->BtStart->setCheckable(true);
  Form->BtStop->setCheckable(true);

  // Hiding the frequency field or the gauge must not move the other controls.
  for (QWidget* Hideable : std::initializer_list<QWidget*>{
           Form->EdFreq, Form->GaStimulation, Form->LbLoopFrequency, Form->LbNoDevice}) {
    QSizePolicy Policy = Hideable->sizePolicy();
    Policy.setRetainSizeWhenHidden(true);
    Hideable->setSizePolicy(Policy);
  }
  Form->GaStimulation->hide();
  // Room for the longest frequency text (8 digits, the point and two decimals) and for an
  // envelope value, in the font the desktop gives.
  Form->EdFreq->setFixedWidth(std::max(Form->EdFreq->width(), WidthForText(*Form->EdFreq, "88888888.888")));
  for (QLineEdit* Field : EnvelopeFields()) Field->setFixedWidth(WidthForText(*Field, "88.888"));
  Form->LbLoopFrequency->hide();
  Form->LbNoDevice->hide();
  // Room for the longest level and state texts, so that the row does not move.
  Form->LbLevel->setMinimumWidth(Form->LbLevel->fontMetrics().horizontalAdvance(
      QtText(LevelText(0.01)) + QStringLiteral("  ")));
  Form->LbPlayState->setMinimumWidth(
      Form->LbPlayState->fontMetrics().horizontalAdvance(QStringLiteral("Stimulation plays  ")));
  QPalette Notice = Form->LbNoDevice->palette();
  Notice.setColor(QPalette::WindowText, QColor(220, 30, 30));
  Form->LbNoDevice->setPalette(Notice);
  // Room for the protocol state; a form file cannot hold a text of blanks only.
  Form->LbProtocolStatus->setText(QString(24, QLatin1Char(' ')));

  TiStimulation = new QTimer(this);
  TiStimulation->setObjectName(QStringLiteral("TiStimulation"));
  TiStimulation->setInterval(HumSession::StimulationTickMs);
  TiOctaveCheck = new QTimer(this);
  TiOctaveCheck->setObjectName(QStringLiteral("TiOctaveCheck"));
  TiOctaveCheck->setSingleShot(true);

  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
}

void TFrmMain::ConnectHandlers() {
  // Start has a method of its own because the envelope fields must be read before the session may
  // play; the other buttons pass straight to the session.
  connect(Form->BtStart, &QPushButton::clicked, this, &TFrmMain::BtStartClick);
  connect(Form->BtStop, &QPushButton::clicked, this, [this] { Hum.StopPlaying(); });
  // The same step as F5 and F6 without Shift or Ctrl.
  connect(Form->BtUp, &QPushButton::clicked, this, [this] { Hum.FreqUp(1); });
  connect(Form->BtDown, &QPushButton::clicked, this, [this] { Hum.FreqDown(1); });
  connect(Form->BtOctaveUp, &QPushButton::clicked, this, [this] { Hum.OctaveUp(); });
  connect(Form->BtOctaveDown, &QPushButton::clicked, this, [this] { Hum.OctaveDown(); });
  // Half the step of F3 and F4, which change the volume by 0.1 when no modifier is held.
  connect(Form->BtVolumeUp, &QPushButton::clicked, this, [this] { Hum.VolumeUp(0.05); });
  connect(Form->BtVolumeDown, &QPushButton::clicked, this, [this] { Hum.VolumeDown(0.05); });
  connect(Form->BtGenerateNewEnvelope, &QPushButton::clicked, this,
          [this] { Hum.GenerateNewEnvelope(); });
  connect(Form->BtSaveFreq, &QPushButton::clicked, this, [this] { Hum.SaveFrequency(); });
  connect(Form->BtStartStimulation, &QPushButton::clicked, this,
          [this] { Hum.StartStimulation(); });
  // Like the check boxes of the original toolkit, these also fire when the program
  // changes their state.
  connect(Form->ChBEnvOn, &QCheckBox::toggled, this, [this] { Hum.EnvelopeSwitched(); });
  // This runs for a click and also for setChecked in FormShow, if that changes the box. The
  // session is told before SetStyle, which goes by Options.HideFrequency.
  connect(Form->ChBHideFreq, &QCheckBox::toggled, this, [this](bool Hidden) {
    Hum.SetFrequencyHidden(Hidden);
    SetStyle();
    // The windows that show frequencies follow at once.
    if (FrmSpectrum) FrmSpectrum->FollowHide();
    if (FrmResults) FrmResults->FollowHide();
  });
  // The session reads the envelope fields again only after they changed (ShowEnvelopeSettings
  // clears the mark after filling them from the settings).
  for (QLineEdit* Field : EnvelopeFields())
    connect(Field, &QLineEdit::textChanged, this, [this] { EnvelopeEdited = true; });

  // The session does not time the stimulation itself: each timeout here gives it one tick.
  connect(TiStimulation, &QTimer::timeout, this, &TFrmMain::TiStimulationTimer);
  connect(TiOctaveCheck, &QTimer::timeout, this, [this] { Hum.StopOutput(); });
}

void TFrmMain::SetUpMenus() {
  connect(Form->Quit1, &QAction::triggered, this, &QWidget::close);
  connect(Form->VeltroneHelp1, &QAction::triggered, this,
          [] { HelpViewer::ShowTopic("Content"); });
  connect(Form->HelpParametersofEnvelope1, &QAction::triggered, this,
          [] { HelpViewer::ShowTopic("Envelope"); });
  connect(Form->HelpKeyboard1, &QAction::triggered, this,
          [] { HelpViewer::ShowTopic("Keyboard"); });
  connect(Form->About2, &QAction::triggered, this, [this] { AboutBox().exec(); });
  connect(Form->Start1, &QAction::triggered, this, [this] { Hum.StartProtocol(); });
  connect(Form->End1, &QAction::triggered, this, [this] {
    if (Hum.ProtocolOpen())
      Hum.EndProtocol();
    else
      ErrorBox("Start Protocol first!", "Error");
  });
  connect(Form->Load1, &QAction::triggered, this, [this] { Hum.LoadProfile(); });
  connect(Form->SaveProfile1, &QAction::triggered, this, [this] { Hum.SaveProfile(); });
  connect(Form->SaveWavefile1, &QAction::triggered, this, [this] { Hum.SaveWavefile(); });
  connect(Form->Options1, &QAction::triggered, this, &TFrmMain::OpenOptions);
  connect(Form->Batchmode1, &QAction::triggered, this, &TFrmMain::OpenBatch);
  connect(Form->AnalyseRecording1, &QAction::triggered, this,
          [this] { ShowSpectrumWindow().OpenRecording(); });
  connect(Form->ListenWithMicrophone1, &QAction::triggered, this,
          [this] { ShowSpectrumWindow().StartRecording(); });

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
  connect(Results1, &QAction::triggered, this, &TFrmMain::OpenResults);

  // F12 opens the diary from anywhere in this window: noting the hum takes two clicks.
  auto* HumDiary1 = new QAction(QStringLiteral("Hum &diary…"), this);
  HumDiary1->setObjectName(QStringLiteral("HumDiary1"));
  HumDiary1->setShortcut(Qt::Key_F12);
  Form->Run1->addSeparator();
  Form->Run1->addAction(HumDiary1);

  auto* BeatFinder1 = new QAction(QStringLiteral("Beat &finder…"), this);
  BeatFinder1->setObjectName(QStringLiteral("BeatFinder1"));
  Form->Run1->insertAction(HumDiary1, BeatFinder1);
  HelpViewer::SetHelpContext(BeatFinder1, 124);
  connect(BeatFinder1, &QAction::triggered, this, [this] {
    const HumSession::BeatCentre Centre = Hum.BeatFinderCentre();
    RunBeatFinder(Centre.Hz, Centre.Source);
  });
  HelpViewer::SetHelpContext(HumDiary1, 123);
  connect(HumDiary1, &QAction::triggered, this, &TFrmMain::OpenDiary);

  auto* Report1 = new QAction(QStringLiteral("&Report…"), this);
  Report1->setObjectName(QStringLiteral("Report1"));
  auto* ExportEvidence1 = new QAction(QStringLiteral("E&xport evidence…"), this);
  ExportEvidence1->setObjectName(QStringLiteral("ExportEvidence1"));
  Form->File1->insertActions(Form->Quit1, {Report1, ExportEvidence1});
  Form->File1->insertSeparator(Form->Quit1);
  HelpViewer::SetHelpContext(Report1, 130);
  HelpViewer::SetHelpContext(ExportEvidence1, 130);
  connect(Report1, &QAction::triggered, this, [this] { OpenReport(false); });
  connect(ExportEvidence1, &QAction::triggered, this, [this] { OpenReport(true); });
  connect(OctaveCheck1, &QAction::triggered, this, &TFrmMain::RunOctaveCheck);
}

// Only what the form file defines is numbered here; the actions created in code get their help
// numbers in SetUpMenus or where their window is made.
void TFrmMain::SetHelpContexts() {
  HelpViewer::SetHelpContext(this, 100);
  for (QMenu* Menu : {Form->File1, Form->Edit1, Form->Run1, Form->Help1})
    HelpViewer::SetHelpContext(Menu->menuAction(), 100);
  HelpViewer::SetHelpContext(Form->Options1, 100);
  HelpViewer::SetHelpContext(Form->VeltroneHelp1, 100);
  HelpViewer::SetHelpContext(Form->GBEnvelope, 102);
  HelpViewer::SetHelpContext(Form->HelpParametersofEnvelope1, 102);
  HelpViewer::SetHelpContext(Form->Protocol1->menuAction(), 103);
  HelpViewer::SetHelpContext(Form->Start1, 103);
  HelpViewer::SetHelpContext(Form->End1, 103);
  HelpViewer::SetHelpContext(Form->Load1, 104);
  HelpViewer::SetHelpContext(Form->SaveProfile1, 104);
  HelpViewer::SetHelpContext(Form->Batchmode1, 105);
  HelpViewer::SetHelpContext(Form->AnalyseRecording1, 120);
  HelpViewer::SetHelpContext(Form->ListenWithMicrophone1, 121);
  HelpViewer::SetHelpContext(Form->HelpKeyboard1, 107);
  HelpViewer::SetHelpContext(Form->BtStartStimulation, 108);
}

// --- life of the window ---

void TFrmMain::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // Spontaneous show events come from the window system (e.g. un-minimising).
  if (!Event->spontaneous()) FormShow();
}

void TFrmMain::FormShow() {
  if (FirstShow &&
      (!Options.AboutBoxShowed ||
       !NearlyEqual(static_cast<float>(ProgramVersion), static_cast<float>(Options.Version))))
    AboutBox().exec();
  if (!IsExistingFolder(Options.TempFolder)) {
    InfoBox("The program needs a folder to store temporary data.", "Info");
    OptionsDialog().SelectPathsPage();
    OptionsDialog().exec();
  }
  if (!IsExistingFolder(Options.BatchFolder)) Options.BatchFolder = Options.TempFolder;
  if (!IsExistingFolder(Options.ProtocolFolder)) Options.ProtocolFolder = Options.TempFolder;
  FirstShow = false;
  Options.AboutBoxShowed = true;
  Form->ChBHideFreq->setChecked(Options.HideFrequency);
}

void TFrmMain::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  // Both calls change only child controls and leave the window's own palette alone, so they do not
  // bring on another palette change here.
  if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::ApplicationPaletteChange) {
    SetStyle();
    SetMediaIcons();
  }
}

std::array<QLineEdit*, 8> TFrmMain::EnvelopeFields() const {
  return {Form->EdEnvPeaksPerSecond, Form->EdEnvMinHeight, Form->EdEnvMaxHeight, Form->EdEnvMinLength,
          Form->EdEnvMaxLength,      Form->EdEnvMinTransition, Form->EdEnvMaxTransition, Form->EdEnvSpeed};
}

void TFrmMain::SetMediaIcons() {
  // The window's palette: on a theme change the buttons may learn of it after the window.
  Form->BtStart->setIcon(PlayIcon(palette()));
  Form->BtStop->setIcon(StopIcon(palette()));
  Form->BtUp->setIcon(UpIcon(palette()));
  Form->BtDown->setIcon(DownIcon(palette()));
}

int TFrmMain::WidthForText(const QLineEdit& Field, const QString& Sample) {
  // QLineEdit keeps 2 pixels inside its frame on each side.
  const int FrameWidth = Field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  // The 4 is the 2 pixels on both sides. A sample 40 pixels wide in a frame of 2, without text
  // margins, gives 40 + 4 + 4 = 48.
  return Field.fontMetrics().horizontalAdvance(Sample) + 2 * FrameWidth + 4 +
         Field.textMargins().left() + Field.textMargins().right();
}

void TFrmMain::closeEvent(QCloseEvent* Event) {
  // Every question before the program ends is asked here, the recording's first, and
  // nothing ends before the last is answered: No keeps everything as it was.
  if ((FrmSpectrum && !FrmSpectrum->MayStopNight()) || !Hum.MayClose()) {
    Event->ignore();
    return;
  }
  if (FrmSpectrum) FrmSpectrum->Shutdown();
  Event->accept();
  HelpViewer::Close();
}

void TFrmMain::LoadProfile(const std::string& FileName) {
  // ShowFailure returns true when there was a failure to show. Leaving here keeps the remembered
  // path and all settings as they were.
  if (ShowFailure(CheckSoundProfile(FileName))) return;
  Options.LastProfilePath = FileName;
  Hum.ReadProfile(FileName);
}

void TFrmMain::TiStimulationTimer() {
  // The tick comes first, so that the gauge shows the progress including it.
  Hum.StimulationTick();
  Form->GaStimulation->SetProgress(Hum.StimulationPercent());
}

// --- what the session reports ---

void TFrmMain::StateChanged() {
  ShowVolume();
  ShowSoundState();
  ShowProtocolState();
  ShowStimulation();
  if (FrmSpectrum) FrmSpectrum->FollowTone();
}

void TFrmMain::FrequencySet() {
  ShowFrequency();
  if (FrmSpectrum) FrmSpectrum->FollowTone();
}

void TFrmMain::BusyBegins(const std::string& Text) {
  // A status still showing is ended before the next begins, so two never overlap even if no
  // BusyEnded came between them.
  Busy.reset();
  Busy.emplace(Form->StatusBar, QtText(Text));
}

// Resetting an empty optional does nothing, so an end without a beginning is allowed.
void TFrmMain::BusyEnded() { Busy.reset(); }

void TFrmMain::ShowStatus(const std::string& Text) {
  if (Text.empty())
    Form->StatusBar->clearMessage();
  else
    Form->StatusBar->showMessage(QtText(Text));
}

void TFrmMain::SettingsLoaded() { ShowEnvelopeSettings(); }

bool TFrmMain::ReadEnvelopeFields() {
  // The check box is handed over first because the next line goes by Options.EnvOn. With the
  // envelope off the answer is true whatever the fields hold; edits stay marked and are read once
  // it is on.
  Hum.SetEnvelopeOn(Form->ChBEnvOn->isChecked());
  if (!Options.EnvOn || !EnvelopeEdited) return true;
  // The texts go by position, so their order must match what the session expects. If it refuses
  // them, the mark stays set: the result is false, and the next call reads the fields again.
  EnvelopeEdited = !Hum.ReadEnvelopeTexts(
      {TextOf(Form->EdEnvPeaksPerSecond), TextOf(Form->EdEnvMinHeight),
       TextOf(Form->EdEnvMaxHeight), TextOf(Form->EdEnvMinLength), TextOf(Form->EdEnvMaxLength),
       TextOf(Form->EdEnvMinTransition), TextOf(Form->EdEnvMaxTransition),
       TextOf(Form->EdEnvSpeed)});
  return !EnvelopeEdited;
}

// --- the view ---

void TFrmMain::ShowFrequency() { Form->EdFreq->setText(QtText(DisplayFixed(Hum.Frequency()))); }

void TFrmMain::ShowVolume() {
  // The default rounding mode rounds halves to the even neighbour.
  Form->PBVolume->setValue(static_cast<int>(std::nearbyint(Hum.Volume() * 100)));
  // The bar repaints by itself only for steps wider than its style's chunk.
  Form->PBVolume->update();
  Form->LbLevel->setText(QtText(LevelText(Hum.Volume())));
}

void TFrmMain::ShowSoundState() {
  // Without a device the session goes on computing and handing over its sounds, but
  // nothing is heard: neither the hum nor the stimulation is said to play then.
  const bool Silent = Hum.DeviceMissing();
  const bool Stimulating = Hum.Stimulating();
  const bool Playing = Hum.Playing();
  // The order of the cases matters. Stopped comes first, so a missing device reads as Silent only
  // while something would play; Stimulation plays comes before Playing, in case both are true.
  Form->LbPlayState->setText(!Playing && !Stimulating ? QStringLiteral("Stopped")
                             : Silent                 ? QStringLiteral("Silent")
                             : Stimulating            ? QStringLiteral("Stimulation plays")
                                                      : QStringLiteral("Playing"));
  // During the stimulation, or when playing without a device, neither button is checked.
  // setChecked does not emit clicked, so showing the state sends no command back to the session.
  Form->BtStart->setChecked(Playing && !Stimulating && !Silent);
  Form->BtStop->setChecked(!Playing && !Stimulating);
  Form->LbNoDevice->setVisible(Silent);
  const std::optional<double> LoopPlays = Hum.LoopPlaysOtherFrequency();
  // While the frequency is hidden the loop's frequency must stay hidden too, as it would give the
  // other away. The value is read only when ShowLoop is true, so the optional is never empty
  // there.
  const bool ShowLoop = LoopPlays && !Options.HideFrequency;
  if (ShowLoop) Form->LbLoopFrequency->setText("plays " + QtText(DisplayFixed(*LoopPlays)) + " Hz");
  Form->LbLoopFrequency->setVisible(ShowLoop);
}

void TFrmMain::ShowProtocolState() {
  const bool Open = Hum.ProtocolOpen();
  if (Open) {
    Form->LbProtocolStatus->setText(QStringLiteral("%1. test running").arg(Hum.TestNumber()));
    setWindowTitle("Veltrone - " + QtText(ExtractName(Hum.ProtocolFileName())));
  } else {
    // The blanks that keep its room before the first protocol stay.
    if (!Form->LbProtocolStatus->text().trimmed().isEmpty()) Form->LbProtocolStatus->clear();
    setWindowTitle(QStringLiteral("Veltrone"));
  }
  // The listener cannot reveal the frequency while the tests run.
  Form->ChBHideFreq->setEnabled(!Open);
  Form->ChBHideFreq->setToolTip(Open ? QStringLiteral("Disabled while protocol running.")
                                     : QString());
}

void TFrmMain::ShowStimulation() {
  const bool Stimulating = Hum.Stimulating();
  // start() on a running QTimer begins its interval anew. Without the isActive test, frequent
  // state changes would keep putting off the next tick.
  if (Stimulating && !TiStimulation->isActive()) TiStimulation->start();
  if (!Stimulating) TiStimulation->stop();
  Form->GaStimulation->setVisible(Stimulating);
  Form->GaStimulation->SetProgress(Hum.StimulationPercent());
}

void TFrmMain::ShowEnvelopeSettings() {
  // The leading :: is needed, since the member of the same name hides the free function that turns
  // the settings into texts.
  const EnvelopeSettingsText Texts = ::ShowEnvelopeSettings(Options.Envelope);
  SetText(Form->EdEnvPeaksPerSecond, Texts.PeaksPerSecond);
  SetText(Form->EdEnvMinHeight, Texts.MinHeight);
  SetText(Form->EdEnvMaxHeight, Texts.MaxHeight);
  SetText(Form->EdEnvMinLength, Texts.MinLength);
  SetText(Form->EdEnvMaxLength, Texts.MaxLength);
  SetText(Form->EdEnvMinTransition, Texts.MinTransition);
  SetText(Form->EdEnvMaxTransition, Texts.MaxTransition);
  SetText(Form->EdEnvSpeed, Texts.Speed);
  // Filling the fields has set the mark through textChanged. Clearing it after the last SetText,
  // and before the check box can fire, keeps the session from reading back texts that merely
  // repeat its own settings.
  EnvelopeEdited = false;
  // The fields first: the check box's handler reads them when it turns the envelope on.
  Form->ChBEnvOn->setChecked(Options.EnvOn);
  ShowVolume();
}

void TFrmMain::SetStyle() {
  QPalette Palette = Form->EdFreq->palette();
  // Text and background get the same grey, so the digits cannot be read even where the field
  // itself would be seen.
  if (Options.HideFrequency) {
    const QColor Grey(128, 128, 128);
    Palette.setColor(QPalette::Base, Grey);
    Palette.setColor(QPalette::Text, Grey);
  } else {
    // The colours are taken from the application's palette, because the field's own may still hold
    // the grey from before.
    const QPalette System = QApplication::palette();
    Palette.setColor(QPalette::Base, System.color(QPalette::Base));
    Palette.setColor(QPalette::Text, NavyInk(System, QPalette::Base, QPalette::Text));
  }
  Form->EdFreq->setPalette(Palette);
  // The field keeps its room while hidden, through the size policy set in SetUpControls.
  Form->EdFreq->setVisible(!Options.HideFrequency);
}

// --- buttons and menus ---

void TFrmMain::BtStartClick() {
  // Fields the session refuses keep the sound from starting. Otherwise Start does what Enter does
  // in the frequency field.
  if (ReadEnvelopeFields()) Hum.EnterFrequency(TextOf(Form->EdFreq));
  ShowSoundState();  // a click toggled the button's check
}

void TFrmMain::OpenOptions() { OptionsDialog().exec(); }

void TFrmMain::OpenBatch() {
  if (ReadEnvelopeFields()) BatchDialog().exec();
}

TFrmAbout& TFrmMain::AboutBox() {
  if (!FrmAbout) FrmAbout = new TFrmAbout(this);
  return *FrmAbout;
}

TFrmOptions& TFrmMain::OptionsDialog() {
  if (!FrmOptions) FrmOptions = new TFrmOptions(Options, this);
  return *FrmOptions;
}

TFrmOctaveCheck& TFrmMain::OctaveCheckDialog() {
  if (FrmOctaveCheck) return *FrmOctaveCheck;
  FrmOctaveCheck = new TFrmOctaveCheck(this);
  HelpViewer::SetHelpContext(FrmOctaveCheck, 122);
  // The tones loop and are stopped in the silence after the last one, so that the window
  // stays responsive while they play.
  FrmOctaveCheck->PlayTones = [this] {
    Hum.PlayOctaveCheck();
    TiOctaveCheck->start(Hum.OctaveCheckMilliseconds() + 250);
  };
  return *FrmOctaveCheck;
}

TFrmBatch& TFrmMain::BatchDialog() {
  if (!FrmBatch) FrmBatch = new TFrmBatch(Options, this);
  return *FrmBatch;
}

void TFrmMain::OpenDiary() {
  // Made at the first call, by which time FormShow has replaced a protocol folder that does not
  // exist. As a child of this window it is deleted with it; later calls only bring it to the
  // front.
  if (!FrmDiary) FrmDiary = new TFrmDiary(SettingsFilePath(), Options.ProtocolFolder, this);
  FrmDiary->show();
  FrmDiary->raise();
  FrmDiary->activateWindow();
}
