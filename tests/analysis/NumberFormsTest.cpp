// SPDX-License-Identifier: GPL-3.0-or-later
// Every number form of the reports and manifests is printable text for any double: the
// extremes read back as the value they stand for, in fixed or exponent form.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "analysis/PeakReport.h"
#include "support/Numbers.h"

namespace {

bool IsPrintableAscii(const std::string& Text) {
  if (Text.empty()) return false;
  for (const char C : Text)
    if (C < 0x20 || C > 0x7e) return false;
  return true;
}

const double Extremes[] = {0.0,
                           -0.0,
                           1e-320,
                           DBL_MIN,
                           0.005,
                           -0.004,
                           999999999999999.0,
                           1e15,
                           -1e15,
                           1e70,
                           -1e70,
                           1e300,
                           1e308,
                           DBL_MAX,
                           -DBL_MAX,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};

TEST(NumberForms, FixedPointOfAnyDoubleIsPrintableAndReadsBack) {
  for (const double Value : Extremes) {
    for (const int Decimals : {0, 1, 2, 3, 6}) {
      const std::string Text = FixedPoint(Value, Decimals);
      ASSERT_TRUE(IsPrintableAscii(Text)) << Value << " with " << Decimals << " decimals";
      EXPECT_LE(Text.size(), 40u) << Text;
      if (!std::isfinite(Value)) {
        EXPECT_EQ(Text, std::isnan(Value) ? "nan" : Value < 0 ? "-inf" : "inf");
        continue;
      }
      // Read as a long double: rounded to its digits, DBL_MAX can show as more than a double holds.
      char* End = nullptr;
      const long double Back = std::strtold(Text.c_str(), &End);
      ASSERT_EQ(End, Text.c_str() + Text.size()) << Text;
      // Rounded to its last shown digit: a unit there at most, or that share of the value.
      const long double Unit = std::fabs(Value) < 1e15
                                   ? std::pow(10.0L, -Decimals)
                                   : std::fabs(Value) * std::pow(10.0L, -Decimals);
      EXPECT_LE(std::fabs(Back - Value), Unit) << Value << " shown as " << Text;
    }
  }
  EXPECT_EQ(FixedPoint(1e70, 2), "1.00e+70");
  EXPECT_EQ(FixedPoint(1e308, 2), "1.00e+308");
  EXPECT_EQ(FixedPoint(-0.004, 2), "0.00");
  EXPECT_EQ(FixedPoint(123.456, 1), "123.5");
}

TEST(NumberForms, LocaleFormsOfAnyDoubleArePrintable) {
  for (const double Value : Extremes) {
    for (const std::string& Text :
         {FormatFixed(Value), FormatGeneral(Value), DisplayFixed(Value), DisplayGeneral(Value)}) {
      EXPECT_TRUE(IsPrintableAscii(Text)) << Value;
      EXPECT_LE(Text.size(), 40u) << Text;
    }
  }
}

}  // namespace
