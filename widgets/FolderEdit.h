// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colour of a folder field, shared by the options and batch dialogs.

class QLineEdit;

// Colours a folder field: the normal colour when its text names an existing folder,
// yellow otherwise.
void ColorFolderEdit(QLineEdit* Edit);
