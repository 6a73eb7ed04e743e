// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramStyle.h"

#include <QApplication>
#include <QWidget>

#include "app/MediaIcons.h"

TProgramStyle::TProgramStyle(const QString& Key) : QProxyStyle(Key) {}

QIcon TProgramStyle::standardIcon(StandardPixmap Which, const QStyleOption* Option,
                                  const QWidget* Widget) const {
  const QPalette Palette = Widget ? Widget->palette() : QApplication::palette();
  if (Which == SP_ToolBarHorizontalExtensionButton) return ChevronIcon(Palette, Qt::Horizontal);
  if (Which == SP_ToolBarVerticalExtensionButton) return ChevronIcon(Palette, Qt::Vertical);
  return QProxyStyle::standardIcon(Which, Option, Widget);
}

void UseProgramStyle() { QApplication::setStyle(new TProgramStyle(QApplication::style()->name())); }
