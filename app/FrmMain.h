#pragma once
// The main window: the main frequency and the volume of the looping hum, the envelope
// settings, and every control that changes them. Every action ends in SetFreq,
// CalculateWave or StopPlaying, the one road by which the hum reaches the player.

#include <QMainWindow>
#include <chrono>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "protocol/ProtocolFile.h"
#include "synth/Envelope.h"
#include "synth/Wave.h"

namespace Ui {
class TFrmMain;
}
class QTimer;
class TFrmAbout;
class TFrmBatch;
class TFrmOptions;
class TFrmSpectrum;
class TFrmOctaveCheck;
class TFrmResults;

class TFrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // Reads the settings and fills the controls; no sound plays until the user asks.
  explicit TFrmMain(QWidget* Parent = nullptr);
  // Writes the settings back.
  ~TFrmMain() override;

  // The sample buffers and the envelope of the window; the main frequency is the global
  // Frequency of the settings.
  TWave Wave;
  TEnvelope Envelope;
  TWave StimulationWave;
  double Volume = 0.7;     // 0 to 1, not stored
  bool Playing = false;    // the hum file loops in the player
  bool Stimulating = false;
  bool ProtocolOpen = false;
  bool FirstShow = true;

  // The road of a sound.
  void CalculateWave();
  void StopPlaying();
  void TogglePlaying();
  void SetFreq();
  // Shows Volume on the volume bar and its level beside it.
  void SetLbVolume();
  // Shows what plays (hum, nothing, stimulation), the loop's true frequency, whether
  // Start or Stop is in effect, and the notice of a missing sound device.
  void ShowSoundState();

  // Typed input. ReadEnvelopeParams: Status 0 when all is well, -1 after an error box.
  void ReadFrequency();
  void ReadEnvelopeParams(int32_t& Status);
  void ShowSettings();

  // Steps of frequency and volume.
  void FreqUp(double Factor);
  void FreqDown(double Factor);
  void OctaveUp();
  void OctaveDown();
  void VolumeUp(double Step);
  void VolumeDown(double Step);
  // The hidden-frequency look of the frequency field, after Options.HideFrequency.
  void SetStyle();

  void ShowHelpTopic();

  // The temporary hum file in Options.TempFolder.
  static std::string HumFileName();

  // The frequency protocol (FrmMainProtocol.cpp).
  int32_t TestNumber = 0;  // the test now running; 0 without a protocol
  void UpdateProtocolStatus();
  // Result 0 when a protocol was opened, -1 otherwise.
  void StartProtocol(int32_t& Result);
  void EndProtocol();
  void SaveFrequency();
  void CalculateBeep();
  void PlayBeep();
  static std::string BeepFileName();

  // Sound profiles and the wave export (FrmMainProfiles.cpp).
  void WriteProfile(const std::string& FileName);
  void ReadProfile(const std::string& FileName);

  // The stimulation (FrmMainStimulation.cpp). It ends by the clock, when the time of its
  // tick total has passed since its start; the timer's ticks only look at the clock and
  // fill the gauge, so late ticks of a busy window do not make it longer.
  int32_t StimulationTicks = 0;  // whole timer intervals since the start
  int32_t StimulationTickTotal = 0;
  std::function<std::chrono::steady_clock::time_point()> StimulationClock =
      &std::chrono::steady_clock::now;
  std::chrono::steady_clock::time_point StimulationStart;
  void StartStimulation();
  void StopStimulation();
  void TiStimulationTimer();
  static std::string StimulationFileName();

  // The results window and the octave check (FrmMainOctaveCheck.cpp).
  void Results1Click();
  void OctaveCheck1Click();
  // Writes the tones A, B, C, 0.5 s apart, into the octave check file; false after a box.
  bool CalculateOctaveCheck(const std::array<double, 3>& Tones);
  void PlayOctaveCheck();
  static std::string OctaveCheckFileName();

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  // A new desktop theme gives the frequency field its ink again.
  void changeEvent(QEvent* Event) override;
  // Key preview, the mouse wheel and presses on the free areas, for the whole window.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  std::unique_ptr<Ui::TFrmMain> Form;
  TFrmAbout* FrmAbout;
  TProtocolFile ProtocolFile;
  QTimer* TiStimulation = nullptr;
  TFrmOptions* FrmOptions;
  TFrmBatch* FrmBatch;
  TFrmResults* FrmResults = nullptr;  // made when first shown
  TFrmOctaveCheck* FrmOctaveCheck = nullptr;
  QTimer* TiOctaveCheck = nullptr;  // ends the tones of the octave check
  int OctaveCheckMilliseconds = 0;

  void SetUpControls();
  void ConnectHandlers();
  void SetHelpContexts();

  void FormShow();
  // False keeps the window open.
  bool FormClose();
  void FormDestroy();

  // The set frequency of the hum that loops now and the frequency its loop plays.
  double LoopedFrequency = 0;
  double LoopPlays = 0;

  // Steps 3 to 11 of CalculateWave: computes the hum, writes and loops it.
  void LoopHum();
  // Steps 6 to 10 of a sound: computes the hum into Wave and writes the hum file.
  // False when the generator or the envelope refused (after their boxes).
  bool ComputeHumFile(const std::string& FileName);

  void BtStartClick();
  void BtStopClick();
  void ChBEnvOnClick();
  void BtGenerateNewEnvelopeClick();
  void ChBHideFreqClick();
  void About2Click();

  void ConnectProtocolHandlers();
  void Start1Click();
  void End1Click();
  void BtSaveFreqClick();
  void ConnectProfileHandlers();
  void SaveProfile1Click();
  void Load1Click();
  void SaveWavefile1Click();
  void SetUpStimulation();
  void SetUpResultsMenu();
  void BtStartStimulationClick();
  void Options1Click();
  void Batchmode1Click();
  // The spectrum window (FrmMainSpectrum.cpp), made on first use.
  TFrmSpectrum* FrmSpectrum = nullptr;
  TFrmSpectrum& ShowSpectrumWindow();
  void AnalyseRecording1Click();
  void ListenWithMicrophone1Click();

  // True when the key was consumed.
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
  bool EdFreqKeyPress(const QString& Text, int Key);
  void FormMouseDown(Qt::MouseButton Button);
  void FormMouseWheel(double WheelDelta);
  // True when a press at Position of Area lands on no control of Area.
  static bool IsFreeArea(const QWidget* Area, const QPoint& Position);
};
