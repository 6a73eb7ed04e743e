// The main window's life, the road of the hum sound, the typed input and the Help menu.

#include "app/FrmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "app/BusyStatus.h"
#include "app/FrmAbout.h"
#include "widgets/HelpViewer.h"
#include "session/HumFigures.h"
#include "audio/SoundPlayer.h"
#include "settings/EnvelopeSettings.h"
#include "app/FrmBatch.h"
#include "app/FrmOptions.h"
#include "settings/Options.h"
#include "support/MessageBoxes.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "ui_FrmMain.h"

namespace {

QString Q(const std::string& Text) { return QString::fromStdString(Text); }

}  // namespace

TFrmMain::TFrmMain(QWidget* Parent) : QMainWindow(Parent), Form(std::make_unique<Ui::TFrmMain>()) {
  Form->setupUi(this);
  FrmAbout = new TFrmAbout(this);
  FrmOptions = new TFrmOptions(this);
  FrmBatch = new TFrmBatch(this);
  SetUpControls();
  ConnectHandlers();
  SetHelpContexts();

  Options.Load();
  FirstShow = true;
  Form->EdFreq->setText(Q(DisplayFixed(Frequency)));
  ProtocolOpen = false;
  Playing = false;
  Stimulating = false;
  Volume = 0.7;
  ShowSettings();
  SetStyle();
  ShowSoundState();

  qApp->installEventFilter(this);
}

TFrmMain::~TFrmMain() {
  qApp->removeEventFilter(this);
  FormDestroy();
}

void TFrmMain::SetUpControls() {
  QStyle* Style = style();
  Form->BtUp->setIcon(Style->standardIcon(QStyle::SP_ArrowUp));
  Form->BtDown->setIcon(Style->standardIcon(QStyle::SP_ArrowDown));
  Form->BtStart->setIcon(Style->standardIcon(QStyle::SP_MediaPlay));
  Form->BtStop->setIcon(Style->standardIcon(QStyle::SP_MediaStop));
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
  // Room for the longest frequency text: 8 digits, the point and two decimals.
  const int FrameWidth = Form->EdFreq->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  Form->EdFreq->setFixedWidth(
      std::max(Form->EdFreq->width(),
               Form->EdFreq->fontMetrics().horizontalAdvance(QStringLiteral("88888888.888")) +
                   2 * FrameWidth + 4));
  Form->LbLoopFrequency->hide();
  Form->LbNoDevice->hide();
  // Room for the longest level and state texts, so that the row does not move.
  Form->LbLevel->setMinimumWidth(Form->LbLevel->fontMetrics().horizontalAdvance(
      QString::fromStdString(LevelText(0.01)) + QStringLiteral("  ")));
  Form->LbPlayState->setMinimumWidth(
      Form->LbPlayState->fontMetrics().horizontalAdvance(QStringLiteral("Stimulation plays  ")));
  QPalette Notice = Form->LbNoDevice->palette();
  Notice.setColor(QPalette::WindowText, QColor(220, 30, 30));
  Form->LbNoDevice->setPalette(Notice);
  // Room for the protocol state; a form file cannot hold a text of blanks only.
  Form->LbProtocolStatus->setText(QString(24, QLatin1Char(' ')));

  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
}

