// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <regex>

#include "support/Locale.h"
#include "support/Numbers.h"

namespace {

void UseSeparator(char Separator) {
  LocaleFormats Formats;
  Formats.DecimalSeparator = Separator;
  SetLocale(Formats);
}

const double Untouched = 42;

}  // namespace

TEST(ParseFloat, AcceptsEitherSeparatorAndReportsTheFailingPosition) {
  struct Case {
    const char* Text;
    int32_t Code;
    double Value;  // Untouched on failure
  };
  const Case Cases[] = {
      {"2.5", 0, 2.5},
      {"2,5", 0, 2.5},
      {"-0,3", 0, -0.3},
      {" 7", 0, 7},
      {"\t7", 0, 7},
      {"+7", 0, 7},
      {"1e3", 0, 1000},
      {"1E-2", 0, 0.01},
      {".5", 0, 0.5},
      {"5.", 0, 5},
      {".", 0, 0},
      {"E5", 0, 0},
      {"-.e+1", 0, 0},
      {"1e-999", 0, 0},
      {"007", 0, 7},
      {"7 ", 2, Untouched},
      {"1,000.5", 2, Untouched},
      {"abc", 1, Untouched},
      {"-", 2, Untouched},
      {"  ", 3, Untouched},
      {"1e", 3, Untouched},
      {"1e+", 4, Untouched},
      {"1ex", 3, Untouched},
      {"+x", 2, Untouched},
      {"1.2.3", 2, Untouched},
      {"0x10", 2, Untouched},
      {"nan", 1, Untouched},
      {"inf", 1, Untouched},
      {"1e999", 1, Untouched},
      {" -1e400", 2, Untouched},
  };
  for (const Case& C : Cases) {
    double Value = Untouched;
    int32_t Code = 99;
    ParseFloat(C.Text, Value, Code);
    EXPECT_EQ(Code, C.Code) << C.Text;
    EXPECT_DOUBLE_EQ(Value, C.Value) << C.Text;
  }
}

TEST(ParseFloat, EmptyTextGivesMinusOneAndKeepsTheValue) {
  double Value = Untouched;
  int32_t Code = 0;
  ParseFloat("", Value, Code);
  EXPECT_EQ(Code, -1);
  EXPECT_EQ(Value, Untouched);
}

// Random texts from the characters that matter, checked against a regular expression
// of the syntax and against strtod (the test runs in the "C" locale).
TEST(ParseFloat, RandomTextsFollowTheSyntaxAndNeverCrash) {
  const std::regex Number(R"([ \t\r\n]*[+-]?[0-9]*(\.[0-9]*)?([eE][+-]?[0-9]+)?)");
  const std::string Alphabet = " \t+-.,eE0123456789x";
  std::mt19937 Generator(20240611);
  for (int Round = 0; Round < 20000; ++Round) {
    std::string Text;
    const int Length = static_cast<int>(Generator() % 14);
    for (int I = 0; I < Length; ++I)
      Text += Round % 10 == 0 ? static_cast<char>(Generator() % 256)
                              : Alphabet[Generator() % Alphabet.size()];
    double Value = Untouched;
    int32_t Code = 0;
    ParseFloat(Text, Value, Code);
    if (Text.empty()) {
      ASSERT_EQ(Code, -1);
      continue;
    }
    ASSERT_GE(Code, 0) << Text;
    ASSERT_LE(Code, static_cast<int32_t>(Text.size()) + 1) << Text;
    const std::string Trimmed =
        Text.substr(std::min(Text.find_first_not_of(" \t\r\n"), Text.size()));
    const bool EndsEarly = Trimmed.empty() || Trimmed == "+" || Trimmed == "-";
    const bool Matches = std::regex_match(Text, Number) && !EndsEarly;
    const bool MatchesWithPoints = std::regex_match(CommaToPoint(Text), Number) && !EndsEarly;
    const std::string Plain = CommaToPoint(Text);
    char* End = nullptr;
    const double Reference = std::strtod(Plain.c_str(), &End);
    // A number of the right form fails only when it is too large for a double.
    ASSERT_EQ(Code == 0, (Matches || MatchesWithPoints) && !std::isinf(Reference)) << Text;
    if (Code != 0) {
      ASSERT_EQ(Value, Untouched) << Text;
      continue;
    }
    ASSERT_TRUE(std::isfinite(Value)) << Text;
    if (*End == '\0') {
      ASSERT_EQ(Value, Reference) << Text;
    }
  }
}

TEST(ConvertFloat, UsesOnlyTheSeparatorItIsGiven) {
  double Value = Untouched;
  EXPECT_EQ(ConvertFloat("2,5", ',', Value), 0);
  EXPECT_EQ(Value, 2.5);
  EXPECT_EQ(ConvertFloat("2.5", ',', Value), 2);
  EXPECT_EQ(ConvertFloat("2,5", '.', Value), 2);
  EXPECT_EQ(Value, 2.5);
}

TEST(Numbers, CommaToPointReplacesEveryComma) {
  EXPECT_EQ(CommaToPoint("1,5"), "1.5");
  EXPECT_EQ(CommaToPoint("a,b,,c"), "a.b..c");
  EXPECT_EQ(CommaToPoint(""), "");
}

TEST(Numbers, IntToStrPaddedCountsDigitsOnly) {
  EXPECT_EQ(IntToStrPadded(7, 3), "007");
  EXPECT_EQ(IntToStrPadded(-7, 3), "-007");
  EXPECT_EQ(IntToStrPadded(123, 2), "123");
  EXPECT_EQ(IntToStrPadded(0, 0), "0");
  EXPECT_EQ(IntToStrPadded(5, -4), "5");
  EXPECT_EQ(IntToStrPadded(INT32_MIN, 12), "-002147483648");
}

