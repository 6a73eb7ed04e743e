// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EarAgainstMeasurement.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "analysis/AnalysisError.h"
#include "analysis/PeakReport.h"
#include "analysis/RecordingFormats.h"
#include "report/ResultsFigures.h"
#include "report/SpectrumFigure.h"
#include "support/MessageBoxes.h"
#include "support/UserDialogs.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"

namespace {

constexpr int TickMilliseconds = 100;
const char* const Caption = "Results";

}  // namespace

TEarAgainstMeasurement::TEarAgainstMeasurement(std::function<std::string()> Folder, QWidget* Parent)
    : QWidget(Parent), RecordingFolder(std::move(Folder)) {
  setObjectName(QStringLiteral("EarAgainstMeasurement"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* Buttons = new QHBoxLayout;
  BtEarRecording = new QPushButton(QStringLiteral("&Compare with a recording…"), this);
  BtEarRecording->setObjectName(QStringLiteral("BtEarRecording"));
  BtEarRecording->setToolTip(
      QStringLiteral("Draws the matches on the spectrum of a recording and says whether their median lies on a peak"));
  BtEarCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtEarCancel->setObjectName(QStringLiteral("BtEarCancel"));
  PbEar = new QProgressBar(this);
  PbEar->setObjectName(QStringLiteral("PbEar"));
  PbEar->setRange(0, 100);
  LbEarRecording = new QLabel(QStringLiteral("The ear against the measurement: choose a recording."), this);
  LbEarRecording->setObjectName(QStringLiteral("LbEarRecording"));
  LbEarRecording->setWordWrap(true);
  Buttons->addWidget(BtEarRecording);
  Buttons->addWidget(BtEarCancel);
  Buttons->addWidget(PbEar);
  Buttons->addWidget(LbEarRecording, 1);
  Layout->addLayout(Buttons);
  PlEar = new TPlotWidget(this);
  PlEar->setObjectName(QStringLiteral("PlEar"));
  SpectrumFigure::SetUp(*PlEar);
  Layout->addWidget(PlEar, 1);
  LbEarVerdict = new QLabel(this);
  LbEarVerdict->setObjectName(QStringLiteral("LbEarVerdict"));
  LbEarVerdict->setWordWrap(true);
  LbEarVerdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont Bold = LbEarVerdict->font();
  Bold.setBold(true);
  LbEarVerdict->setFont(Bold);
  Layout->addWidget(LbEarVerdict);

  Timer = new QTimer(this);
  Timer->setInterval(TickMilliseconds);
  connect(Timer, &QTimer::timeout, this, &TEarAgainstMeasurement::Tick);
  connect(BtEarRecording, &QPushButton::clicked, this, &TEarAgainstMeasurement::ChooseRecording);
  connect(BtEarCancel, &QPushButton::clicked, this, &TEarAgainstMeasurement::Cancel);
  BtEarCancel->setEnabled(false);
  PbEar->setVisible(false);
}

TEarAgainstMeasurement::~TEarAgainstMeasurement() {
  JobCancelled = true;
  if (Job.valid()) Job.wait();
}

void TEarAgainstMeasurement::ShowMatches(const std::vector<NamedProtocol>& Shown, const ResultsRow& Row) {
  Files = Shown;
  All = Row;
  Redraw();
}

void TEarAgainstMeasurement::SetHidden(bool Hide) {
  Hidden = Hide;
  Redraw();
}

void TEarAgainstMeasurement::ChooseRecording() {
  if (Busy()) return;
  const std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(
      {FileDialogKind::Open, "Recording to compare the matches with",
       RecordingsFileFilter, {},
       RecordingFolder ? RecordingFolder() : std::string()});
  if (Chosen) AnalyseRecording(*Chosen);
}

void TEarAgainstMeasurement::AnalyseRecording(const std::string& Path) {
  if (Busy()) return;
  JobCancelled = false;
  JobFraction = 0;
  JobName = QFileInfo(QtText(Path)).fileName().toStdString();
  // A failure or the cancellation travels back through the future.
  Job = std::async(std::launch::async, [this, Path] {
    return ::AnalyseFile(Path, SpectrumFigure::HumBandSearch(), [this](double Fraction) {
      JobFraction = Fraction;
      return !JobCancelled;
    });
  });
  LbEarRecording->setText(QStringLiteral("Analysing %1 …").arg(QtText(JobName)));
  BtEarRecording->setEnabled(false);
  BtEarCancel->setEnabled(true);
  PbEar->setValue(0);
  PbEar->setVisible(true);
  Timer->start();
}

void TEarAgainstMeasurement::Cancel() {
  if (Busy()) JobCancelled = true;  // the next tick ends it
}

void TEarAgainstMeasurement::Tick() {
  if (!Busy()) return;
  PbEar->setValue(static_cast<int>(JobFraction * 100));
  if (Job.wait_for(std::chrono::seconds(0)) == std::future_status::ready) FinishJob();
}

void TEarAgainstMeasurement::FinishJob() {
  Timer->stop();
  BtEarRecording->setEnabled(true);
  BtEarCancel->setEnabled(false);
  PbEar->setVisible(false);
  const QString Before = Recording ? QtText(AnalysisSummary(RecordingName, *Recording)) : QString();
  try {
    Recording = Job.get();
  } catch (const AnalysisCancelled&) {
    LbEarRecording->setText(QStringLiteral("Cancelled."));
    return;
  } catch (const std::exception& Error) {
    LbEarRecording->setText(Before);
    ErrorBox(Error.what(), Caption);
    return;
  }
  RecordingName = JobName;
  LbEarRecording->setText(QtText(AnalysisSummary(RecordingName, *Recording)));
  Redraw();
}

void TEarAgainstMeasurement::Redraw() {
  if (!Recording || !All) {
    Shown.reset();
    LbEarVerdict->clear();
    return;
  }
  ResultsFigures::DrawMatchesOnSpectrum(*PlEar, QtText(RecordingName), *Recording, Files, *All, Hidden);
  Shown = JudgeMedian(All->Statistics.Count > 0 ? All->Statistics.Median : NAN, MedianUncertaintyHz(All->Statistics),
                      Recording->Peaks, Recording->Spectrum.ResolutionHz);
  LbEarVerdict->setText(Hidden ? QString() : QtText(Shown->Text));
}
