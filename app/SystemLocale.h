// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The locale formats of the user's system locale: its decimal separator, its short date
// format and its long time format without the time zone.

#include <QLocale>

#include "support/Locale.h"

LocaleFormats SystemLocaleFormats(const QLocale& Locale = QLocale::system());
