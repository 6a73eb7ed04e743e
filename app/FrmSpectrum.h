// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spectrum window: the spectra of recordings (files, or the microphone) over the band
// chosen, overlaid in one plot with a colour and a legend entry each; the peaks of the
// chosen recording marked and listed with their names as harmonics or mains lines; the
// mains frequencies marked faintly; the tone that plays marked with its harmonics. A
// peak double-clicked (or "Play") becomes the main frequency and plays, and the main
// window's keys and wheel tune the tone here too, through the links the window is
// given. The band, resolution and averaging are remembered in the settings. Reading and
// analysing run on a worker thread; recording runs on the sound device's thread, with a
// live spectrum and a level meter.

#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingClock.h"
#include "analysis/RecordingEvidence.h"
#include "settings/SpectrumSettings.h"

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
  // The tone that sounds now (none while nothing plays): the stimulation's or the hum's.
  struct Tone {
    double Hz = 0;
    bool Stimulation = false;
  };
  std::function<std::optional<Tone>()> SoundingTone;
  // A key press or a wheel turn in the window, handed to the main window's commands; true
  // when it was one of them.
  std::function<bool(QEvent* Event)> SessionInput;
  // The microphone begins to listen: stops whatever the program plays, so that the
  // recording holds the room alone; a sentence that says what was stopped, or "".
  std::function<std::string()> SilenceForListening;
  // The folder a recording is proposed to be saved in and first opened from (the protocol
  // folder).
  std::function<std::string()> RecordingFolder;
  // The microphone has stopped listening (done, cancelled or refused): offers to play
  // again what was stopped.
  std::function<void()> ListeningEnded;
  // Opens the beat finder with the peak at Hz as its centre.
  std::function<void(double Hz)> FindBeats;
};

class TFrmSpectrum : public QWidget {
  Q_OBJECT

 public:
  explicit TFrmSpectrum(SpectrumLinks Links, QWidget* Parent = nullptr);
  ~TFrmSpectrum() override;

  // Asks for a recording and analyses it, in place of the shown ones.
  void OpenRecording();
  // Asks for a recording and shows it beside the shown ones.
  void AddRecording();
  // Analyses the file at Path, in place of the shown recordings or beside them (Add).
  void AnalyseFile(const std::string& Path, bool Add = false);
  // The levels of the chosen recording again, of the channel now chosen.
  void MeasureChannel();
  // Records from the default capture device for the time in the window.
  void StartRecording();
  // Stops the analysis or the recording in progress; nothing of it is kept.
  void Cancel();

  // Asks whether a night being recorded may stop; true when none is recorded or on Yes.
  // Nothing changes here.
  bool MayStopNight() const;
  // The program ends: a night being recorded stops (its file keeps what was recorded), an
  // analysis or a short recording is cancelled, and nothing is offered to play again.
  void Shutdown();

  // Shows the frequencies, or hides every figure that would tell them, as "Hide" is now.
  void FollowHide();
  // Marks the tone that sounds now (SoundingTone), or takes its marks away.
  void FollowTone();

  bool Busy() const { return Worker.joinable() || Recorder != nullptr; }
  // The calibration set in the evidence view: dB SPL of a 0 dBFS sine, none when empty.
  std::optional<double> Calibration() const;
  // The analysis of the chosen recording (none before the first).
  const RecordingAnalysis* Analysis() const;
  // The files of the shown recordings (not the microphone's), in their order.
  std::vector<std::string> ShownFiles() const;
  // The band, resolution and averaging the shown recordings are analysed with.
  const SpectrumChoice& Choice() const { return CurrentChoice; }

 protected:
  // The first show fits the window into its screen.
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  // A recording shown: where it comes from (a file, or the samples of the microphone) and
  // its analysis with the current choice.
  struct ShownRecording {
    std::string Name;  // the file's name or the microphone's, unique among those shown
    std::string Path;  // empty for a microphone recording
    std::shared_ptr<const std::vector<float>> Samples;
    double Rate = 0;
    RecordingAnalysis Analysis;
    // Its levels over time, for the second view; empty when they could not be measured.
    std::shared_ptr<RecordingEvidence> Evidence;
  };
  // What the worker's recordings do when it ends.
  // Levels: the chosen recording's levels measured again (of another channel).
  enum class Arrival { Replace, Add, Reanalyse, Levels };

