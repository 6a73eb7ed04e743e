// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's style: the style Qt chose (or the one asked for with -style), with the
// extension buttons of menu and tool bars drawn rather than read from the style's image
// files, so that the main window starts without loading Qt's image format plugins.

#include <QProxyStyle>

class TProgramStyle : public QProxyStyle {
 public:
  // Wraps the style named Key.
  explicit TProgramStyle(const QString& Key);

  QIcon standardIcon(StandardPixmap Which, const QStyleOption* Option = nullptr,
                     const QWidget* Widget = nullptr) const override;
};

// Makes the application's current style the program's style.
void UseProgramStyle();
