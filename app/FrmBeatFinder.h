// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The beat finder's dialog: a tone a fraction of a hertz beside a centre (a peak of a
// recording, or the matched frequency), stepped up and down by the buttons or the keys
// (Left, Right, + and - wherever the focus is; Up and Down too, except in the fields that
// take them; Shift: the finest step) while the listener listens for slow beats with the hum;
// a demonstration plays the centre and the tone together. "The beats stopped" or "No
// beats at any offset" records the result in the protocol and closes the dialog. With
// "Hide" on, the centre and the tone are not shown as frequencies, only their offset.

#include <QDialog>
#include <functional>

#include "protocol/BeatFinderLine.h"
#include "session/BeatFinder.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// What the dialog asks of the rest of the program.
struct BeatFinderLinks {
  // The tones' amplitude, 0 to 1 of full scale.
  std::function<double()> Amplitude;
  // True while frequencies must not be shown as numbers.
  std::function<bool()> FrequencyHidden;
  // Writes Finding into the protocol; false when nothing was written.
  std::function<bool(const BeatFinding& Finding)> Record;
};

class TFrmBeatFinder : public QDialog {
  Q_OBJECT

 public:
  // Output must outlive the dialog.
  TFrmBeatFinder(AudioOut& Output, BeatFinderLinks Links, QWidget* Parent = nullptr);

  // Shows the dialog for CentreHz until it is closed; nothing plays afterwards. True when
  // a result was recorded.
  bool Run(double CentreHz, BeatCentreSource Source);

  const BeatFinder& Finder() const { return Tones; }

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  // The step keys, before the control with the focus takes them.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void StartOffsetChanged();
  void Step(int Steps);
  // Steps by the key of Event when it is a step key for Target; false otherwise.
  bool StepKey(const QKeyEvent& Event, const QObject* Target);
  void Play(BeatFinder::Sound What);
  void StopSound();
  void Finish(bool BeatsStopped);
  void ShowState();
  double StepHz() const;

  BeatFinder Tones;
  BeatFinderLinks Links;
  BeatCentreSource Source = BeatCentreSource::FrequencySet;
  bool Recorded = false;

  QLabel* LbCentre;
  QDoubleSpinBox* SpStartOffset;
  QComboBox* CbDirection;
  QComboBox* CbStep;
  QLabel* LbTone;
  QLabel* LbPlaying;
  QPushButton* BtPlayTone;
  QPushButton* BtDemonstration;
  QPushButton* BtStop;
  QPushButton* BtLower;
  QPushButton* BtHigher;
  QPushButton* BtBeatsStopped;
  QPushButton* BtNoBeats;
};
