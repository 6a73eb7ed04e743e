// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrmSpectrum.h"

#include <QCloseEvent>
#include <QEvent>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/AnalysisError.h"
#include "app/EvidenceView.h"
#include "app/InputDeviceChoice.h"
#include "analysis/PeakNames.h"
#include "app/LiveSpectrum.h"
#include "analysis/PeakReport.h"
#include "analysis/RecordingFormats.h"
#include "analysis/SpectrumChoiceCheck.h"
#include "analysis/SpectrumTable.h"
#include "analysis/RecordingPass.h"
#include "analysis/SamplesReader.h"
#include "analysis/SoundFile.h"
#include "report/SpectrumFigure.h"
#include "widgets/ExportPicture.h"
#include "widgets/HelpViewer.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"
#include "widgets/ScreenFit.h"
#include "audio/SoundCapture.h"
#include "support/AppPaths.h"
#include "support/FileFailures.h"
#include "support/Locale.h"
#include "support/MessageBoxes.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"
#include "support/UserDialogs.h"
#include "ui_FrmSpectrum.h"
#include "widgets/SpectrogramWidget.h"

namespace {

const char* const Caption = "Spectrum";
constexpr int TickMilliseconds = 125;
constexpr double MeterFloorDb = -60;
const char* const MicrophoneName = "Microphone recording";  // shown
const char* const MicrophoneSource = "The microphone recording";  // in messages

// True when Widget is (inside) a control the wheel scrolls, zooms or steps: a plot, a
// table, a list, a field of numbers or a choice.
bool TakesTheWheel(const QWidget* Widget) {
  for (; Widget != nullptr; Widget = Widget->parentWidget())
    if (qobject_cast<const TPlotWidget*>(Widget) || qobject_cast<const TSpectrogramWidget*>(Widget) ||
        qobject_cast<const QAbstractScrollArea*>(Widget) || qobject_cast<const QAbstractSpinBox*>(Widget) ||
        qobject_cast<const QComboBox*>(Widget) || qobject_cast<const QAbstractSlider*>(Widget))
      return true;
  return false;
}

// While the microphone records, the window follows at the pace of its screen.
int FrameMilliseconds(const QWidget& Window) {
  const QScreen* Screen = Window.screen();
  const double Hz = Screen != nullptr && Screen->refreshRate() > 0 ? Screen->refreshRate() : 60;
  return std::clamp(static_cast<int>(std::lround(1000 / Hz)), 4, TickMilliseconds);
}

}  // namespace

TFrmSpectrum::TFrmSpectrum(SpectrumLinks Links, QWidget* Parent)
    : QWidget(Parent, Qt::Window), Form(std::make_unique<Ui::TFrmSpectrum>()), Links(std::move(Links)) {
  Form->setupUi(this);
  Form->TwPeaks->setColumnCount(4);
  Form->TwPeaks->setHorizontalHeaderLabels({"Frequency", "Level", "Promi-\nnence", "Harmonic\nor mains"});
  Form->TwPeaks->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The remembered choice, or the default one when the file holds none that can be used.
  CurrentChoice = SpectrumSettings(SettingsFilePath()).Load();
  if (CheckSpectrumChoice(CurrentChoice)) CurrentChoice = SpectrumChoice{};
  ShowChoice();
  // Wide enough for "20000.000" in the window's font.
  const int FieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("20000.000")) + 16;
  for (QLineEdit* Field : {Form->EdFrom, Form->EdTo, Form->EdResolution}) Field->setMaximumWidth(FieldWidth);
  SpectrumFigure::SetUp(*Form->PlSpectrum, Search());
  Timer = new QTimer(this);
  Timer->setInterval(TickMilliseconds);
  HelpViewer::SetHelpContext(this, 120);
  HelpViewer::SetHelpContext(Form->BtRecord, 121);
  HelpViewer::SetHelpContext(Form->SpRecordSeconds, 121);
  HelpViewer::SetHelpContext(Form->BtBeatFinder, 124);
  Form->EvidenceView->SetLinks({[this] { return ListeningBegins(); }, [this] { ListeningEnds(); }, this->Links.RecordingFolder});
  ConnectHandlers();
  qApp->installEventFilter(this);
  SetBusy(false);
  FollowHide();
}

TFrmSpectrum::~TFrmSpectrum() {
  WorkerCancel = true;
  if (Worker.joinable()) Worker.join();
  StopRecorder();
}