void TFrmMain::ConnectHandlers() {
  connect(Form->BtStart, &QPushButton::clicked, this, &TFrmMain::BtStartClick);
  connect(Form->BtStop, &QPushButton::clicked, this, &TFrmMain::BtStopClick);
  connect(Form->BtUp, &QPushButton::clicked, this, [this] { FreqUp(1); });
  connect(Form->BtDown, &QPushButton::clicked, this, [this] { FreqDown(1); });
  connect(Form->BtOctaveUp, &QPushButton::clicked, this, &TFrmMain::OctaveUp);
  connect(Form->BtOctaveDown, &QPushButton::clicked, this, &TFrmMain::OctaveDown);
  connect(Form->BtVolumeUp, &QPushButton::clicked, this, [this] { VolumeUp(0.05); });
  connect(Form->BtVolumeDown, &QPushButton::clicked, this, [this] { VolumeDown(0.05); });
  connect(Form->BtGenerateNewEnvelope, &QPushButton::clicked, this,
          &TFrmMain::BtGenerateNewEnvelopeClick);
  // Like the check boxes of the original toolkit, these also fire when the program
  // changes their state.
  connect(Form->ChBEnvOn, &QCheckBox::toggled, this, &TFrmMain::ChBEnvOnClick);
  connect(Form->ChBHideFreq, &QCheckBox::toggled, this, &TFrmMain::ChBHideFreqClick);

  connect(Form->Quit1, &QAction::triggered, this, &QWidget::close);
  connect(Form->VeltroneHelp1, &QAction::triggered, this, &TFrmMain::ShowHelpTopic);
  connect(Form->HelpParametersofEnvelope1, &QAction::triggered, this,
          [] { HelpViewer::ShowTopic("Envelope"); });
  connect(Form->HelpKeyboard1, &QAction::triggered, this,
          [] { HelpViewer::ShowTopic("Keyboard"); });
  connect(Form->About2, &QAction::triggered, this, &TFrmMain::About2Click);
  ConnectProtocolHandlers();
  ConnectProfileHandlers();
  SetUpStimulation();
  SetUpResultsMenu();
  connect(Form->Options1, &QAction::triggered, this, &TFrmMain::Options1Click);
  connect(Form->Batchmode1, &QAction::triggered, this, &TFrmMain::Batchmode1Click);
  connect(Form->AnalyseRecording1, &QAction::triggered, this, &TFrmMain::AnalyseRecording1Click);
  connect(Form->ListenWithMicrophone1, &QAction::triggered, this,
          &TFrmMain::ListenWithMicrophone1Click);
}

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

std::string TFrmMain::HumFileName() {
  return Options.TempFolder + PathDelimiter() + "Veltrone.wav";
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
    FrmAbout->exec();
  if (!IsExistingFolder(Options.TempFolder)) {
    InfoBox("The program needs a folder to store temporary data.", "Info");
    FrmOptions->SelectPathsPage();
    FrmOptions->exec();
  }
  if (!IsExistingFolder(Options.BatchFolder)) Options.BatchFolder = Options.TempFolder;
  if (!IsExistingFolder(Options.ProtocolFolder)) Options.ProtocolFolder = Options.TempFolder;
  FirstShow = false;
  Options.AboutBoxShowed = true;
  Form->ChBHideFreq->setChecked(Options.HideFrequency);
}

void TFrmMain::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  if (Event->type() == QEvent::PaletteChange || Event->type() == QEvent::ApplicationPaletteChange)
    SetStyle();
}

void TFrmMain::closeEvent(QCloseEvent* Event) {
  if (FormClose()) {
    Event->accept();
    HelpViewer::Close();
  } else {
    Event->ignore();
  }
}

bool TFrmMain::FormClose() {
  if (!ProtocolOpen) return true;
  const bool WasPlaying = Playing;
  StopPlaying();
  if (QuestionBox("End protocol session?")) {
    EndProtocol();
    return true;
  }
  if (WasPlaying) SetFreq();
  return false;
}

void TFrmMain::FormDestroy() { Options.Save(); }

// --- the road of a sound ---

void TFrmMain::CalculateWave() {
  SetLbVolume();
  if (!Stimulating && Frequency >= 0) LoopHum();
  ShowSoundState();
}

void TFrmMain::LoopHum() {
  if (CheckFolder(Options.TempFolder, TempFolderDescription) != 0) return;
  SoundPlayer::Instance().Stop();
  Playing = false;
  const std::string FileName = HumFileName();
  if (!ComputeHumFile(FileName)) return;
  SoundPlayer::Instance().Loop(FileName);
  Playing = true;
  LoopedFrequency = Frequency;
  LoopPlays = LoopFrequency(Frequency, Wave.SampleCount, Wave.SampleRate);
}

