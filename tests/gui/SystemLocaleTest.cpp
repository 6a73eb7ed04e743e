// SPDX-License-Identifier: GPL-3.0-or-later
// The locale formats the program takes from the system locale at start.

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "app/SystemLocale.h"

namespace {

TEST(SystemLocaleTest, TakesTheSeparatorAndTheClockTimeWithoutZone) {
  for (const auto& [Name, Separator] : {std::pair{"de_DE", ','}, {"en_US", '.'}, {"fr_FR", ','}}) {
    const LocaleFormats Formats = SystemLocaleFormats(QLocale(QString::fromLatin1(Name)));
    EXPECT_EQ(Formats.DecimalSeparator, Separator) << Name;
    const QString Time = QString::fromStdString(Formats.LongTimeNow());
    // Hours, minutes and seconds, perhaps AM/PM, and nothing naming a time zone.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}( [AP]M)?$"))
                    .match(Time)
                    .hasMatch())
        << Name << ": " << Time.toStdString();
    EXPECT_FALSE(Formats.ShortDateNow().empty()) << Name;
  }
  const LocaleFormats German = SystemLocaleFormats(QLocale(QStringLiteral("de_DE")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{2,4}$"))
                  .match(QString::fromStdString(German.ShortDateNow()))
                  .hasMatch());
}

// Qt's short date of the C locale names the month ("16 Dec 2026"); the numeric date of
// veltrone-batch is taken there instead.
TEST(SystemLocaleTest, TheCLocaleTakesTheNumericDate) {
  const LocaleFormats Formats = SystemLocaleFormats(QLocale::c());
  EXPECT_EQ(Formats.ShortDateNow(), NumericDateNow());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"))
                  .match(QString::fromStdString(Formats.ShortDateNow()))
                  .hasMatch());
}

}  // namespace
