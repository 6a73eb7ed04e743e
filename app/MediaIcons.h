#pragma once
// The Start and Stop buttons' icons, a triangle and a square drawn in the button text colour
// of a palette, so that they read on a light and on a dark theme alike (the style's own
// media icons are dark in every theme).

#include <QIcon>
#include <QPalette>

QIcon PlayIcon(const QPalette& Palette);
QIcon StopIcon(const QPalette& Palette);