void TFrmSpectrum::ConnectHandlers() {
  connect(Timer, &QTimer::timeout, this, &TFrmSpectrum::Tick);
  connect(Form->BtOpen, &QPushButton::clicked, this, &TFrmSpectrum::OpenRecording);
  connect(Form->BtAddRecording, &QPushButton::clicked, this, &TFrmSpectrum::AddRecording);
  connect(Form->BtRemoveRecording, &QPushButton::clicked, this, &TFrmSpectrum::RemoveRecording);
  connect(Form->CbRecording, &QComboBox::activated, this, [this](int Index) {
    if (Index < 0 || static_cast<size_t>(Index) >= Shown.size()) return;
    ShownChosen = static_cast<size_t>(Index);
    Form->PlSpectrum->setTopSeries(Index);
    ShowChosenEvidence();
    ShowMarks();
    ShowPeaks();
  });
  connect(Form->BtApplyAnalysis, &QPushButton::clicked, this, &TFrmSpectrum::ApplyChoice);
  for (QLineEdit* Field : {Form->EdFrom, Form->EdTo, Form->EdResolution})
    connect(Field, &QLineEdit::returnPressed, this, &TFrmSpectrum::ApplyChoice);
  // The averaging counts only while the resolution follows the recording.
  connect(Form->EdResolution, &QLineEdit::textChanged, this, [this] { SetBusy(Busy()); });
  connect(Form->BtExportSpectrum, &QPushButton::clicked, this, &TFrmSpectrum::ExportSpectrum);
  FillInputDevices(*Form->CbInput, tr("Default input"));
  connect(Form->BtRecord, &QPushButton::clicked, this, &TFrmSpectrum::StartRecording);
  connect(Form->BtCancel, &QPushButton::clicked, this, &TFrmSpectrum::Cancel);
  connect(Form->BtSaveRecording, &QPushButton::clicked, this, &TFrmSpectrum::SaveRecording);
  connect(Form->BtExportCsv, &QPushButton::clicked, this, &TFrmSpectrum::ExportCsv);
  connect(Form->BtSavePng, &QPushButton::clicked, this, &TFrmSpectrum::SavePng);
  connect(Form->BtPlay, &QPushButton::clicked, this, &TFrmSpectrum::PlaySelectedPeak);
  connect(Form->BtBeatFinder, &QPushButton::clicked, this, [this] {
    const int Row = Form->TwPeaks->currentRow();
    if (const RecordingAnalysis* Peaks = Analysis();
        Peaks && Row >= 0 && static_cast<size_t>(Row) < Peaks->Peaks.size() && Links.FindBeats)
      Links.FindBeats(Peaks->Peaks[static_cast<size_t>(Row)].FrequencyHz);
  });
  connect(Form->TwPeaks, &QTableWidget::cellDoubleClicked, this,
          [this](int Row, int) { PlayPeak(Row); });
  connect(Form->TwPeaks, &QTableWidget::itemSelectionChanged, this, [this] {
    SetBusy(Busy());
    // The second view follows with the band of the chosen peak.
    const int Row = Form->TwPeaks->currentRow();
    if (const RecordingAnalysis* Peaks = Analysis(); Peaks && Row >= 0 && static_cast<size_t>(Row) < Peaks->Peaks.size())
      Form->EvidenceView->ShowBandOf(Peaks->Peaks[static_cast<size_t>(Row)].FrequencyHz);
  });
  connect(Form->EvidenceView, &TEvidenceView::channelChosen, this, &TFrmSpectrum::MeasureChannel);
  connect(Form->EvidenceView, &TEvidenceView::nightRecorded, this, [this](const QString& Path) {
    // Beside the recordings shown, which stay.
    if (!Busy() && !ShutDown) AnalyseFile(BytesOf(Path), !Shown.empty());
  });
  connect(Form->PlSpectrum, &TPlotWidget::markerActivated, this, &TFrmSpectrum::PlayPeak);
  connect(Form->PlSpectrum, &TPlotWidget::pointerMoved, this, &TFrmSpectrum::ShowPointer);
  connect(Form->PlSpectrum, &TPlotWidget::pointerLeft, this, [this] { Form->LbPointer->clear(); });
}

bool TFrmSpectrum::Hidden() const { return Links.FrequencyHidden && Links.FrequencyHidden(); }

const TFrmSpectrum::ShownRecording* TFrmSpectrum::ChosenRecording() const {
  return ShownChosen < Shown.size() ? &Shown[ShownChosen] : nullptr;
}

const RecordingAnalysis* TFrmSpectrum::Analysis() const {
  const ShownRecording* Recording = ChosenRecording();
  return Recording ? &Recording->Analysis : nullptr;
}

