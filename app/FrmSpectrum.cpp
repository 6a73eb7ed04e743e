#include "app/FrmSpectrum.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/AnalysisError.h"
#include "app/EvidenceView.h"
#include "app/LiveSpectrum.h"
#include "analysis/PeakReport.h"
#include "analysis/SoundFile.h"
#include "report/SpectrumFigure.h"
#include "widgets/ExportPicture.h"
#include "widgets/HelpViewer.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"
#include "audio/SoundCapture.h"
#include "support/Locale.h"
#include "support/MessageBoxes.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"
#include "support/UserDialogs.h"
#include "ui_FrmSpectrum.h"

namespace {

const char* const Caption = "Spectrum";
constexpr int TickMilliseconds = 125;
constexpr double MeterFloorDb = -60;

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
  Form->TwPeaks->setColumnCount(3);
  Form->TwPeaks->setHorizontalHeaderLabels({"Frequency", "Level", "Prominence"});
  Form->TwPeaks->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  SpectrumFigure::SetUp(*Form->PlSpectrum);
  Timer = new QTimer(this);
  Timer->setInterval(TickMilliseconds);
  HelpViewer::SetHelpContext(this, 120);
  HelpViewer::SetHelpContext(Form->BtRecord, 121);
  HelpViewer::SetHelpContext(Form->SpRecordSeconds, 121);
  ConnectHandlers();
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
  connect(Form->BtRecord, &QPushButton::clicked, this, &TFrmSpectrum::StartRecording);
  connect(Form->BtCancel, &QPushButton::clicked, this, &TFrmSpectrum::Cancel);
  connect(Form->BtSaveRecording, &QPushButton::clicked, this, &TFrmSpectrum::SaveRecording);
  connect(Form->BtExportCsv, &QPushButton::clicked, this, &TFrmSpectrum::ExportCsv);
  connect(Form->BtSavePng, &QPushButton::clicked, this, &TFrmSpectrum::SavePng);
  connect(Form->BtPlay, &QPushButton::clicked, this, &TFrmSpectrum::PlaySelectedPeak);
  connect(Form->TwPeaks, &QTableWidget::cellDoubleClicked, this,
          [this](int Row, int) { PlayPeak(Row); });
  connect(Form->TwPeaks, &QTableWidget::itemSelectionChanged, this, [this] {
    SetBusy(Busy());
    // The second view follows with the band of the chosen peak.
    const int Row = Form->TwPeaks->currentRow();
    if (Shown && Row >= 0 && static_cast<size_t>(Row) < Shown->Peaks.size())
      Form->EvidenceView->ShowBandOf(Shown->Peaks[static_cast<size_t>(Row)].FrequencyHz);
  });
  connect(Form->EvidenceView, &TEvidenceView::nightRecorded, this, [this](const QString& Path) {
    if (!Busy()) AnalyseFile(BytesOf(Path));
  });
  connect(Form->PlSpectrum, &TPlotWidget::markerActivated, this, &TFrmSpectrum::PlayPeak);
  connect(Form->PlSpectrum, &TPlotWidget::pointerMoved, this, &TFrmSpectrum::ShowPointer);
  connect(Form->PlSpectrum, &TPlotWidget::pointerLeft, this, [this] { Form->LbPointer->clear(); });
}

bool TFrmSpectrum::Hidden() const { return Links.FrequencyHidden && Links.FrequencyHidden(); }

// Enables what can be done now.
void TFrmSpectrum::SetBusy(bool IsBusy) {
  const bool HasPeaks = Shown && !Shown->Peaks.empty();
  Form->BtOpen->setEnabled(!IsBusy);
  Form->BtRecord->setEnabled(!IsBusy);
  Form->SpRecordSeconds->setEnabled(!IsBusy);
  Form->BtSaveRecording->setEnabled(!IsBusy && !Recording.empty());
  Form->BtCancel->setEnabled(IsBusy);
  Form->BtPlay->setEnabled(HasPeaks && Form->TwPeaks->currentRow() >= 0);
  // The list of peaks holds their frequencies: not while they are hidden.
  Form->BtExportCsv->setEnabled(HasPeaks && !Hidden());
  Form->BtSavePng->setEnabled(Shown.has_value());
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
  const std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(
      {FileDialogKind::Open, "Analyse Recording",
       "Recordings|*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff|All files|*", {}, {}});
  if (Chosen) AnalyseFile(*Chosen);
}

void TFrmSpectrum::AnalyseFile(const std::string& Path) {
  const PeakSearch Search = SpectrumFigure::HumBandSearch();
  EvidenceRequest Request = Form->EvidenceView->Request();
  StartWorker([this, Path, Search, Request](const AnalysisProgress& Progress) mutable {
    RecordingAnalysis Analysis = ::AnalyseFile(Path, Search, [&](double F) { return Progress(F / 2); });
    Request.WithSpectrogram = Analysis.SampleRate >= 2 * Spectrogram::HighestHz;
    WorkerEvidence = GatherEvidence(Path, Request, [&](double F) { return Progress(0.5 + F / 2); });
    return Analysis;
  }, QFileInfo(QtText(Path)).fileName().toStdString());
  Form->LbSource->setText(QStringLiteral("Analysing %1 …").arg(QFileInfo(QtText(Path)).fileName()));
}

