// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The locale formats the program uses: the decimal separator (settings file, profile
// files, batch file names), today's date in the short date format and the time of day
// in the long time format (protocol files, default file names). The GUI sets them from
// the system locale at start; the command-line tools take the C library's locale;
// tests set fixed values.

#include <functional>
#include <string>

struct LocaleFormats {
  char DecimalSeparator = '.';
  std::function<std::string()> ShortDateNow;  // e.g. "14.12.2024"
  std::function<std::string()> LongTimeNow;   // e.g. "14:03:27"
};

void SetLocale(LocaleFormats Formats);

// The formats of the C library's current locale (setlocale): its decimal point and
// the %x and %X forms of strftime; under the C or POSIX locale the numeric date.
LocaleFormats CLibraryLocale();

// True for the names of the C library's default locale, "C" and "POSIX".
bool IsDefaultLocaleName(const std::string& Name);
// Today as year-month-day ("2024-12-14"): the short date where the locale is the C or
// POSIX default, whose own short date is either ambiguous (12/14/24) or names the month.
std::string NumericDateNow();
// Now as year-month-day and hour, minute, second with TimeSeparator (not %) between them
// ("2024-12-14 21:05:00"), whatever the locale: for titles of exports and file names.
std::string NumericDateTimeNow(char TimeSeparator = ':');

char DecimalSeparator();
std::string ShortDateNow();
std::string LongTimeNow();
