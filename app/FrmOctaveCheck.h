// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question of the octave check: which of the tones A, B and C matches the hum best?
// Buttons A, B, C and "None" answer; "Play again" plays the tones once more. The tones'
// frequencies are shown unless the frequency is hidden.

#include <QDialog>
#include <array>
#include <functional>

class QLabel;

class TFrmOctaveCheck : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmOctaveCheck(QWidget* Parent = nullptr);

  // Plays the three tones; called when the dialog is shown and by "Play again".
  std::function<void()> PlayTones;

  // Shows the dialog for Tones (of A, B, C) until an answer: 0, 1, 2 for A, B, C, -1 for
  // "None"; nothing when the dialog was closed without one.
  std::optional<int> Ask(const std::array<double, 3>& Tones, bool HideFrequencies);

 private:
  QLabel* LbTones;
  int Answer = -1;
};