void TFrmSpectrum::StartWorker(std::function<RecordingAnalysis(const AnalysisProgress&)> Job,
                               std::string Source) {
  WorkerCancel = false;
  WorkerDone = false;
  WorkerFraction = 0;
  WorkerResult.reset();
  WorkerEvidence.reset();
  WorkerError.clear();
  WorkerSource = std::move(Source);
  Worker = std::thread([this, Job = std::move(Job)] {
    try {
      WorkerResult = Job([this](double Fraction) {
        WorkerFraction = Fraction;
        return !WorkerCancel;
      });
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
  SetBusy(false);
  if (!WorkerError.empty()) {
    Form->LbSource->setText(Shown ? QtText(ShownSource) : QString());
    ErrorBox(WorkerError, Caption);
    return;
  }
  if (!WorkerResult) {
    Form->LbSource->setText(QStringLiteral("Cancelled."));
    return;
  }
  Shown = std::move(WorkerResult);
  WorkerResult.reset();
  ShownName = WorkerSource;
  ShownSource = AnalysisSummary(ShownName, *Shown);
  for (const std::string& Note : Shown->Notes) ShownSource += ". " + Note;
  Form->LbSource->setText(QtText(ShownSource));
  if (WorkerEvidence && WorkerEvidence->Ok()) Form->EvidenceView->ShowEvidence(std::move(*WorkerEvidence));
  WorkerEvidence.reset();
  ShowSpectrum(Shown->Spectrum);
  ShowPeaks();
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
    Form->LbSource->setText(QStringLiteral("Recording cancelled."));
    SetBusy(Busy());
  }
}

// --- recording ---

void TFrmSpectrum::StartRecording() {
  if (Busy()) return;
  const std::string Silenced = Links.SilenceForListening ? Links.SilenceForListening() : std::string();
  auto Capture = std::make_unique<SoundCapture>();
  const std::string Reason = Capture->Start();
  if (!Reason.empty()) {
    ErrorBox("No sound can be recorded: the capture device could not be opened.\r\r" + Reason, Caption);
    if (Links.ListeningEnded) Links.ListeningEnded();
    return;
  }
  Recorder = std::move(Capture);
  RecordingRate = Recorder->SampleRate();
  const double Seconds = Form->SpRecordSeconds->value();
  RecordingTarget = static_cast<size_t>(std::lround(Seconds * RecordingRate));
  Recording.clear();
  Recording.reserve(RecordingTarget);
  LivePicture = std::make_unique<TLiveSpectrum>(*Form->PlSpectrum, RecordingRate, Seconds, SpectrumFigure::ToHz);
  Form->LbSource->setText(QStringLiteral("Recording from the microphone …") +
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
  const double Rate = RecordingRate;
  EvidenceRequest Request = Form->EvidenceView->Request();
  StartWorker([this, Samples = Recording, Rate, Request](const AnalysisProgress& Progress) mutable {
    const std::string Name = "The microphone recording";
    RecordingAnalysis Analysis =
        AnalyseSamples(Samples, Rate, SpectrumFigure::HumBandSearch(), Name, [&](double F) { return Progress(F / 2); });
    Request.WithSpectrogram = Rate >= 2 * Spectrogram::HighestHz;
    WorkerEvidence = GatherEvidence(Samples, Rate, Request, Name, [&](double F) { return Progress(0.5 + F / 2); });
    return Analysis;
  }, "Microphone recording");
  Form->LbSource->setText(QStringLiteral("Analysing the recording …"));
}

// --- the picture and the list ---

void TFrmSpectrum::ShowSpectrum(const PowerSpectrum& Spectrum) {
  HiddenShown = Hidden();
  SpectrumSeries = SpectrumFigure::Draw(*Form->PlSpectrum, Spectrum, false, HiddenShown);
}

void TFrmSpectrum::ShowPeaks() {
  Form->TwPeaks->setRowCount(0);
  if (!Shown) return;
  const std::vector<SpectrumPeak>& Peaks = Shown->Peaks;
  Form->TwPeaks->setRowCount(static_cast<int>(Peaks.size()));
  for (size_t I = 0; I < Peaks.size(); ++I) {
    const int Row = static_cast<int>(I);
    Form->TwPeaks->setItem(Row, 0, new QTableWidgetItem(SpectrumFigure::PeakName(Peaks[I], Row, HiddenShown)));
    Form->TwPeaks->setItem(Row, 1, new QTableWidgetItem(QtText(FixedPoint(Peaks[I].LevelDbfs, 1)) + " dBFS"));
    Form->TwPeaks->setItem(Row, 2, new QTableWidgetItem(QtText(FixedPoint(Peaks[I].ProminenceDb, 1)) + " dB"));
  }
  SpectrumFigure::MarkPeaks(*Form->PlSpectrum, Peaks, HiddenShown);
  if (!Peaks.empty()) Form->TwPeaks->selectRow(0);
}

void TFrmSpectrum::ShowPointer(double Hz, double Level) {
  // The spectrum's own level at the pointer's frequency, when there is a spectrum.
  if (Shown && Shown->Spectrum.BinHz > 0) {
    const size_t Bin = static_cast<size_t>(std::lround(Hz / Shown->Spectrum.BinHz));
    if (Bin < Shown->Spectrum.LevelDb.size()) Level = Shown->Spectrum.LevelDb[Bin];
  }
  const QString LevelText = QtText(FixedPoint(Level, 1)) + " dBFS";
  Form->LbPointer->setText(HiddenShown ? LevelText
                                       : QtText(FixedPoint(Hz, 2)) + " Hz, " + LevelText);
}

void TFrmSpectrum::FollowHide() {
  HiddenShown = Hidden();
  Form->PlSpectrum->setTickLabelsVisible(TPlotWidget::Axis::X, !HiddenShown);
  Form->LbPointer->clear();
  // A recording's live picture follows at its next tick.
  if (Shown && !Recorder) {
    ShowSpectrum(Shown->Spectrum);
    ShowPeaks();
  }
  // The second view names bands, and its spectrogram has a frequency axis.
  const int Levels = Form->TabViews->indexOf(Form->EvidenceView);
  if (HiddenShown && Form->TabViews->currentIndex() == Levels) Form->TabViews->setCurrentIndex(0);
  Form->TabViews->setTabEnabled(Levels, !HiddenShown);
  Form->LbHidden->setVisible(HiddenShown);
  SetBusy(Busy());
}

void TFrmSpectrum::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  // A window of its own without the main window's call: it follows "Hide" when it is
  // active again.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow() && Hidden() != HiddenShown)
    FollowHide();
}

void TFrmSpectrum::closeEvent(QCloseEvent* Event) {
  if (Form->EvidenceView->RecordingNight()) {
    if (!AskYesNo("A night is being recorded. Stop the recording? The file keeps what was "
                  "recorded so far.", Caption)) {
      Event->ignore();
      return;
    }
    Form->EvidenceView->StopNight();
  }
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
  if (!Shown || Index < 0 || Index >= static_cast<int>(Shown->Peaks.size())) return;
  Form->TwPeaks->selectRow(Index);
  if (Links.PlayFrequency) Links.PlayFrequency(Shown->Peaks[static_cast<size_t>(Index)].FrequencyHz);
}

// --- saving ---

void TFrmSpectrum::SaveRecording() {
  if (Recording.empty() || Busy()) return;
  // Named by the time of saving, in the folder of the protocols it goes with.
  const std::string Folder = Links.RecordingFolder ? Links.RecordingFolder() : std::string();
  const std::string Name = "Recording " + NumericDateTimeNow('-') + ".wav";
  const std::optional<std::string> Path =
      AskNewFileName({FileDialogKind::Save, "Save Recording", "WAV file|*.wav",
                      Folder.empty() ? Name : Folder + PathDelimiter() + Name, Folder});
  if (!Path) return;
  try {
    WriteMonoWav(*Path, Recording, RecordingRate);
  } catch (const AnalysisError& Error) {
    ErrorBox(Error.what(), Caption);
  }
}

void TFrmSpectrum::ExportCsv() {
  if (!Shown || Hidden()) return;
  const std::optional<std::string> Path = AskNewFileName({FileDialogKind::Save, "Export Peaks", "CSV file|*.csv", "Peaks.csv", {}});
  if (!Path) return;
  const int Error = ReplaceFileContent(*Path, PeaksAsCsv(Shown->Peaks, Provenance()));
  if (Error != 0)
    ErrorBox("The peaks could not be written to\r\r" + *Path + "\r\r" + std::strerror(Error) + ".",
             Caption);
}

void TFrmSpectrum::SavePng() {
  if (!Shown) return;
  const std::optional<std::string> Path = AskNewFileName({FileDialogKind::Save, "Save Plot", "PNG image|*.png", "Spectrum.png", {}});
  if (!Path) return;
  QStringList Title = {QStringLiteral("Veltrone spectrum")};
  for (const std::string& Line : Provenance()) Title << QtText(Line);
  if (!SavePngFile(TitledPicture(Title, {Form->PlSpectrum}), *Path))
    ErrorBox("The plot could not be written to\r\r" + *Path, Caption);
}

std::vector<std::string> TFrmSpectrum::Provenance() const {
  return ExportProvenance(ShownName, *Shown, SpectrumFigure::HumBandSearch(), NumericDateTimeNow());
}
