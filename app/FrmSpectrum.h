#pragma once
// The spectrum window: the spectrum of a recording (a file, or the microphone) over the
// hum band, its peaks marked and listed, the mains frequencies marked faintly. A peak
// double-clicked (or "Play") becomes the main frequency and plays, through the links the
// window is given. Reading and analysing run on a worker thread; recording runs on the
// sound device's thread, with a live spectrum and a level meter.

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingEvidence.h"

namespace Ui {
class TFrmSpectrum;
}
class QTimer;
class SoundCapture;
class TLiveSpectrum;

// What the window asks of the rest of the program.
struct SpectrumLinks {
  // Sets the main frequency to Hz and plays the hum.
  std::function<void(double Hz)> PlayFrequency;
  // True while frequencies must not be shown as numbers ("Hide").
  std::function<bool()> FrequencyHidden;
  // The microphone begins to listen: stops whatever the program plays, so that the
  // recording holds the room alone; a sentence that says what was stopped, or "".
  std::function<std::string()> SilenceForListening;
  // The folder a recording is proposed to be saved in (the protocol folder).
  std::function<std::string()> RecordingFolder;
  // The microphone has stopped listening (done, cancelled or refused): offers to play
  // again what was stopped.
  std::function<void()> ListeningEnded;
};

class TFrmSpectrum : public QWidget {
  Q_OBJECT

 public:
  explicit TFrmSpectrum(SpectrumLinks Links, QWidget* Parent = nullptr);
  ~TFrmSpectrum() override;

  // Asks for a recording and analyses it.
  void OpenRecording();
  // Analyses the file at Path.
  void AnalyseFile(const std::string& Path);
  // Records from the default capture device for the time in the window.
  void StartRecording();
  // Stops the analysis or the recording in progress; nothing of it is kept.
  void Cancel();

  // Shows the frequencies, or hides every figure that would tell them, as "Hide" is now.
  void FollowHide();

  bool Busy() const { return Worker.joinable() || Recorder != nullptr; }
  // The calibration set in the evidence view: dB SPL of a 0 dBFS sine, none when empty.
  std::optional<double> Calibration() const;
  // The analysis shown (none before the first).
  const std::optional<RecordingAnalysis>& Analysis() const { return Shown; }

 protected:
  void changeEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void ConnectHandlers();
  void SetBusy(bool IsBusy);
  void Tick();
  void TickRecording();
  void FinishWorker();
  void StartWorker(std::function<RecordingAnalysis(const AnalysisProgress&)> Job, std::string Source);
  void StopRecorder();
  // Stops the recorder and hands the sound back through ListeningEnded.
  void EndListening();

  // The picture: the spectrum, the mains lines, the peaks; the list of peaks.
  void ShowSpectrum(const PowerSpectrum& Spectrum);
  void ShowPeaks();
  void ShowPointer(double Hz, double Level);
  void PlaySelectedPeak();
  void PlayPeak(int Index);

  void SaveRecording();
  void ExportCsv();
  void SavePng();
  bool Hidden() const;
  // The lines that say what an export of the shown analysis is and when it was made.
  std::vector<std::string> Provenance() const;

  std::unique_ptr<Ui::TFrmSpectrum> Form;
  SpectrumLinks Links;
  QTimer* Timer;
  bool HiddenShown = false;  // the Hide state the window shows now

  // The worker thread and what it hands back.
  std::thread Worker;
  std::atomic<double> WorkerFraction{0};
  std::atomic<bool> WorkerCancel{false};
  std::atomic<bool> WorkerDone{false};
  std::optional<RecordingAnalysis> WorkerResult;
  std::optional<RecordingEvidence> WorkerEvidence;  // for the second view
  std::string WorkerError;
  std::string WorkerSource;

  // The recording in progress, or the last one finished.
  std::unique_ptr<SoundCapture> Recorder;
  std::unique_ptr<TLiveSpectrum> LivePicture;
  std::vector<float> Recording;
  double RecordingRate = 0;
  size_t RecordingTarget = 0;  // samples to record

  std::optional<RecordingAnalysis> Shown;
  std::string ShownName;    // the file's name, or the microphone
  std::string ShownSource;  // what the window says of it
  int SpectrumSeries = -1;
};
