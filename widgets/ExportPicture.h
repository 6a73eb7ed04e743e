// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures for export that say what they are: title lines (what is shown, of which files,
// when) drawn above one or more plots side by side, on the plots' palette. The lines are
// also kept as the PNG's "Title" text, so that a program can read them back.

#include <QImage>
#include <QStringList>
#include <string>
#include <vector>

class TPlotWidget;

// The plots as they look on screen (at their own size, or their size hint while they have
// none), left to right, under Lines. Plots must not be empty.
QImage TitledPicture(const QStringList& Lines, const std::vector<const TPlotWidget*>& Plots);

// Writes Picture as a PNG file through the safe writer (a name that is not UTF-8 byte for
// byte); false when it cannot be written.
bool SavePngFile(const QImage& Picture, const std::string& Path);
