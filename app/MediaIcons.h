// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's button icons: Start and Stop (a triangle and a square), the arrows
// Up and Down, and the chevron of an overflowing bar's extension button, drawn in the button text colour of a palette, so that they read on a light
// and on a dark theme alike (the style's own icons are dark in every theme, and are read
// from image files at start).

#include <QIcon>
#include <QPalette>

QIcon PlayIcon(const QPalette& Palette);
QIcon StopIcon(const QPalette& Palette);
QIcon UpIcon(const QPalette& Palette);
QIcon DownIcon(const QPalette& Palette);
// Points right for a horizontal bar, down for a vertical one.
QIcon ChevronIcon(const QPalette& Palette, Qt::Orientation Bar);