std::vector<std::string> TFrmSpectrum::ShownFiles() const {
  std::vector<std::string> Files;
  for (const ShownRecording& Recording : Shown)
    if (!Recording.Path.empty()) Files.push_back(Recording.Path);
  return Files;
}

// Enables what can be done now.
void TFrmSpectrum::SetBusy(bool IsBusy) {
  const bool HasPeaks = Analysis() && !Analysis()->Peaks.empty();
  Form->BtOpen->setEnabled(!IsBusy);
  Form->BtAddRecording->setEnabled(!IsBusy && !Shown.empty());
  Form->BtRecord->setEnabled(!IsBusy);
  Form->CbInput->setEnabled(!IsBusy);
  Form->SpRecordSeconds->setEnabled(!IsBusy);
  Form->BtSaveRecording->setEnabled(!IsBusy && LastRecording != nullptr);
  Form->BtCancel->setEnabled(IsBusy);
  Form->BtPlay->setEnabled(HasPeaks && Form->TwPeaks->currentRow() >= 0);
  Form->BtBeatFinder->setEnabled(Form->BtPlay->isEnabled());
  Form->CbRecording->setEnabled(!IsBusy && !Shown.empty());
  Form->BtRemoveRecording->setEnabled(!IsBusy && Shown.size() > 1);
  for (QWidget* Field : std::initializer_list<QWidget*>{Form->EdFrom, Form->EdTo, Form->EdResolution, Form->BtApplyAnalysis})
    Field->setEnabled(!IsBusy);
  Form->SpWindows->setEnabled(!IsBusy && IsAutomaticResolution(TextOf(Form->EdResolution)));
  // The lists of peaks and levels hold their frequencies: not while they are hidden.
  Form->BtExportCsv->setEnabled(!IsBusy && HasPeaks && !Hidden());
  Form->BtExportSpectrum->setEnabled(!IsBusy && !Shown.empty() && !Hidden());
  Form->BtSavePng->setEnabled(!Shown.empty());
  if (IsBusy) {
    Timer->setInterval(Recorder ? FrameMilliseconds(*this) : TickMilliseconds);
    Timer->start();
  } else {
    Timer->stop();
    Form->PbProgress->setValue(0);
    Form->PbLevel->setValue(0);
  }
}

// --- reading and analysing a file ---

std::optional<double> TFrmSpectrum::Calibration() const { return Form->EvidenceView->Calibration(); }

void TFrmSpectrum::OpenRecording() {
  if (Busy()) return;
  if (const std::optional<std::string> Chosen = AskRecording("Analyse Recording")) AnalyseFile(*Chosen);
}

void TFrmSpectrum::AddRecording() {
  if (Busy()) return;
  if (const std::optional<std::string> Chosen = AskRecording("Add Recording")) AnalyseFile(*Chosen, true);
}

std::optional<std::string> TFrmSpectrum::AskRecording(const char* Title) const {
  // In the folder of the chosen recording, else in the protocols' folder.
  const ShownRecording* Chosen = ChosenRecording();
  const std::string Folder = Chosen && !Chosen->Path.empty() ? ExtractFolder(Chosen->Path)
                             : Links.RecordingFolder         ? Links.RecordingFolder()
                                                             : std::string();
  return CurrentUserDialogs().AskFileName(
      {FileDialogKind::Open, Title,
       RecordingsFileFilter, {}, Folder});
}

void TFrmSpectrum::AnalyseFile(const std::string& Path, bool Add) {
  if (Busy()) return;
  ShownRecording Incoming;
  Incoming.Path = Path;
  const std::string FileName = QFileInfo(QtText(Path)).fileName().toStdString();
  Incoming.Name = Add ? UniqueName(FileName) : FileName;
  std::vector<ShownRecording> Recordings;
  Recordings.push_back(std::move(Incoming));
  StartWorker(std::move(Recordings), Add ? Arrival::Add : Arrival::Replace, CurrentChoice, true);
  Form->LbSource->setText(QStringLiteral("Analysing %1 …").arg(QtText(FileName)));
}

void TFrmSpectrum::MeasureChannel() {
  if (Busy() || ShownChosen >= Shown.size()) return;
  const ShownRecording& Chosen = Shown[ShownChosen];
  std::vector<ShownRecording> Again;
  Again.push_back({Chosen.Name, Chosen.Path, Chosen.Samples, Chosen.Rate, {}, Chosen.Evidence});
  StartWorker(std::move(Again), Arrival::Levels, CurrentChoice, true);
  Form->LbSource->setText(QStringLiteral("Measuring the levels again …"));
}

