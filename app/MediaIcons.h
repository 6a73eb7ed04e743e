#pragma once
// The main window's button icons: Start and Stop (a triangle and a square) and the arrows
// Up and Down, drawn in the button text colour of a palette, so that they read on a light
// and on a dark theme alike (the style's own icons are dark in every theme, and are read
// from image files at start).

#include <QIcon>
#include <QPalette>

QIcon PlayIcon(const QPalette& Palette);
QIcon StopIcon(const QPalette& Palette);
QIcon UpIcon(const QPalette& Palette);
QIcon DownIcon(const QPalette& Palette);