bool TFrmMain::ComputeHumFile(const std::string& FileName) {
  if (Frequency >= MaxFrequency) {
    ErrorBox(FrequencyTooHighText("The Frequency"), "Error");
    return false;
  }
  const BusyStatus Busy(Form->StatusBar,
                        Form->ChBHideFreq->isChecked()
                            ? QStringLiteral("Calculating wave ..")
                            : QStringLiteral("Calculating %1 Hz wave ..").arg(Q(DisplayFixed(Frequency))));
  // Ten periods when the length is automatic; a frequency that is not above 0 gets the
  // set duration, so that the generator refuses it for having no whole period.
  const double Duration = Options.AutoSoundDuration && !Options.EnvOn && Frequency > 0
                              ? 10 / Frequency
                              : Options.SoundDuration;
  int32_t Status = 0;
  Wave.GenerateSinus(Frequency, Duration, Volume * 0.7, Options.TransitionTime, Status);
  if (Status == -1) {
    InfoBox("Generate sinus stopped", "info");
    return false;
  }
  if (Options.EnvOn) {
    Envelope.AdaptToWave(Wave);
    Envelope.GenerateIfChanged(Options.EnvPeaksPerSecond, Options.EnvMinHeight,
                               Options.EnvMaxHeight, Options.EnvMinLength, Options.EnvMaxLength,
                               Options.EnvMinTransition, Options.EnvMaxTransition,
                               Options.EnvSpeed, Status);
    if (Status != 0) {
      InfoBox("Generate envelope stopped", "info");
      return false;
    }
    Envelope.DeformWave(Wave, Status);
    if (Status != 0) {
      InfoBox("Envelope deform wave stopped", "info");
      return false;
    }
  }
  // A failed write has been reported by the writer; the player gets the file as it is.
  Wave.SaveToFile(FileName, Status, FileDurability::Scratch);
  return true;
}

void TFrmMain::StopPlaying() {
  SoundPlayer::Instance().Stop();
  Playing = false;
  if (Stimulating) StopStimulation();
  ShowSoundState();
}

void TFrmMain::TogglePlaying() {
  if (Playing)
    StopPlaying();
  else
    CalculateWave();
}

void TFrmMain::SetFreq() {
  if (Frequency < 0) Frequency = 0;
  Form->EdFreq->setText(Q(DisplayFixed(Frequency)));
  int32_t Status = 0;
  ReadEnvelopeParams(Status);
  if (Status == 0) CalculateWave();
}

void TFrmMain::SetLbVolume() {
  // The default rounding mode rounds halves to the even neighbour.
  Form->PBVolume->setValue(static_cast<int>(std::nearbyint(Volume * 100)));
  // The bar repaints by itself only for steps wider than its style's chunk.
  Form->PBVolume->update();
  Form->LbLevel->setText(Q(LevelText(Volume)));
}

void TFrmMain::ShowSoundState() {
  const bool HumLoops = Playing && !Stimulating;
  Form->LbPlayState->setText(Stimulating ? QStringLiteral("Stimulation plays")
                             : Playing   ? QStringLiteral("Playing")
                                         : QStringLiteral("Stopped"));
  Form->BtStart->setChecked(HumLoops);
  Form->BtStop->setChecked(!Playing && !Stimulating);
  Form->LbNoDevice->setVisible(SoundPlayer::Instance().DeviceMissing());
  const bool ShowLoop = HumLoops && !Options.HideFrequency &&
                        LoopFrequencyDiffers(LoopedFrequency, LoopPlays);
  if (ShowLoop) Form->LbLoopFrequency->setText("plays " + Q(DisplayFixed(LoopPlays)) + " Hz");
  Form->LbLoopFrequency->setVisible(ShowLoop);
}

void TFrmMain::BtStartClick() {
  int32_t Status = 0;
  ReadEnvelopeParams(Status);
  if (Status == 0) ReadFrequency();
  ShowSoundState();  // a click toggled the button's check
}

void TFrmMain::BtStopClick() { StopPlaying(); }

// --- typed input ---

