// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ear against the measurement, a view of the results window: the blind matches of the
// protocols shown, drawn on the frequency axis of the spectrum of a recording the user
// chooses, with the verdict whether their median lies within the spectrum's resolution of
// a peak, or of a harmonic or subharmonic of one (analysis/EarVerdict.h). The recording is
// analysed on a worker thread with progress and can be cancelled. While frequencies are
// hidden the verdict is not shown and the plot has no numbers.

#include <QWidget>
#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "analysis/EarVerdict.h"
#include "analysis/RecordingAnalysis.h"
#include "results/ResultsTable.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TPlotWidget;

class TEarAgainstMeasurement : public QWidget {
  Q_OBJECT

 public:
  // RecordingFolder: where the choice of a recording starts.
  explicit TEarAgainstMeasurement(std::function<std::string()> RecordingFolder, QWidget* Parent = nullptr);
  ~TEarAgainstMeasurement() override;

  // The protocols shown and their row of all files; the picture and verdict follow.
  void ShowMatches(const std::vector<NamedProtocol>& Files, const ResultsRow& All);
  // Hides the verdict and every number of the picture, or shows them again.
  void SetHidden(bool Hidden);

  // Asks for a recording and analyses it.
  void ChooseRecording();
  // Analyses the recording at Path on the worker thread.
  void AnalyseRecording(const std::string& Path);
  void Cancel();

  bool Busy() const { return Job.valid(); }
  // The verdict shown; none before a recording was analysed.
  const std::optional<EarVerdict>& Verdict() const { return Shown; }
  // The picture of the matches on the recording's spectrum, and the recording's name;
  // meaningful while Verdict() holds one.
  const TPlotWidget* Picture() const { return PlEar; }
  const std::string& RecordingShown() const { return RecordingName; }

 private:
  void Tick();
  // Takes the analysis that has ended: its result, its failure or its cancellation.
  void FinishJob();
  void Redraw();

  QPushButton* BtEarRecording;
  QPushButton* BtEarCancel;
  QProgressBar* PbEar;
  QLabel* LbEarRecording;
  QLabel* LbEarVerdict;
  TPlotWidget* PlEar;
  QTimer* Timer;
  std::function<std::string()> RecordingFolder;

  std::vector<NamedProtocol> Files;
  std::optional<ResultsRow> All;
  bool Hidden = false;
  std::optional<RecordingAnalysis> Recording;
  std::string RecordingName;
  std::optional<EarVerdict> Shown;

  // The analysis under way on its own thread, and what it shares with the window's.
  std::future<RecordingAnalysis> Job;
  std::atomic<double> JobFraction{0};
  std::atomic<bool> JobCancelled{false};
  std::string JobName;
};
