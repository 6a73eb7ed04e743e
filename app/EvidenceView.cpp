// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EvidenceView.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "analysis/CalibratorTone.h"
#include "analysis/EvidenceReport.h"
#include "diary/DiaryFile.h"
#include "analysis/PeakReport.h"
#include "analysis/RecordingFormats.h"
#include "analysis/RecordingWriter.h"
#include "report/EvidenceFigures.h"
#include "app/InputDeviceChoice.h"
#include "audio/SoundCapture.h"
#include "settings/CalibrationSettings.h"
#include "settings/DiarySettings.h"
#include "support/AppPaths.h"
#include "support/MessageBoxes.h"
#include "support/Paths.h"
#include "support/UserDialogs.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"
#include "widgets/SpectrogramWidget.h"

namespace {

const char* const Caption = "Levels over time";

// The agreement table's columns.
enum AgreementColumn { AgreementBand, R, PointBiserial, LeqHeard, LeqNotHeard, AgreementColumnCount };

QString Correlation(const std::optional<double>& R) { return R ? QString::number(*R, 'f', 2) : QString(); }

QString Level(double Db) { return std::isfinite(Db) ? QString::number(Db, 'f', 1) : QString(); }

}  // namespace

TEvidenceView::TEvidenceView(QWidget* Parent) : QWidget(Parent), NightTimer(new QTimer(this)) {
  BuildForm();
  NightTimer->setInterval(250);
  connect(NightTimer, &QTimer::timeout, this, &TEvidenceView::TickNight);
}

TEvidenceView::~TEvidenceView() {
  // The program ends: nothing is offered to play again.
  Links.ListeningEnded = nullptr;
  if (Writer) StopNight();
}

