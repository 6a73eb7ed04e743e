// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SystemLocale.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

LocaleFormats SystemLocaleFormats(const QLocale& Locale) {
  LocaleFormats Formats;
  const QString Separator = Locale.decimalPoint();
  if (Separator.size() == 1 && Separator[0].unicode() < 128)
    Formats.DecimalSeparator = static_cast<char>(Separator[0].unicode());
  // Qt's long time format names the time zone ("t"); the clock time alone is wanted.
  QString TimeFormat = Locale.timeFormat(QLocale::LongFormat);
  TimeFormat.remove(QRegularExpression(QStringLiteral("t+")));
  TimeFormat = TimeFormat.trimmed();
  if (Locale.language() == QLocale::C) {
    Formats.ShortDateNow = NumericDateNow;
  } else {
    Formats.ShortDateNow = [Locale] {
      return Locale.toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
    };
  }
  Formats.LongTimeNow = [Locale, TimeFormat] {
    return Locale.toString(QTime::currentTime(), TimeFormat).toStdString();
  };
  return Formats;
}