  void ConnectHandlers();
  void SetBusy(bool IsBusy);
  void Tick();
  void TickRecording();
  void FinishWorker();
  // Analyses Incoming on the worker thread with the band, resolution and averaging of
  // With, which a re-analysis applies when it succeeds; the evidence of the second view
  // for the first of them when WithEvidence.
  void StartWorker(std::vector<ShownRecording> Incoming, Arrival How, const SpectrumChoice& With,
                   bool WithEvidence);
  void StopRecorder();
  // Stops the recorder and hands the sound back when nothing else listens.
  void EndListening();
  // The microphone begins or ends to listen, for a short recording or a night: what plays
  // is silenced when the first begins (a sentence saying what, or "") and offered again
  // when the last ends.
  std::string ListeningBegins();
  void ListeningEnds();
  // The file chosen in an open dialog of Title, if any.
  std::optional<std::string> AskRecording(const char* Title) const;
  // Name, or Name with " (2)", " (3)", … when a shown recording has it.
  std::string UniqueName(const std::string& Name) const;

  // The picture: the spectra, the mains lines, the peaks, the tone; the list of peaks.
  void ShowRecordings();
  // The second view shows the levels of the recording whose peaks are listed.
  void ShowChosenEvidence();
  void ShowMarks();
  void ShowPeaks();
  void ShowPointer(double Hz, double Level);
  void PlaySelectedPeak();
  void PlayPeak(int Index);
  void RemoveRecording();

  // The band, resolution and averaging: shown in the fields, and applied from them.
  void ShowChoice();
  void ApplyChoice();
  // Writes the choice into the settings file; a box when it cannot.
  void RememberChoice();
  PeakSearch Search() const;

  void SaveRecording();
  void ExportCsv();
  void ExportSpectrum();
  void SavePng();
  bool Hidden() const;
  const ShownRecording* ChosenRecording() const;
  // The lines that say what an export of the chosen analysis is and when it was made.
  std::vector<std::string> Provenance() const;

  std::unique_ptr<Ui::TFrmSpectrum> Form;
  SpectrumLinks Links;
  QTimer* Timer;
  bool HiddenShown = false;  // the Hide state the window shows now
  SpectrumChoice CurrentChoice;  // what the shown recordings are analysed with

  // The worker thread and what it hands back.
  std::thread Worker;
  std::atomic<double> WorkerFraction{0};
  std::atomic<bool> WorkerCancel{false};
  std::atomic<bool> WorkerDone{false};
  std::vector<ShownRecording> WorkerRecordings;
  Arrival WorkerArrival = Arrival::Replace;
  SpectrumChoice WorkerChoice;
  bool WorkerFinished = false;                 // every recording analysed
  std::optional<RecordingEvidence> WorkerEvidence;  // for the second view
  std::string WorkerError;

  // The recording in progress, or the last one finished.
  std::unique_ptr<SoundCapture> Recorder;
  std::unique_ptr<TLiveSpectrum> LivePicture;
  std::vector<float> Recording;
  std::shared_ptr<const std::vector<float>> LastRecording;
  double RecordingRate = 0;
  // When the last take began, with its offset: its start, and saved in the WAV file's bext chunk.
  std::optional<ClockTime> RecordingStarted;
  size_t RecordingTarget = 0;  // samples to record
  int Listening = 0;           // the recordings in progress: short ones and a night
  bool ShutDown = false;       // the program ends: nothing more is analysed or offered
  bool Fitted = false;         // fitted into its screen at the first show

  std::vector<ShownRecording> Shown;
  size_t ShownChosen = 0;  // the recording whose peaks are listed
  std::string ShownSource;  // what the window says of them
};
