// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FolderEdit.h"

#include <QApplication>
#include <QLineEdit>

#include "support/Paths.h"
#include "widgets/QtText.h"

void ColorFolderEdit(QLineEdit* Edit) {
  QPalette Palette = Edit->palette();
  Palette.setColor(QPalette::Base, IsExistingFolder(TextOf(Edit))
                                       ? QApplication::palette(Edit).color(QPalette::Base)
                                       : QColor(Qt::yellow));
  Edit->setPalette(Palette);
}
