// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text a screen reader gives for a picture the program draws itself (a plot, the
// spectrogram, the gauge, the envelope sketch): a name that says what it is and a
// description with its main figures. The reader asks the picture each time, so the text
// never lags behind what is drawn. A name set with setAccessibleName takes the place of
// the picture's own.

#include <QString>

class TextAlternative {
 public:
  // What the picture shows, e.g. "Spectrum, level (dBFS) against frequency (Hz)".
  virtual QString pictureName() const = 0;
  // Its main figures in words, with their units; never figures the picture itself hides.
  virtual QString pictureDescription() const = 0;

 protected:
  // Makes Qt's accessibility ask every widget that is a TextAlternative.
  TextAlternative();
  ~TextAlternative() = default;
};