void TEvidenceView::BuildForm() {
  EdCalibration = new QLineEdit(this);
  EdCalibration->setObjectName("EdCalibration");
  EdCalibration->setPlaceholderText(tr("none: levels in dBFS"));
  EdCalibration->setToolTip(tr("The level in dB SPL of a sine at 0 dBFS from this input"));
  CbCalibrator = new QComboBox(this);
  CbCalibrator->setObjectName("CbCalibrator");
  CbCalibrator->addItems({tr("94 dB calibrator"), tr("114 dB calibrator")});
  BtCalibrate = new QPushButton(tr("From &calibrator recording…"), this);
  BtCalibrate->setObjectName("BtCalibrate");
  BtRememberCalibration = new QPushButton(tr("Remember for t&his microphone"), this);
  BtRememberCalibration->setObjectName("BtRememberCalibration");
  SbChannel = new QSpinBox(this);
  SbChannel->setObjectName("SbChannel");
  SbChannel->setRange(1, 1);
  SbChannel->setToolTip(tr("The channel of the recording whose band levels, level plot and spectrogram are "
                           "measured, as a meter measures one microphone (the spectrum is of all channels)"));
  EdStart = new QLineEdit(this);
  EdStart->setObjectName("EdStart");
  EdStart->setPlaceholderText(tr("unknown, e.g. 2026-12-16 23:00 or 2026-12-16 23:00+01:00"));
  EdStart->setToolTip(tr("When the recording started: the time axes then show the time of day"));
  // Wide enough for a start with its seconds, in the font in use.
  EdStart->setMinimumWidth(EdStart->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-16 23:00:00+06:00")) + 16);
  CbBand = new QComboBox(this);
  CbBand->setObjectName("CbBand");
  for (const ThirdOctaveBand& Band : HumBands()) CbBand->addItem(QtText(Band.Label()) + " Hz");
  CbBand->setCurrentIndex(5);
  CbNightInput = new QComboBox(this);
  CbNightInput->setObjectName("CbNightInput");
  CbNightInput->setAccessibleName(tr("Microphone a night is recorded from"));
  CbNightInput->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CbNightInput->setMinimumContentsLength(16);
  CbNightInput->setToolTip(tr("The microphone a night is recorded from; its calibration is remembered by its name"));
  FillInputDevices(*CbNightInput, tr("Default input for nights"));
  BtRecordNight = new QPushButton(tr("Record a ni&ght…"), this);
  BtRecordNight->setObjectName("BtRecordNight");
  BtStopNight = new QPushButton(tr("Sto&p"), this);
  BtStopNight->setObjectName("BtStopNight");
  BtStopNight->setEnabled(false);
  PbNightLevel = new QProgressBar(this);
  PbNightLevel->setObjectName("PbNightLevel");
  PbNightLevel->setRange(0, 60);
  PbNightLevel->setTextVisible(false);
  PbNightLevel->setMaximumWidth(120);
  PbNightLevel->setToolTip(tr("Input level, -60 to 0 dBFS"));
  LbEvidenceOf = new QLabel(this);
  LbEvidenceOf->setObjectName("LbEvidenceOf");
  LbNight = new QLabel(this);
  LbNight->setObjectName("LbNight");
  LbNight->setTextInteractionFlags(Qt::TextSelectableByMouse);
  LbNight->setWordWrap(true);

  PlLevels = new TPlotWidget(this);
  PlLevels->setObjectName("PlLevels");
  SgSpectrogram = new TSpectrogramWidget(this);
  SgSpectrogram->setObjectName("SgSpectrogram");
  TwBands = new QTableWidget(0, EvidenceFigures::ColumnCount, this);
  TwBands->setObjectName("TwBands");
  TwBands->setAccessibleName(tr("Band levels"));
  TwBands->setHorizontalHeaderLabels(EvidenceFigures::ColumnHeadings());
  TwBands->verticalHeader()->setVisible(false);
  TwBands->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TwBands->setSelectionBehavior(QAbstractItemView::SelectRows);
  TwBands->setSelectionMode(QAbstractItemView::SingleSelection);
  TwBands->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

  EdDiary = new QLineEdit(this);
  EdDiary->setObjectName("EdDiary");
  EdDiary->setAccessibleName(tr("Hum diary"));
  EdDiary->setReadOnly(true);
  EdDiary->setPlaceholderText(tr("none"));
  BtDiary = new QPushButton(tr("D&iary…"), this);
  BtDiary->setObjectName("BtDiary");
  BtDiary->setToolTip(tr("Choose a hum diary: how each band's level follows it"));
  TwAgreement = new QTableWidget(0, AgreementColumnCount, this);
  TwAgreement->setObjectName("TwAgreement");
  TwAgreement->setHorizontalHeaderLabels({tr("Band (Hz)"), tr("r"), tr("Point-biserial r"), tr("Leq heard"),
                                          tr("Leq not heard")});
  TwAgreement->verticalHeader()->setVisible(false);
  TwAgreement->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TwAgreement->setSelectionBehavior(QAbstractItemView::SelectRows);
  TwAgreement->setSelectionMode(QAbstractItemView::SingleSelection);
  TwAgreement->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  TwAgreement->setToolTip(tr("r: Pearson correlation of each minute's Leq with the diary's loudness held until "
                             "the next entry; point-biserial r: the same for heard against not heard"));
  // Room for a few bands beside the band table.
  TwAgreement->setMinimumHeight(6 * TwAgreement->verticalHeader()->defaultSectionSize());
  LbAgreement = new QLabel(this);
  LbAgreement->setObjectName("LbAgreement");
  LbAgreement->setWordWrap(true);
  LbAgreement->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* Calibration = new QHBoxLayout;
  auto* LbCalibration = new QLabel(tr("Ca&libration:"), this);
  LbCalibration->setBuddy(EdCalibration);
  Calibration->addWidget(LbCalibration);
  Calibration->addWidget(EdCalibration);
  // On two lines, so that the row fits a small screen.
  Calibration->addWidget(new QLabel(tr("dB SPL for a\n0 dBFS sine"), this));
  Calibration->addWidget(CbCalibrator);
  Calibration->addWidget(BtCalibrate);
  Calibration->addWidget(BtRememberCalibration);
  Calibration->addStretch();
  auto* Time = new QHBoxLayout;
  auto* LbStart = new QLabel(tr("St&art:"), this);
  LbStart->setBuddy(EdStart);
  Time->addWidget(LbStart);
  Time->addWidget(EdStart);
  auto* LbBand = new QLabel(tr("Ba&nd:"), this);
  LbBand->setBuddy(CbBand);
  Time->addWidget(LbBand);
  Time->addWidget(CbBand);
  auto* LbChannel = new QLabel(tr("Meas&ured channel:"), this);
  LbChannel->setBuddy(SbChannel);
  Time->addWidget(LbChannel);
  Time->addWidget(SbChannel);
  auto* LbDiary = new QLabel(tr("Diary:"), this);
  LbDiary->setBuddy(BtDiary);
  Time->addWidget(LbDiary);
  Time->addWidget(EdDiary, 1);
  Time->addWidget(BtDiary);
  Time->addStretch();
  // The night's recording at the foot, beside what it says of itself.
  auto* Night = new QHBoxLayout;
  Night->addWidget(CbNightInput);
  Night->addWidget(BtRecordNight);
  Night->addWidget(BtStopNight);
  Night->addWidget(PbNightLevel);
  Night->addWidget(LbNight, 1);
  auto* Views = new QSplitter(Qt::Vertical, this);
  auto* Plots = new QSplitter(Qt::Horizontal, Views);
  auto* Left = new QSplitter(Qt::Vertical, Plots);
  Left->addWidget(PlLevels);
  Left->addWidget(SgSpectrogram);
  Plots->addWidget(Left);
  auto* Tables = new QSplitter(Qt::Vertical, Plots);
  Tables->addWidget(TwBands);
  auto* AgreementBox = new QWidget(Tables);
  auto* AgreementLayout = new QVBoxLayout(AgreementBox);
  AgreementLayout->setContentsMargins(0, 0, 0, 0);
  AgreementLayout->addWidget(LbAgreement);
  AgreementLayout->addWidget(TwAgreement, 1);
  Tables->addWidget(AgreementBox);
  Tables->setStretchFactor(0, 1);
  Tables->setStretchFactor(1, 1);
  Plots->addWidget(Tables);
  Plots->setStretchFactor(0, 3);
  Plots->setStretchFactor(1, 2);
  Views->addWidget(Plots);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(LbEvidenceOf);
  Layout->addLayout(Calibration);
  Layout->addLayout(Time);
  Layout->addWidget(Views, 1);
  Layout->addLayout(Night);

  connect(EdCalibration, &QLineEdit::editingFinished, this, &TEvidenceView::Recompute);
  connect(EdStart, &QLineEdit::editingFinished, this, &TEvidenceView::Recompute);
  connect(CbBand, &QComboBox::currentIndexChanged, this, [this] {
    ShowLevels();
    ShowAgreement();
  });
  connect(BtCalibrate, &QPushButton::clicked, this, &TEvidenceView::CalibrateFromRecording);
  connect(BtRememberCalibration, &QPushButton::clicked, this, &TEvidenceView::RememberCalibration);
  connect(SbChannel, &QSpinBox::valueChanged, this, [this] {
    if (Shown && Shown->Channel != SbChannel->value()) emit channelChosen();
  });
  connect(BtRecordNight, &QPushButton::clicked, this, &TEvidenceView::AskNightFolder);
  connect(BtStopNight, &QPushButton::clicked, this, &TEvidenceView::StopNight);
  connect(BtDiary, &QPushButton::clicked, this, &TEvidenceView::ChooseDiary);
  connect(TwAgreement, &QTableWidget::currentCellChanged, this, [this](int Row) {
    if (Row >= 0 && !Writer) CbBand->setCurrentIndex(Row);
  });
  connect(TwBands, &QTableWidget::currentCellChanged, this, [this](int Row) {
    if (Row >= 0 && !Writer) CbBand->setCurrentIndex(Row);
  });
  // The level plot and the spectrogram show the same time.
  connect(SgSpectrogram, &TSpectrogramWidget::timeViewChanged, this, [this](double From, double To) {
    if (!Shown) return;
    const PlotAxis& X = PlLevels->axis(TPlotWidget::Axis::X);
    if (X.viewMin() != From || X.viewMax() != To) PlLevels->zoomX(From, To);
  });
  ShowLevels();
  ShowAgreement();
}

std::optional<double> TEvidenceView::Calibration() const {
  QString Text = EdCalibration->text().trimmed();
  Text.replace(',', '.');
  bool Ok = false;
  const double Value = Text.toDouble(&Ok);
  if (!Ok || !IsPlausibleCalibration(Value)) return std::nullopt;
  return Value;
}

EvidenceRequest TEvidenceView::Request() const {
  EvidenceRequest Request;
  Request.Scale.OffsetDb = Calibration();
  Request.WithSpectrogram = true;
  Request.Channel = SbChannel->value();
  return Request;
}

void TEvidenceView::ShowEvidence(std::shared_ptr<RecordingEvidence> Evidence, const QString& Name) {
  // While a night is recorded the page shows it alone; the recording that ends it comes next.
  if (Writer) return;
  // A recording that does not tell its start leaves the field for one to be typed.
  EdStart->setText(Evidence && Evidence->Start ? QtText(Evidence->Start->TextWithOffset()) : QString());
  LbEvidenceOf->setText(!Evidence ? tr("No levels of %1 could be measured.").arg(Name)
                        : EvidenceFigures::AllSilent(*Evidence)
                            ? tr("Levels of %1: digital silence, every band below %2 dBFS. Was the microphone "
                                 "muted or the wrong input chosen?")
                                  .arg(Name)
                                  .arg(DigitalSilenceDbfs)
                            : tr("Levels of %1").arg(Name));
  if (Evidence) {
    // The channels the recording has to choose from, and the one measured; its notes (a
    // channel that differs, samples set to silence) beside its name, then those of its
    // band figures.
    const QSignalBlocker Quiet(SbChannel);
    SbChannel->setRange(1, std::max(1, Evidence->Channels));
    SbChannel->setValue(Evidence->Channel);
    if (Evidence->Channels > 1 && !EvidenceFigures::AllSilent(*Evidence))
      LbEvidenceOf->setText(tr("Levels of %1, channel %2 of %3").arg(Name).arg(Evidence->Channel).arg(Evidence->Channels));
    for (const std::string& Note : Evidence->Notes) LbEvidenceOf->setText(LbEvidenceOf->text() + " — " + QtText(Note));
    LbEvidenceOf->setText(LbEvidenceOf->text() + (EvidenceFigures::AllSilent(*Evidence) ? "" : ".") +
                          EvidenceFigures::BandNotes(*Evidence));
  }
  Shown = std::move(Evidence);
  Recompute();
}

void TEvidenceView::ShowBandOf(double Hz) {
  if (const std::optional<size_t> Band = HumBandOf(Hz)) CbBand->setCurrentIndex(static_cast<int>(*Band));
}

void TEvidenceView::Recompute() {
  const QString Typed = EdCalibration->text().trimmed();
  EdCalibration->setStyleSheet(!Typed.isEmpty() && !Calibration() ? "color: red" : "");
  const std::optional<ClockTime> Start = ParseRecordingStart(BytesOf(EdStart->text().trimmed()));
  EdStart->setStyleSheet(!EdStart->text().trimmed().isEmpty() && !Start ? "color: red" : "");
  if (Shown) {
    Shown->Scale.OffsetDb = Calibration();
    Shown->Bands = EvidenceBands(*Shown);
    if (Shown->Picture)
      SgSpectrogram->setSpectrogram(*Shown->Picture, Shown->Scale);
    else
      SgSpectrogram->clear();  // a rate below 1000 Hz gives none
  }
  SgSpectrogram->setStart(Start);
  const std::optional<double> StartUtc = StartUtcSeconds();
  Agreement.reset();
  if (Shown && Diary && StartUtc) Agreement = AgreeWithDiary(*Shown->Meter, *StartUtc, *Diary, Shown->Scale);
  ShowTable();
  ShowAgreement();
  ShowLevels();
}

std::optional<double> TEvidenceView::StartUtcSeconds() const {
  const std::optional<ClockTime> Start = ParseRecordingStart(BytesOf(EdStart->text().trimmed()));
  if (!Start) return std::nullopt;
  return static_cast<double>(MomentOf(*Start).UtcSeconds);
}

void TEvidenceView::ChooseDiary() {
  // The diary shown, else the one the diary window writes.
  const std::string InUse = !EdDiary->text().isEmpty() ? BytesOf(EdDiary->text())
                            : Links.ProtocolFolder
                                ? DiarySettings(SettingsFilePath()).DiaryFile(Links.ProtocolFolder())
                                : std::string();
  const std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(
      {FileDialogKind::Open, "Hum diary", "Hum diary|*.tsv|All files|*", InUse, InUse.empty() ? std::string() : ExtractFolder(InUse)});
  if (!Chosen) return;
  Result<DiaryContents> Read = ReadDiary(*Chosen);
  if (!Read.Ok()) {
    ShowFailure(Read.Problem());
    return;
  }
  SetText(EdDiary, *Chosen);
  Diary = std::move(Read.Value().Entries);
  if (Read.Value().SkippedLines > 0)
    InfoBox(std::to_string(Read.Value().SkippedLines) + " line(s) of the diary\r\r" + *Chosen +
                "\r\rwere not understood and are left out.", Caption);
  Recompute();
  if (Agreement && Agreement->BestBand) CbBand->setCurrentIndex(static_cast<int>(*Agreement->BestBand));
}

void TEvidenceView::ShowAgreement() {
  TwAgreement->setVisible(Diary.has_value());
  LbAgreement->setVisible(Diary.has_value());
  if (!Diary) return;
  TwAgreement->setRowCount(static_cast<int>(HumBands().size()));
  for (size_t I = 0; I < HumBands().size(); ++I) {
    QString Cells[AgreementColumnCount];
    Cells[AgreementBand] = QtText(HumBands()[I].Label());
    QString Reason;
    if (Agreement) {
      const BandAgreement& Figures = Agreement->Bands[I];
      Cells[R] = Correlation(Figures.R);
      Cells[PointBiserial] = Correlation(Figures.PointBiserial);
      Cells[LeqHeard] = Figures.LeqHeardDb ? Level(*Figures.LeqHeardDb) : QString();
      Cells[LeqNotHeard] = Figures.LeqNotHeardDb ? Level(*Figures.LeqNotHeardDb) : QString();
      Reason = QtText(Figures.Reason);
    }
    for (int C = 0; C < AgreementColumnCount; ++C) {
      auto* Item = new QTableWidgetItem(Cells[C]);
      Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (!Reason.isEmpty()) Item->setToolTip(Reason);
      if (Agreement && Agreement->BestBand == I) {
        QFont Bold = Item->font();
        Bold.setBold(true);
        Item->setFont(Bold);
      }
      TwAgreement->setItem(static_cast<int>(I), C, Item);
    }
  }
  TwAgreement->resizeColumnsToContents();
  if (Agreement && Agreement->BestBand)
    TwAgreement->scrollToItem(TwAgreement->item(static_cast<int>(*Agreement->BestBand), 0));
  if (!Shown) {
    LbAgreement->setText(tr("Open a recording to compare its levels with the diary."));
  } else if (!Agreement) {
    LbAgreement->setText(tr("The recording's start is needed: type it into Start."));
  } else if (Agreement->BestBand) {
    const BandAgreement& Best = Agreement->Bands[*Agreement->BestBand];
    LbAgreement->setText(tr("Follows the diary best: the %1 Hz band, %2 (%n diary entries inside the recording).",
                            nullptr, static_cast<int>(Agreement->EntriesInside))
                             .arg(QtText(HumBands()[*Agreement->BestBand].Label()),
                                  QtText(CorrelationText(*Best.R))));
  } else {
    const std::string& Reason = Agreement->Bands[static_cast<size_t>(std::max(0, CbBand->currentIndex()))].Reason;
    LbAgreement->setText(tr("No band rises and falls with the diary (%n entries inside the recording)%1.", nullptr,
                            static_cast<int>(Agreement->EntriesInside))
                             .arg(Reason.empty() ? QString() : QStringLiteral(": ") + QtText(Reason)));
  }
}

void TEvidenceView::ShowTable() {
  const RecordingEvidence* Evidence = Shown ? &*Shown : nullptr;
  const std::vector<EvidenceFigures::BandRow> Rows = EvidenceFigures::BandRows(Evidence);
  TwBands->setRowCount(static_cast<int>(Rows.size()));
  for (size_t I = 0; I < Rows.size(); ++I) {
    for (int C = 0; C < EvidenceFigures::ColumnCount; ++C) {
      auto* Item = new QTableWidgetItem(Rows[I][C]);
      Item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if ((C == EvidenceFigures::AboveReference || C == EvidenceFigures::AboveThreshold) && !Rows[I][C].isEmpty()) {
        QFont Bold = Item->font();
        Bold.setBold(true);
        Item->setFont(Bold);
      }
      TwBands->setItem(static_cast<int>(I), C, Item);
    }
  }
  TwBands->resizeColumnsToContents();
  // Every column in sight beside the scroll bar of the rows.
  TwBands->setMinimumWidth(TwBands->horizontalHeader()->length() + 2 * TwBands->frameWidth() +
                           TwBands->verticalScrollBar()->sizeHint().width());
  TwBands->setToolTip(EvidenceFigures::TableNote(Evidence));
}

void TEvidenceView::ShowLevels() {
  const std::optional<ClockTime> Start = ParseRecordingStart(BytesOf(EdStart->text().trimmed()));
  const size_t Band = static_cast<size_t>(std::max(0, CbBand->currentIndex()));
  EvidenceFigures::DrawBandLevels(*PlLevels, Shown ? &*Shown : nullptr, Band, Start);
  if (Agreement && Shown && Shown->Bands.Measured[Band])
    EvidenceFigures::DrawDiaryMarks(*PlLevels, *Shown, *Agreement, *Diary, Band, *StartUtcSeconds());
  if (Shown && !SgSpectrogram->empty())
    PlLevels->zoomX(SgSpectrogram->timeAxis().viewMin(), SgSpectrogram->timeAxis().viewMax());
}

void TEvidenceView::CalibrateFromRecording() {
  const std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(
      {FileDialogKind::Open, "Calibrator Recording",
       RecordingsFileFilter, {}, {}});
  if (!Chosen) return;
  const double CalibratorDb = CbCalibrator->currentIndex() == 0 ? 94 : 114;
  const CalibrationResult Result = CalibrateFromFile(*Chosen, CalibratorDb, SbChannel->value());
  if (!Result.Ok) {
    ErrorBox("No calibration:\r\r" + Result.Message, Caption);
    return;
  }
  EdCalibration->setText(QString::number(Result.OffsetDb, 'f', 2));
  Recompute();
  InfoBox(Result.Message, Caption);
}

void TEvidenceView::RememberCalibration() {
  const std::optional<double> Offset = Calibration();
  if (!Offset) {
    ErrorBox("Type a calibration first, or take it from a calibrator recording.", Caption);
    return;
  }
  const std::string Device = DeviceName.empty() ? std::string("default") : DeviceName;
  CreateFolderPath(ExtractFolder(SettingsFilePath()));
  if (!CalibrationSettings(SettingsFilePath()).Remember(Device, *Offset, SbChannel->value())) {
    ErrorBox("The calibration could not be written to\r\r" + SettingsFilePath(), Caption);
    return;
  }
  InfoBox("The calibration " + FixedPoint(*Offset, 2) + " dB is remembered for the microphone \"" + Device +
              "\", channel " + std::to_string(SbChannel->value()) + ", and is set whenever it records.",
          Caption);
}

// --- a night's recording ---

void TEvidenceView::AskNightFolder() {
  const std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(
      {FileDialogKind::Save, "Record a Night Into", "FLAC recordings|*.flac", RecordingFileName(ClockNow()),
       DefaultDocumentsFolder()});
  if (Chosen) StartNight(ExtractFolder(*Chosen));
}

void TEvidenceView::StartNight(const std::string& Folder) {
  if (Writer) return;
  // The microphone would hear the program's own tone.
  NightSilenced = Links.ListeningBegins ? Links.ListeningBegins() : std::string();
  const auto Refused = [this](const std::string& Text) {
    ErrorBox(Text, Caption);
    if (Links.ListeningEnded) Links.ListeningEnded();
  };
  auto Device = std::make_unique<SoundCapture>();
  if (const std::string Reason = Device->Start(ChosenInputDevice(*CbNightInput)); !Reason.empty()) {
    Refused("No sound can be recorded: the capture device could not be opened.\r\r" + Reason);
    return;
  }
  const ClockTime Start = ClockNow();
  auto File = std::make_unique<RecordingWriter>(Folder, Start, Device->SampleRate(), Device->DeviceName());
  if (!File->Writing()) {
    Device->Stop();
    Refused("The recording cannot be written:\r\r" + File->Error());
    return;
  }
  DeviceName = Device->DeviceName();
  if (!Calibration()) {
    const CalibrationSettings Remembered(SettingsFilePath());
    const std::string Key = DeviceName.empty() ? "default" : DeviceName;
    if (const std::optional<double> Offset = Remembered.OffsetFor(Key)) EdCalibration->setText(QString::number(*Offset, 'f', 2));
    if (const std::optional<int> Channel = Remembered.ChannelFor(Key)) {
      const QSignalBlocker Quiet(SbChannel);
      SbChannel->setRange(1, std::max(SbChannel->maximum(), *Channel));
      SbChannel->setValue(*Channel);
    }
  }
  NightMeter = std::make_unique<BandLevelMeter>(Device->SampleRate());
  Capture = std::move(Device);
  Writer = std::move(File);
  EdStart->setText(QtText(Start.TextWithOffset()));
  // Nothing of an earlier recording beside the night's live levels.
  Shown.reset();
  LbEvidenceOf->setText(tr("Levels of the night being recorded"));
  Recompute();
  BtRecordNight->setEnabled(false);
  CbNightInput->setEnabled(false);
  BtStopNight->setEnabled(true);
  NightTimer->start();
  TickNight();
}

void TEvidenceView::TickNight() {
  if (!Writer) return;
  Fresh.clear();
  Capture->TakeNew(Fresh);
  if (!Fresh.empty() && !Writer->Append(Fresh.data(), Fresh.size())) {
    EndNight(Writer->Error());
    return;
  }
  NightMeter->Push(Fresh.data(), Fresh.size());
  float Peak = 0;
  for (const float Sample : Fresh) Peak = std::max(Peak, std::abs(Sample));
  NightPeak = std::max(Peak, NightPeak * 0.7f);
  PbNightLevel->setValue(NightPeak > 0 ? std::clamp(static_cast<int>(std::lround(60 + 20 * std::log10(NightPeak))), 0, 60) : 0);
  // The latest complete second of every band in the Leq column.
  const std::vector<float>& PerSecond = NightMeter->SecondMeanSquares();
  const size_t Count = BandLevelMeter::BandCount();
  if (PerSecond.size() >= Count) {
    LevelScale Scale{Calibration()};
    TwBands->setRowCount(static_cast<int>(Count));
    for (size_t Band = 0; Band < Count; ++Band) {
      TwBands->setItem(static_cast<int>(Band), EvidenceFigures::Band, new QTableWidgetItem(QtText(HumBands()[Band].Label())));
      TwBands->setItem(static_cast<int>(Band), EvidenceFigures::Leq,
                       new QTableWidgetItem(NightMeter->Measured(Band) ? EvidenceFigures::LevelCell(Scale.Level(PerSecond[PerSecond.size() - Count + Band])) : QString()));
    }
  }
  const ClockTime Time = ClockNow();
  const long long Seconds = std::llround(Writer->SecondsWritten());
  const QString Recorded = QStringLiteral("%1:%2:%3")
                               .arg(Seconds / 3600)
                               .arg(Seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                               .arg(Seconds % 60, 2, 10, QLatin1Char('0'));
  LbNight->setText(tr("Recording %1 from %2 since %3; now %4, %5 recorded. The Leq column shows the last second.")
                       .arg(QFileInfo(QtText(Writer->Path())).fileName(), QtText(ShownDeviceName(DeviceName)),
                            EdStart->text(), QtText(Time.Text()).mid(11), Recorded) +
                   (NightSilenced.empty() ? QString() : " " + QtText(NightSilenced)));
  if (Capture->Lost())
    EndNight("The microphone was lost (unplugged, or the sound system stopped).\r\r" + Writer->Path() +
             " keeps what was recorded until then.");
}

void TEvidenceView::StopNight() { EndNight(""); }

void TEvidenceView::EndNight(const std::string& Problem) {
  if (!Writer) return;
  NightTimer->stop();
  if (Capture->Recording()) {
    Fresh.clear();
    Capture->Stop();
    Capture->TakeNew(Fresh);
    if (Problem.empty() && !Fresh.empty()) Writer->Append(Fresh.data(), Fresh.size());
  }
  const bool Closed = Writer->Close();
  const std::string Path = Writer->Path();
  const std::string Message = !Problem.empty() ? Problem : Writer->Error();
  Writer.reset();
  Capture.reset();
  NightMeter.reset();
  PbNightLevel->setValue(0);
  BtRecordNight->setEnabled(true);
  CbNightInput->setEnabled(true);
  BtStopNight->setEnabled(false);
  LbNight->setText(tr("Recorded into %1.").arg(QtText(Path)));
  NightSilenced.clear();
  if (!Message.empty()) ErrorBox(Message, Caption);
  if (Closed || !Message.empty()) emit nightRecorded(QtText(Path));
  if (Links.ListeningEnded) Links.ListeningEnded();
}