void TFrmMain::ReadFrequency() {
  double Value = 0;
  int32_t Code = 0;
  ParseFloat(TrimBlanks(Form->EdFreq->text().toStdString()), Value, Code);
  if (Code == 0 && Value >= MaxFrequency) {
    ErrorBox(FrequencyTooHighText("The Frequency"), "Error");
  } else if (Code == 0 && Value >= MinFrequency) {
    Frequency = Value;
    SetFreq();
  } else {
    ErrorBox("The Frequency must be a floting point number bigger than " +
                 DisplayGeneral(MinFrequency),
             "Error");
  }
}

void TFrmMain::ReadEnvelopeParams(int32_t& Status) {
  Options.EnvOn = Form->ChBEnvOn->isChecked();
  if (!Options.EnvOn) {
    Status = 0;
    return;
  }
  const auto Text = [](const QLineEdit* Field) { return Field->text().toStdString(); };
  Status = ReadEnvelopeSettings(
      {Text(Form->EdEnvPeaksPerSecond), Text(Form->EdEnvMinHeight), Text(Form->EdEnvMaxHeight),
       Text(Form->EdEnvMinLength), Text(Form->EdEnvMaxLength), Text(Form->EdEnvMinTransition),
       Text(Form->EdEnvMaxTransition), Text(Form->EdEnvSpeed)},
      Options);
}

void TFrmMain::ShowSettings() {
  const EnvelopeSettingsText Texts = ShowEnvelopeSettings(Options);
  Form->EdEnvPeaksPerSecond->setText(Q(Texts.PeaksPerSecond));
  Form->EdEnvMinHeight->setText(Q(Texts.MinHeight));
  Form->EdEnvMaxHeight->setText(Q(Texts.MaxHeight));
  Form->EdEnvMinLength->setText(Q(Texts.MinLength));
  Form->EdEnvMaxLength->setText(Q(Texts.MaxLength));
  Form->EdEnvMinTransition->setText(Q(Texts.MinTransition));
  Form->EdEnvMaxTransition->setText(Q(Texts.MaxTransition));
  Form->EdEnvSpeed->setText(Q(Texts.Speed));
  // The fields first: the check box's handler reads them when it turns the envelope on.
  Form->ChBEnvOn->setChecked(Options.EnvOn);
  SetLbVolume();
}

void TFrmMain::ChBEnvOnClick() {
  if (!Playing) return;
  int32_t Status = 0;
  ReadEnvelopeParams(Status);
  if (Status == 0) CalculateWave();
}

void TFrmMain::BtGenerateNewEnvelopeClick() {
  int32_t Status = 0;
  ReadEnvelopeParams(Status);
  if (Status == -1 || Wave.SampleCount == 0) return;
  // Products in 64 bits: sample count times sample rate exceeds 32 bits for a few seconds.
  const auto Extent = [](int32_t SampleCount, int32_t SampleRate) {
    return static_cast<int64_t>(SampleCount) * SampleRate;
  };
  if (Extent(Envelope.SampleCount, Envelope.SampleRate) != Extent(Wave.SampleCount, Wave.SampleRate)) {
    Wave.GenerateSinus(Frequency, Options.SoundDuration, Volume * 0.7, Options.TransitionTime, Status);
    if (Status == -1) return;
    Envelope.AdaptToWave(Wave);
  }
  Envelope.Generate(Options.EnvPeaksPerSecond, Options.EnvMinHeight, Options.EnvMaxHeight,
                    Options.EnvMinLength, Options.EnvMaxLength, Options.EnvMinTransition,
                    Options.EnvMaxTransition, Options.EnvSpeed, Status);
  if (Status == -1) return;
  CalculateWave();
}

// --- help and about box ---

void TFrmMain::ShowHelpTopic() { HelpViewer::ShowTopic("Content"); }

void TFrmMain::About2Click() { FrmAbout->exec(); }

void TFrmMain::Options1Click() { FrmOptions->exec(); }

void TFrmMain::Batchmode1Click() {
  int32_t Status = 0;
  ReadEnvelopeParams(Status);
  if (Status == -1) return;
  FrmBatch->exec();
}
