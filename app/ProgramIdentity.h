// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the desktop knows the program by: its name and version, the application id that
// names its desktop entry and metainfo, and its icon, which every window and dialog of
// the program shows.

#include <QIcon>

// The reverse-DNS application id, e.g. "io.github.veltrone.Veltrone".
QString ProgramApplicationId();

// The program's icon in every size it is rendered in (16 to 256 pixels).
QIcon ProgramIcon();

// Sets name, version, desktop file name and window icon on the running application.
void SetUpProgramIdentity();
