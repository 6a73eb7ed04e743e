// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The second view of the spectrum window: the measured evidence of a recording. Its
// third-octave band table (Leq, Lmax, L90, the UK reference curve and the hearing
// threshold with how far the Leq lies above them), the level over time of a chosen band,
// and the spectrogram; the calibration (typed, from a calibrator recording, remembered
// per microphone); the recording's start time (from the file or typed); and the
// recording of a whole night to a FLAC file, with the time, a level meter and the latest
// band levels in sight. With a hum diary chosen: how each band follows it (the agreement
// table, the best band named), and its entries as marks on the level plot.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/BandLevelMeter.h"
#include "analysis/DiaryAgreement.h"
#include "analysis/RecordingEvidence.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;
class RecordingWriter;
class SoundCapture;
class TPlotWidget;
class TSpectrogramWidget;

class TEvidenceView : public QWidget {
  Q_OBJECT

 public:
  explicit TEvidenceView(QWidget* Parent = nullptr);
  ~TEvidenceView() override;

  // The request for a recording's evidence: the calibration now set, with a spectrogram.
  EvidenceRequest Request() const;
  // Shows the evidence of the recording Name (its start time fills the start field when
  // known), or none of it when Evidence is empty; the view says which recording it shows.
  // The view recomputes Evidence's bands with the calibration set.
  void ShowEvidence(std::shared_ptr<RecordingEvidence> Evidence, const QString& Name);
  // The calibration now set: dB SPL of a 0 dBFS sine, none when the field is empty.
  std::optional<double> Calibration() const;
  // Selects the band of a frequency (for the band of a chosen peak).
  void ShowBandOf(double Hz);

  // What the view asks of the rest of the program. For a night's recording:
  // ListeningBegins silences what the program plays before the microphone opens and says
  // what it stopped (or ""); ListeningEnded offers it again once the recording has ended
  // (or could not begin). ProtocolFolder: where the diary in use lies by default.
  struct EvidenceLinks {
    std::function<std::string()> ListeningBegins;
    std::function<void()> ListeningEnded;
    std::function<std::string()> ProtocolFolder;
  };
  void SetLinks(EvidenceLinks Given) { Links = std::move(Given); }

  bool RecordingNight() const { return Writer != nullptr; }
  // Records a night into Folder until StopNight (or a full disk or a lost microphone).
  void StartNight(const std::string& Folder);
  void StopNight();

 signals:
  // A night's recording ended with this file written (to be analysed).
  void nightRecorded(const QString& Path);
  // Another channel of the recording shown was chosen: its levels are to be measured again.
  void channelChosen();

 private:
  void BuildForm();
  void Recompute();  // after the calibration or the start changed
  void ShowTable();
  void ShowLevels();
  void ShowAgreement();
  // The diary's entries as marks on the level plot of Band, over its per-minute Leq.
  void ChooseDiary();
  // The recording's start typed or taken from the file, in UTC seconds (local time).
  std::optional<double> StartUtcSeconds() const;
  void CalibrateFromRecording();
  void RememberCalibration();
  void AskNightFolder();
  void TickNight();
  void EndNight(const std::string& Problem);

  QLineEdit* EdCalibration;
  QComboBox* CbCalibrator;
  QPushButton* BtCalibrate;
  QPushButton* BtRememberCalibration;
  QSpinBox* SbChannel;
  QLineEdit* EdStart;
  QComboBox* CbBand;
  QComboBox* CbNightInput;  // the input device a night is recorded from
  QPushButton* BtRecordNight;
  QPushButton* BtStopNight;
  QProgressBar* PbNightLevel;
  QLabel* LbNight;
  QLabel* LbEvidenceOf;  // the recording whose levels are shown
  TPlotWidget* PlLevels;
  TSpectrogramWidget* SgSpectrogram;
  QTableWidget* TwBands;
  QLineEdit* EdDiary;
  QPushButton* BtDiary;
  QTableWidget* TwAgreement;
  QLabel* LbAgreement;

  std::shared_ptr<RecordingEvidence> Shown;
  std::optional<std::vector<DiaryEntry>> Diary;  // when one was chosen
  std::optional<DiaryAgreement> Agreement;       // of the recording shown and the diary

  // The night being recorded.
  std::unique_ptr<SoundCapture> Capture;
  std::unique_ptr<RecordingWriter> Writer;
  std::unique_ptr<BandLevelMeter> NightMeter;
  std::string DeviceName;  // of the last microphone recorded from
  QTimer* NightTimer;
  std::vector<float> Fresh;
  float NightPeak = 0;
  EvidenceLinks Links;
  std::string NightSilenced;  // what the program stopped for the night, said while it records
};