std::string TFrmSpectrum::UniqueName(const std::string& Name) const {
  const auto Taken = [this](const std::string& Candidate) {
    return std::any_of(Shown.begin(), Shown.end(), [&](const ShownRecording& R) { return R.Name == Candidate; });
  };
  std::string Candidate = Name;
  for (int Number = 2; Taken(Candidate); ++Number) Candidate = Name + " (" + std::to_string(Number) + ")";
  return Candidate;
}

void TFrmSpectrum::StartWorker(std::vector<ShownRecording> Incoming, Arrival How, const SpectrumChoice& With,
                               bool WithEvidence) {
  WorkerCancel = false;
  WorkerDone = false;
  WorkerFinished = false;
  WorkerFraction = 0;
  WorkerRecordings = std::move(Incoming);
  WorkerArrival = How;
  WorkerChoice = With;
  WorkerEvidence.reset();
  WorkerError.clear();
  EvidenceRequest Request = Form->EvidenceView->Request();
  Worker = std::thread([this, Band = SearchOf(With), WithEvidence, Request]() mutable {
    // Each recording is read once; the first one's evidence comes from the same pass.
    const double Parts = static_cast<double>(WorkerRecordings.size());
    double Done = 0;
    const auto Part = [this, &Done, Parts](double Fraction) {
      WorkerFraction = (Done + Fraction) / Parts;
      return !WorkerCancel;
    };
    try {
      for (ShownRecording& Recording : WorkerRecordings) {
        // Levels measured again need no spectrum.
        PassRequest Asked{WorkerArrival == Arrival::Levels ? std::nullopt : std::optional(Band), std::nullopt};
        if (WithEvidence && &Recording == &WorkerRecordings.front()) {
          Request.WithSpectrogram = true;
          Request.SpectrogramWhenHeld = true;
          Asked.Evidence = Request;
        }
        std::optional<SamplesReader> Samples;
        std::unique_ptr<RecordingReader> File;
        if (Recording.Path.empty())
          Samples.emplace(*Recording.Samples, Recording.Rate);
        else
          File = ::OpenRecording(Recording.Path);
        RecordingReader& Reader = File ? *File : *Samples;
        // The channel chosen, or the last one of a recording with fewer.
        if (Asked.Evidence) Asked.Evidence->Channel = std::min(Asked.Evidence->Channel, Reader.Channels());
        RecordingMeasures Measured = MeasureRecording(Reader, File ? Recording.Path : MicrophoneSource, Asked, Part);
        if (File && Measured.Evidence && Measured.Evidence->Ok()) Measured.Evidence->Start = RecordingStart(Recording.Path);
        if (Measured.Analysis) Recording.Analysis = std::move(*Measured.Analysis);
        if (Measured.Evidence) WorkerEvidence = std::move(*Measured.Evidence);
        ++Done;
      }
      WorkerFinished = true;
    } catch (const AnalysisCancelled&) {
    } catch (const std::exception& Error) {
      WorkerError = Error.what();
    }
    WorkerDone = true;
  });
  SetBusy(true);
}

void TFrmSpectrum::FinishWorker() {
  Worker.join();
  const bool Applies = WorkerArrival == Arrival::Reanalyse;
  SetBusy(false);
  if (!WorkerError.empty() || !WorkerFinished) {
    WorkerRecordings.clear();
    // A choice that could not be applied goes back to the one the recordings show.
    if (Applies) ShowChoice();
    if (!WorkerError.empty()) {
      Form->LbSource->setText(QtText(ShownSource));
      ErrorBox(WorkerError, Caption);
    } else {
      Form->LbSource->setText(QStringLiteral("Cancelled."));
    }
    return;
  }
  // New recordings bring their levels; recordings analysed again keep theirs.
  if (WorkerArrival != Arrival::Reanalyse && WorkerEvidence && WorkerEvidence->Ok()) {
    // A take of the microphone began when it was started.
    if (WorkerRecordings.front().Path.empty()) WorkerEvidence->Start = RecordingStarted;
    WorkerRecordings.front().Evidence = std::make_shared<RecordingEvidence>(std::move(*WorkerEvidence));
  }
  WorkerEvidence.reset();
  switch (WorkerArrival) {
    case Arrival::Replace:
      Shown = std::move(WorkerRecordings);
      ShownChosen = 0;
      break;
    case Arrival::Add:
      Shown.push_back(std::move(WorkerRecordings.front()));
      ShownChosen = Shown.size() - 1;
      break;
    case Arrival::Reanalyse:
      Shown = std::move(WorkerRecordings);
      break;
    case Arrival::Levels:
      Shown[ShownChosen].Evidence = WorkerRecordings.front().Evidence;
      break;
  }
  WorkerRecordings.clear();
  if (Applies) {
    CurrentChoice = WorkerChoice;
    RememberChoice();
  }
  ShowChosenEvidence();
  ShowRecordings();
  SetBusy(false);
}

