// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Locale.h"

#include <algorithm>
#include <clocale>
#include <ctime>

namespace {

std::string FormatNow(const char* Format) {
  const std::time_t Now = std::time(nullptr);
  std::tm Local{};
  localtime_r(&Now, &Local);
  char Buffer[128];
  const size_t Length = std::strftime(Buffer, sizeof Buffer, Format, &Local);
  return std::string(Buffer, Length);
}

LocaleFormats& Current() {
  static LocaleFormats Formats = CLibraryLocale();
  return Formats;
}

}  // namespace

LocaleFormats CLibraryLocale() {
  LocaleFormats Formats;
  const std::lconv* Conventions = std::localeconv();
  if (Conventions && Conventions->decimal_point && Conventions->decimal_point[0])
    Formats.DecimalSeparator = Conventions->decimal_point[0];
  const char* TimeLocale = std::setlocale(LC_TIME, nullptr);
  if (TimeLocale && IsDefaultLocaleName(TimeLocale))
    Formats.ShortDateNow = NumericDateNow;
  else
    Formats.ShortDateNow = [] { return FormatNow("%x"); };
  Formats.LongTimeNow = [] { return FormatNow("%X"); };
  return Formats;
}

bool IsDefaultLocaleName(const std::string& Name) { return Name == "C" || Name == "POSIX"; }

std::string NumericDateNow() { return FormatNow("%Y-%m-%d"); }

std::string NumericDateTimeNow(char TimeSeparator) {
  std::string Format = "%Y-%m-%d %H:%M:%S";
  std::replace(Format.begin(), Format.end(), ':', TimeSeparator);
  return FormatNow(Format.c_str());
}

void SetLocale(LocaleFormats Formats) {
  if (!Formats.ShortDateNow) Formats.ShortDateNow = CLibraryLocale().ShortDateNow;
  if (!Formats.LongTimeNow) Formats.LongTimeNow = CLibraryLocale().LongTimeNow;
  Current() = std::move(Formats);
}

char DecimalSeparator() { return Current().DecimalSeparator; }
std::string ShortDateNow() { return Current().ShortDateNow(); }
std::string LongTimeNow() { return Current().LongTimeNow(); }
