// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: a view of the hum session. Keys, wheel, mouse, buttons and menus
// become the session's commands; the frequency, the volume, what plays, the protocol and
// the stimulation are shown as the session reports them. The window owns the settings,
// the sound output and the session, and the dialogs it opens.

#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>

#include "app/BusyStatus.h"
#include "audio/SdlAudioOut.h"
#include "session/HumSession.h"
#include "settings/Options.h"

namespace Ui {
class TFrmMain;
}
class QLineEdit;
class QTimer;
class TFrmAbout;
class TFrmBatch;
class TFrmOptions;
class TFrmSpectrum;
class TFrmDiary;
class TFrmBeatFinder;
class TFrmOctaveCheck;
class TFrmReport;
class TFrmResults;

class TFrmMain : public QMainWindow, private HumSessionListener {
  Q_OBJECT

 public:
  // Reads the settings and fills the controls; no sound plays until the user asks.
  explicit TFrmMain(QWidget* Parent = nullptr);
  // Writes the settings back.
  ~TFrmMain() override;

  HumSession& Session() { return Hum; }
  const HumSession& Session() const { return Hum; }
  SdlAudioOut& Output() { return Sound; }
  // The settings the window edits (shared with the session and the dialogs).
  TOptions& Settings() { return Options; }

  // Loads the sound profile FileName as File > Load Profile does, after checking that it
  // is one (its error box otherwise, every setting left as it was).
  void LoadProfile(const std::string& FileName);

  // The stimulation timer's tick: the session counts it, the gauge shows how far it is.
  void TiStimulationTimer();

 protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  // A new desktop theme gives the frequency field its ink again.
  void changeEvent(QEvent* Event) override;
  // Key preview, the mouse wheel and presses on the free areas, for the whole window.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // --- what the session reports ---
  void StateChanged() override;
  void FrequencySet() override;
  void BusyBegins(const std::string& Text) override;
  void BusyEnded() override;
  void ShowStatus(const std::string& Text) override;
  void SettingsLoaded() override;
  bool ReadEnvelopeFields() override;

  void SetUpControls();
  void ConnectHandlers();
  void SetUpMenus();
  void SetHelpContexts();
  void FormShow();

  // The frequency field, the volume bar and level, what plays, the loop's true frequency,
  // the "No sound device" notice, the protocol's label and caption, the gauge.
  void ShowFrequency();
  void ShowVolume();
  void ShowSoundState();
  void ShowProtocolState();
  void ShowStimulation();
  // The envelope fields and the check box, from the settings.
  void ShowEnvelopeSettings();
  // The hidden-frequency look of the frequency field.
  void SetStyle();
  // The Start, Stop and arrow icons in the palette's button text colour.
  void SetMediaIcons();
  // The eight envelope fields in their order.
  std::array<QLineEdit*, 8> EnvelopeFields() const;
  // The width of a field that shows Sample whole in its font.
  static int WidthForText(const QLineEdit& Field, const QString& Sample);

  // Menus and buttons that open a window or a dialog.
  void BtStartClick();
  void OpenOptions();
  void OpenBatch();
  void OpenResults();
  void RunOctaveCheck();
  // The beat finder around CentreHz: the hum stops while its tones play and plays again
  // afterwards if it played.
  void RunBeatFinder(double CentreHz, BeatCentreSource Source);
  void OpenDiary();
  TFrmSpectrum& ShowSpectrumWindow();
  // The report dialog, its export button the default when Evidence.
  void OpenReport(bool Evidence);

  // Key preview: true when the key was consumed.
  bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
  // A key of the table above or a turn of the wheel, as a command to the session; true
  // when it was one. The spectrum window hands its keys and wheel here too.
  bool SessionInput(QEvent* Event);
  bool EdFreqKeyPress(const QString& Text, int Key);
  // True when a press at Position of Area lands on no control of Area.
  static bool IsFreeArea(const QWidget* Area, const QPoint& Position);

  TOptions Options;
  SdlAudioOut Sound;
  HumSession Hum;
  std::unique_ptr<Ui::TFrmMain> Form;
  std::optional<BusyStatus> Busy;
  bool FirstShow = true;
  // The envelope fields were edited since the session last read them.
  bool EnvelopeEdited = false;

  // The dialogs are made when first shown, so the window starts without them.
  TFrmAbout& AboutBox();
  TFrmOptions& OptionsDialog();
  TFrmBatch& BatchDialog();
  TFrmOctaveCheck& OctaveCheckDialog();
  TFrmAbout* FrmAbout = nullptr;
  TFrmOptions* FrmOptions = nullptr;
  TFrmBatch* FrmBatch = nullptr;
  TFrmResults* FrmResults = nullptr;    // made when first shown
  TFrmSpectrum* FrmSpectrum = nullptr;  // made when first shown
  TFrmDiary* FrmDiary = nullptr;        // made when first shown
  TFrmOctaveCheck* FrmOctaveCheck = nullptr;
  TFrmBeatFinder* FrmBeatFinder = nullptr;  // made when first shown
  // What the microphone's listening stopped, to be offered again when it ends.
  HumSession::SilencedSound SilencedByMicrophone;
  TFrmReport* FrmReport = nullptr;      // made when first shown
  QTimer* TiStimulation = nullptr;
  QTimer* TiOctaveCheck = nullptr;  // ends the tones of the octave check
};