void TFrmSpectrum::Tick() {
  if (Recorder) TickRecording();
  if (Worker.joinable()) {
    Form->PbProgress->setValue(static_cast<int>(WorkerFraction * 100));
    if (WorkerDone) FinishWorker();
  }
}

void TFrmSpectrum::Cancel() {
  if (Worker.joinable()) WorkerCancel = true;  // the next tick ends it
  if (Recorder) {
    EndListening();
    Recording.clear();
    LastRecording.reset();
    Form->LbSource->setText(QStringLiteral("Recording cancelled."));
    SetBusy(Busy());
  }
}

// --- recording ---

void TFrmSpectrum::StartRecording() {
  if (Busy()) return;
  const std::string Silenced = ListeningBegins();
  auto Capture = std::make_unique<SoundCapture>();
  const std::string Reason = Capture->Start(ChosenInputDevice(*Form->CbInput));
  if (!Reason.empty()) {
    ErrorBox("No sound can be recorded: the capture device could not be opened.\r\r" + Reason, Caption);
    ListeningEnds();
    return;
  }
  Recorder = std::move(Capture);
  RecordingRate = Recorder->SampleRate();
  RecordingStarted = ClockNow();
  const double Seconds = Form->SpRecordSeconds->value();
  RecordingTarget = static_cast<size_t>(std::lround(Seconds * RecordingRate));
  Recording.clear();
  LastRecording.reset();
  Recording.reserve(RecordingTarget);
  LivePicture = std::make_unique<TLiveSpectrum>(*Form->PlSpectrum, RecordingRate, Seconds, Search());
  Form->LbSource->setText("Recording from " + QtText(ShownDeviceName(Recorder->DeviceName())) + " …" +
                          (Silenced.empty() ? QString() : " " + QtText(Silenced)));
  SetBusy(true);
}

void TFrmSpectrum::StopRecorder() {
  if (Recorder) Recorder->Stop();
  Recorder.reset();
  LivePicture.reset();
}

void TFrmSpectrum::EndListening() {
  StopRecorder();
  ListeningEnds();
}

std::string TFrmSpectrum::ListeningBegins() {
  if (Listening++ > 0) return {};
  return Links.SilenceForListening ? Links.SilenceForListening() : std::string();
}

void TFrmSpectrum::ListeningEnds() {
  if (Listening == 0 || --Listening > 0 || ShutDown) return;
  if (Links.ListeningEnded) Links.ListeningEnded();
}

void TFrmSpectrum::TickRecording() {
  const size_t Before = Recording.size();
  Recorder->TakeNew(Recording);
  if (Recording.size() > RecordingTarget) Recording.resize(RecordingTarget);
  const size_t Fresh = Recording.size() - Before;
  if (Fresh > 0) {
    LivePicture->Push(Recording.data() + Before, Fresh);
    float Peak = 0;
    for (size_t I = Before; I < Recording.size(); ++I) Peak = std::max(Peak, std::abs(Recording[I]));
    const double Db = Peak > 0 ? 20 * std::log10(Peak) : MeterFloorDb;
    Form->PbLevel->setValue(static_cast<int>(std::clamp(Db - MeterFloorDb, 0.0, -MeterFloorDb)));
  }
  Form->PbProgress->setValue(static_cast<int>(100.0 * static_cast<double>(Recording.size()) /
                                              static_cast<double>(RecordingTarget)));
  if (LivePicture->Refresh(Hidden())) HiddenShown = Hidden();
  if (Recording.size() < RecordingTarget) return;
  EndListening();
  ShownRecording Incoming;
  Incoming.Name = MicrophoneName;
  LastRecording = std::make_shared<const std::vector<float>>(std::move(Recording));
  Recording.clear();
  Incoming.Samples = LastRecording;
  Incoming.Rate = RecordingRate;
  std::vector<ShownRecording> Recordings;
  Recordings.push_back(std::move(Incoming));
  StartWorker(std::move(Recordings), Arrival::Replace, CurrentChoice, true);
  Form->LbSource->setText(QStringLiteral("Analysing the recording …"));
}

// --- the picture and the list ---