TEST(Numbers, ClampLimitsAndSwapsReversedBounds) {
  struct Case {
    double X, Lo, Hi, Expected;
  };
  const Case Cases[] = {{1.2, 0, 1, 1},   {-0.1, 0, 1, 0}, {0.5, 1, 0, 0.5},
                        {0.5, 0, 1, 0.5}, {NAN, 0, 1, 0},  {2, 1, 0, 1}};
  for (const Case& C : Cases) {
    double X = C.X;
    Clamp(X, C.Lo, C.Hi);
    EXPECT_EQ(X, C.Expected) << C.X << " in " << C.Lo << ", " << C.Hi;
  }
  double A = 1, B = 2;
  SwapDoubles(A, B);
  EXPECT_EQ(A, 2);
  EXPECT_EQ(B, 1);
}

TEST(Numbers, NearlyEqualComparesTheRatioInSinglePrecision) {
  struct Case {
    double A, B;
    bool Equal;
  };
  const Case Cases[] = {{100, 100.005, true}, {100, 100.02, false}, {0, 0, true},
                        {5, 0, false},        {-5, 0, true},        {0.65, 0.65, true},
                        {0.65, 0, false},     {0.65, 0.6, false},   {-1, -1.00005, true},
                        {1, -1, false}};
  for (const Case& C : Cases)
    EXPECT_EQ(NearlyEqual(static_cast<float>(C.A), static_cast<float>(C.B)), C.Equal)
        << C.A << " ~ " << C.B;
}

// Two decimals, at most 8 significant digits (a million and more lose decimals).
TEST(Numbers, FixedFormHasTwoDecimalsAndTheLocaleSeparator) {
  const std::pair<double, const char*> Cases[] = {{60, "60.00"},
                                                  {47.3, "47.30"},
                                                  {1.0 / 3, "0.33"},
                                                  {2.0 / 3, "0.67"},
                                                  {-1.5, "-1.50"},
                                                  {-0.001, "0.00"},
                                                  {12345678, "12345678.00"},
                                                  {1234567.891, "1234567.90"},
                                                  {99999999.4, "99999999.00"},
                                                  {99999999.99, "1E8"},
                                                  {123456789, "1.2345679E8"},
                                                  {-2e20, "-2E20"}};
  for (const auto& [Value, Text] : Cases) EXPECT_EQ(FormatFixed(Value), Text) << Value;
  UseSeparator(',');
  EXPECT_EQ(FormatFixed(47.3), "47,30");
  EXPECT_EQ(DisplayFixed(47.3), "47.30");
}

TEST(Numbers, GeneralFormIsShortestWithFifteenDigits) {
  const std::pair<double, const char*> Cases[] = {{3, "3"},
                                                  {0.65, "0.65"},
                                                  {0.2, "0.2"},
                                                  {0.1 + 0.2, "0.3"},
                                                  {0, "0"},
                                                  {-0.0, "0"},
                                                  {100, "100"},
                                                  {-2.5, "-2.5"},
                                                  {1234.5678, "1234.5678"},
                                                  {1.0 / 3, "0.333333333333333"},
                                                  {0.00001, "0.00001"},
                                                  {0.0000099, "9.9E-6"},
                                                  {123456789012345, "123456789012345"},
                                                  {1e15, "1E15"},
                                                  {-1.5e300, "-1.5E300"}};
  for (const auto& [Value, Text] : Cases) EXPECT_EQ(FormatGeneral(Value), Text) << Value;
  UseSeparator(',');
  EXPECT_EQ(FormatGeneral(0.65), "0,65");
  EXPECT_EQ(FormatGeneral(9.9e-6), "9,9E-6");
  EXPECT_EQ(DisplayGeneral(0.65), "0.65");
}

TEST(Numbers, GeneralFormConvertsBackUnderEitherSeparator) {
  std::mt19937_64 Generator(7);
  for (const char Separator : {'.', ','}) {
    UseSeparator(Separator);
    for (int I = 0; I < 2000; ++I) {
      const double Value = std::ldexp(static_cast<double>(Generator() >> 11) / (1ull << 53) - 0.5,
                                      static_cast<int>(Generator() % 200) - 100);
      double Back = 0;
      ASSERT_EQ(ConvertFloat(FormatGeneral(Value), Separator, Back), 0) << Value;
      ASSERT_NEAR(Back, Value, std::fabs(Value) * 1e-14) << FormatGeneral(Value);
    }
  }
}

// Fifteen digits of the largest doubles round beyond the largest double; every value
// written must still read back, and the extremes exactly.
TEST(Numbers, GeneralFormOfTheLargestDoublesReadsBack) {
  constexpr double Largest = std::numeric_limits<double>::max();
  EXPECT_EQ(FormatGeneral(Largest), "1.7976931348623157E308");
  EXPECT_EQ(FormatGeneral(-Largest), "-1.7976931348623157E308");
  EXPECT_EQ(FormatFixed(Largest), "1.7976931E308");  // eight significant digits, below the largest
  EXPECT_EQ(FormatGeneral(1.79769313486231e308), "1.79769313486231E308");
  double Value = Largest;
  for (int I = 0; I < 1000; ++I, Value = std::nextafter(Value, 0.0)) {
    for (const double Signed : {Value, -Value}) {
      double Back = 0;
      ASSERT_EQ(ConvertFloat(FormatGeneral(Signed), '.', Back), 0) << FormatGeneral(Signed);
      ASSERT_NEAR(Back, Signed, std::fabs(Signed) * 1e-14);
    }
  }
  double Back = 0;
  ASSERT_EQ(ConvertFloat(FormatGeneral(Largest), '.', Back), 0);
  EXPECT_EQ(Back, Largest);
}
