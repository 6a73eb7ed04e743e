// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's navy ink (the frequency, the envelope curve, the stimulation gauge),
// kept readable under a dark desktop theme.

#include <QColor>
#include <QPalette>

// Navy when the Background role of Palette is light; on a dark background the palette's
// Light role (a text colour, which the theme makes readable there).
inline QColor NavyInk(const QPalette& Palette, QPalette::ColorRole Background,
                      QPalette::ColorRole Light, const QColor& Navy = QColor(0, 0, 128)) {
  return Palette.color(Background).lightness() >= 128 ? Navy : Palette.color(Light);
}