// The shown recordings in the plot, the choice of whose peaks are listed, and what the
// window says of them.
void TFrmSpectrum::ShowRecordings() {
  HiddenShown = Hidden();
  std::vector<SpectrumFigure::NamedSpectrum> Spectra;
  ShownSource.clear();
  Form->CbRecording->clear();
  for (const ShownRecording& Recording : Shown) {
    Spectra.push_back({QtText(Recording.Name), &Recording.Analysis.Spectrum});
    Form->CbRecording->addItem(QtText(Recording.Name));
    if (!ShownSource.empty()) ShownSource += ". ";
    ShownSource += AnalysisSummary(Recording.Name, Recording.Analysis);
    for (const std::string& Note : Recording.Analysis.Notes) ShownSource += ". " + Note;
  }
  Form->CbRecording->setCurrentIndex(static_cast<int>(ShownChosen));
  Form->LbSource->setText(QtText(ShownSource));
  SpectrumFigure::DrawOverlay(*Form->PlSpectrum, Spectra, HiddenShown, Search());
  // The spectrum whose peaks are listed is drawn over the others.
  Form->PlSpectrum->setTopSeries(static_cast<int>(ShownChosen));
  ShowMarks();
  ShowPeaks();
}

void TFrmSpectrum::ShowChosenEvidence() {
  if (ShownChosen >= Shown.size()) return;
  const ShownRecording& Chosen = Shown[ShownChosen];
  Form->EvidenceView->ShowEvidence(Chosen.Evidence, QtText(Chosen.Name));
}

// The marks over the spectra: the mains lines, the chosen recording's peaks and the tone
// that plays, which goes with "Hide": beside the peaks it would show how near a match is.
void TFrmSpectrum::ShowMarks() {
  TPlotWidget& Plot = *Form->PlSpectrum;
  Plot.clearAnnotations();
  SpectrumFigure::MarkMains(Plot, HiddenShown);
  if (const RecordingAnalysis* Listed = Analysis()) SpectrumFigure::MarkPeaks(Plot, Listed->Peaks, HiddenShown);
  const std::optional<SpectrumLinks::Tone> Tone = Links.SoundingTone ? Links.SoundingTone() : std::nullopt;
  if (Tone && !HiddenShown)
    SpectrumFigure::MarkTone(Plot, Tone->Hz, Tone->Stimulation ? "Stimulation" : "Hum", Search());
}

void TFrmSpectrum::FollowTone() {
  // A recording's live picture has no tone: the microphone listens in silence.
  if (!Recorder && !Shown.empty()) ShowMarks();
}

void TFrmSpectrum::ShowPeaks() {
  Form->TwPeaks->setRowCount(0);
  const RecordingAnalysis* Listed = Analysis();
  if (!Listed) return;
  const std::vector<SpectrumPeak>& Peaks = Listed->Peaks;
  const std::vector<std::string> Names = NamePeaks(Peaks, Listed->Spectrum.ResolutionHz);
  Form->TwPeaks->setRowCount(static_cast<int>(Peaks.size()));
  for (size_t I = 0; I < Peaks.size(); ++I) {
    const int Row = static_cast<int>(I);
    Form->TwPeaks->setItem(Row, 0, new QTableWidgetItem(SpectrumFigure::PeakName(Peaks[I], Row, HiddenShown)));
    Form->TwPeaks->setItem(Row, 1, new QTableWidgetItem(QtText(FixedPoint(Peaks[I].LevelDbfs, 1)) + " dBFS"));
    Form->TwPeaks->setItem(Row, 2, new QTableWidgetItem(QtText(FixedPoint(Peaks[I].ProminenceDb, 1)) + " dB"));
    // The names hold frequencies.
    Form->TwPeaks->setItem(Row, 3, new QTableWidgetItem(HiddenShown ? QString() : QtText(Names[I])));
  }
  // Every column as wide as its heading and figures, beside the scroll bar of the rows.
  Form->TwPeaks->resizeColumnsToContents();
  Form->TwPeaks->setMinimumWidth(Form->TwPeaks->horizontalHeader()->length() + 2 * Form->TwPeaks->frameWidth() +
                                 Form->TwPeaks->verticalScrollBar()->sizeHint().width());
  if (!Peaks.empty()) Form->TwPeaks->selectRow(0);
}

void TFrmSpectrum::ShowPointer(double Hz, double Level) {
  // The chosen spectrum's own level at the pointer's frequency, when there is a spectrum.
  if (const RecordingAnalysis* Listed = Analysis(); Listed && Listed->Spectrum.BinHz > 0) {
    const size_t Bin = static_cast<size_t>(std::lround(Hz / Listed->Spectrum.BinHz));
    if (Bin < Listed->Spectrum.LevelDb.size()) Level = Listed->Spectrum.LevelDb[Bin];
  }
  const QString LevelText = QtText(FixedPoint(Level, 1)) + " dBFS";
  Form->LbPointer->setText(HiddenShown ? LevelText
                                       : QtText(FixedPoint(Hz, 2)) + " Hz, " + LevelText);
}

