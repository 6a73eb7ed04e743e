// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows that fit the screen they open on: a window laid out for a large screen, or
// grown by a larger font or scale factor, is made no larger than the screen's free area
// (its title bar and frame included) and moved so that all of it, its close button too,
// lies on that screen. A window whose controls need more room keeps its minimum size.

class QWidget;

// Call before Window is first shown (e.g. from its showEvent).
void FitIntoScreen(QWidget& Window);