void TFrmSpectrum::RemoveRecording() {
  if (Busy() || Shown.size() < 2 || ShownChosen >= Shown.size()) return;
  Shown.erase(Shown.begin() + static_cast<std::ptrdiff_t>(ShownChosen));
  ShownChosen = std::min(ShownChosen, Shown.size() - 1);
  ShowChosenEvidence();
  ShowRecordings();
  SetBusy(false);
}

// --- band, resolution and averaging ---

PeakSearch TFrmSpectrum::Search() const { return SearchOf(CurrentChoice); }

void TFrmSpectrum::RememberChoice() {
  CreateFolderPath(ExtractFolder(SettingsFilePath()));
  if (!SpectrumSettings(SettingsFilePath()).Remember(CurrentChoice))
    ErrorBox("The band, resolution and averaging could not be remembered in\r\r" + SettingsFilePath(), Caption);
}

void TFrmSpectrum::ShowChoice() {
  const SpectrumChoiceText Text = TextOf(CurrentChoice);
  Form->EdFrom->setText(QtText(Text.FromHz));
  Form->EdTo->setText(QtText(Text.ToHz));
  Form->EdResolution->setText(QtText(Text.ResolutionHz));
  Form->SpWindows->setValue(Text.Windows);
}

void TFrmSpectrum::ApplyChoice() {
  if (Busy()) return;
  const Result<SpectrumChoice> Read = ReadSpectrumChoice(
      {TextOf(Form->EdFrom), TextOf(Form->EdTo), TextOf(Form->EdResolution), Form->SpWindows->value()});
  if (!Read.Ok()) {
    ShowFailure(Read.Problem());
    return;
  }
  if (Read.Value() == CurrentChoice) return;
  if (Shown.empty()) {
    CurrentChoice = Read.Value();
    RememberChoice();
    SpectrumFigure::SetUp(*Form->PlSpectrum, Search());
    return;
  }
  // The shown recordings again with the new choice; it holds once they all are analysed.
  std::vector<ShownRecording> Again;
  for (const ShownRecording& Recording : Shown) Again.push_back({Recording.Name, Recording.Path, Recording.Samples, Recording.Rate, {}, Recording.Evidence});
  StartWorker(std::move(Again), Arrival::Reanalyse, Read.Value(), false);
  Form->LbSource->setText(QStringLiteral("Analysing again …"));
}

void TFrmSpectrum::FollowHide() {
  HiddenShown = Hidden();
  Form->PlSpectrum->setTickLabelsVisible(TPlotWidget::Axis::X, !HiddenShown);
  Form->LbPointer->clear();
  // A recording's live picture follows at its next tick.
  if (!Shown.empty() && !Recorder) ShowRecordings();
  // The second view names bands, and its spectrogram has a frequency axis.
  const int Levels = Form->TabViews->indexOf(Form->EvidenceView);
  if (HiddenShown && Form->TabViews->currentIndex() == Levels) Form->TabViews->setCurrentIndex(0);
  Form->TabViews->setTabEnabled(Levels, !HiddenShown);
  Form->LbHidden->setVisible(HiddenShown);
  SetBusy(Busy());
}

void TFrmSpectrum::showEvent(QShowEvent* Event) {
  if (!Fitted && !Event->spontaneous()) {
    FitIntoScreen(*this);
    Fitted = true;
  }
  QWidget::showEvent(Event);
}

void TFrmSpectrum::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  // A window of its own without the main window's call: it follows "Hide" when it is
  // active again.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow() && Hidden() != HiddenShown)
    FollowHide();
}

bool TFrmSpectrum::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::Wheel) return false;
  auto* Target = qobject_cast<QWidget*>(Watched);
  if (Target == nullptr || Target->window() != this || !Links.SessionInput) return false;
  // The wheel scrolls the tables and lists and zooms the plots, also where it reaches the
  // window past one that cannot scroll further: the control under the pointer counts.
  if (Event->type() == QEvent::Wheel) {
    const QPointF Pointer = static_cast<QWheelEvent*>(Event)->globalPosition();
    if (TakesTheWheel(Target) || TakesTheWheel(childAt(mapFromGlobal(Pointer).toPoint()))) return false;
  }
  return Links.SessionInput(Event);
}

bool TFrmSpectrum::MayStopNight() const {
  return !Form->EvidenceView->RecordingNight() ||
         AskYesNo("A night is being recorded. Stop the recording? The file keeps what was recorded so far.", Caption);
}

void TFrmSpectrum::Shutdown() {
  ShutDown = true;
  Form->EvidenceView->StopNight();
  close();
}

void TFrmSpectrum::closeEvent(QCloseEvent* Event) {
  if (!MayStopNight()) {
    Event->ignore();
    return;
  }
  Form->EvidenceView->StopNight();
  // Nothing goes on behind a closed window.
  WorkerCancel = true;
  if (Worker.joinable()) Worker.join();
  WorkerDone = false;
  if (Recorder) Cancel();
  SetBusy(false);
  QWidget::closeEvent(Event);
}

// --- playing a peak ---

void TFrmSpectrum::PlaySelectedPeak() { PlayPeak(Form->TwPeaks->currentRow()); }

void TFrmSpectrum::PlayPeak(int Index) {
  const RecordingAnalysis* Listed = Analysis();
  if (!Listed || Index < 0 || Index >= static_cast<int>(Listed->Peaks.size())) return;
  Form->TwPeaks->selectRow(Index);
  if (Links.PlayFrequency) Links.PlayFrequency(Listed->Peaks[static_cast<size_t>(Index)].FrequencyHz);
}

// --- saving ---

void TFrmSpectrum::SaveRecording() {
  if (!LastRecording || Busy()) return;
  // Named by the start of the take, which the reader finds in the name, in the folder of
  // the protocols it goes with.
  const std::string Folder = Links.RecordingFolder ? Links.RecordingFolder() : std::string();
  const std::string Name = RecordingFileName(RecordingStarted.value_or(ClockNow()), ".wav");
  const std::optional<std::string> Path =
      AskNewFileName({FileDialogKind::Save, "Save Recording", "WAV file|*.wav",
                      Folder.empty() ? Name : Folder + PathDelimiter() + Name, Folder});
  if (!Path) return;
  try {
    WriteMonoWav(*Path, *LastRecording, RecordingRate, RecordingStarted);
  } catch (const AnalysisError& Error) {
    ErrorBox(Error.what(), Caption);
  }
}

void TFrmSpectrum::ExportCsv() {
  if (!Analysis() || Hidden()) return;
  const std::optional<std::string> Path = AskNewFileName({FileDialogKind::Save, "Export Peaks", "CSV file|*.csv", "Peaks.csv", {}});
  if (!Path) return;
  const int Error = ReplaceFileContent(*Path, PeaksAsCsv(Analysis()->Peaks, Provenance()));
  if (Error != 0)
    ErrorBox("The peaks could not be written to\r\r" + *Path + "\r\r" + WriteFailureText(*Path, Error) + ".",
             Caption);
}

void TFrmSpectrum::ExportSpectrum() {
  if (Shown.empty() || Hidden()) return;
  const std::optional<std::string> Path =
      AskNewFileName({FileDialogKind::Save, "Export Spectrum", "CSV file|*.csv", "Spectrum.csv", {}});
  if (!Path) return;
  std::vector<NamedAnalysis> Recordings;
  for (const ShownRecording& Recording : Shown) Recordings.push_back({Recording.Name, &Recording.Analysis});
  const int Error = ReplaceFileContent(*Path, SpectraAsCsv(Recordings, Search(), NumericDateTimeNow()));
  if (Error != 0)
    ErrorBox("The spectrum could not be written to\r\r" + *Path + "\r\r" + WriteFailureText(*Path, Error) + ".",
             Caption);
}

void TFrmSpectrum::SavePng() {
  if (Shown.empty()) return;
  const std::optional<std::string> Path = AskNewFileName({FileDialogKind::Save, "Save Plot", "PNG image|*.png", "Spectrum.png", {}});
  if (!Path) return;
  QStringList Title = {QStringLiteral("Veltrone spectrum")};
  for (const std::string& Line : Provenance()) Title << QtText(Line);
  // The others overlaid.
  for (const ShownRecording& Recording : Shown)
    if (&Recording != ChosenRecording()) Title << QtText(AnalysisSummary(Recording.Name, Recording.Analysis));
  if (!SavePngFile(TitledPicture(Title, {Form->PlSpectrum}), *Path))
    ErrorBox("The plot could not be written to\r\r" + *Path, Caption);
}

std::vector<std::string> TFrmSpectrum::Provenance() const {
  return ExportProvenance(ChosenRecording()->Name, *Analysis(), Search(), NumericDateTimeNow());
}
