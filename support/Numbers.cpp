// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "support/Locale.h"
#include "support/Paths.h"

namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

int32_t PositionOf(size_t Index) {
  return static_cast<int32_t>(std::min<size_t>(Index + 1, std::numeric_limits<int32_t>::max()));
}

// The decimal exponent of the first significant digit of IntDigits.FracDigits x 10^Exponent,
// or nothing when all digits are zero.
std::optional<long long> LeadingMagnitude(const std::string& IntDigits,
                                          const std::string& FracDigits, long long Exponent) {
  const size_t InInt = IntDigits.find_first_not_of('0');
  if (InInt != std::string::npos)
    return static_cast<long long>(IntDigits.size() - InInt - 1) + Exponent;
  const size_t InFrac = FracDigits.find_first_not_of('0');
  if (InFrac != std::string::npos) return -static_cast<long long>(InFrac + 1) + Exponent;
  return std::nullopt;
}

// Value as 15 significant digits (trailing zeros removed) and the decimal exponent of
// the first one; Value must be finite and not zero. Near the largest double, where 15
// digits round beyond it and would not read back, the shortest digits that give Value
// back exactly (up to 17).
void SignificantDigits(double Value, std::string& Digits, int& Exponent) {
  char Buffer[64];
  auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, std::fabs(Value),
                              std::chars_format::scientific, 14);
  double ReadBack = 0;
  if (std::from_chars(Buffer, Result.ptr, ReadBack).ec == std::errc::result_out_of_range)
    Result = std::to_chars(Buffer, Buffer + sizeof Buffer, std::fabs(Value),
                           std::chars_format::scientific);
  const std::string Text(Buffer, Result.ptr);  // d.dddddddddddddde[+-]xx
  const size_t E = Text.find('e');
  Digits = Text.substr(0, 1) + Text.substr(2, E - 2);
  Exponent = std::atoi(Text.c_str() + E + 1);
  Digits.erase(Digits.find_last_not_of('0') + 1);
}

// "d.dddE<exponent>" with up to 15 significant digits and a point.
std::string ExponentForm(double Value) {
  std::string Digits;
  int Exponent = 0;
  SignificantDigits(Value, Digits, Exponent);
  std::string Text = Value < 0 ? "-" : "";
  Text += Digits[0];
  if (Digits.size() > 1) {
    Text += '.';
    Text += Digits.substr(1);
  }
  return Text + "E" + std::to_string(Exponent);
}

std::string WithSeparator(std::string Text, char Separator) {
  std::replace(Text.begin(), Text.end(), '.', Separator);
  return Text;
}

// NaN and infinities as the C++ library writes them.
std::string NonFinite(double Value) {
  char Buffer[8];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return std::string(Buffer, Result.ptr);
}

}  // namespace

int32_t ConvertFloat(const std::string& Text, char Separator, double& Value) {
  const size_t Length = Text.size();
  size_t P = 0;
  while (P < Length && IsBlank(Text[P])) ++P;
  const size_t NumberStart = P;
  bool Negative = false;
  if (P < Length && (Text[P] == '+' || Text[P] == '-')) Negative = Text[P++] == '-';
  if (P == Length) return PositionOf(Length);

  auto TakeDigits = [&] {
    const size_t Start = P;
    while (P < Length && IsDigit(Text[P])) ++P;
    return Text.substr(Start, P - Start);
  };
  const std::string IntDigits = TakeDigits();
  std::string FracDigits;
  if (P < Length && Text[P] == Separator) {
    ++P;
    FracDigits = TakeDigits();
  }
  bool NegativeExponent = false;
  std::string ExpDigits;
  if (P < Length && (Text[P] == 'E' || Text[P] == 'e')) {
    ++P;
    if (P < Length && (Text[P] == '+' || Text[P] == '-')) NegativeExponent = Text[P++] == '-';
    ExpDigits = TakeDigits();
    if (ExpDigits.empty()) return PositionOf(P);
  }
  if (P < Length) return PositionOf(P);

  // Exponents beyond nine digits are out of range anyway; keep them convertible.
  ExpDigits.erase(0, std::min(ExpDigits.find_first_not_of('0'), ExpDigits.size()));
  if (ExpDigits.size() > 9) ExpDigits = "999999999";
  const long long Exponent =
      (NegativeExponent ? -1 : 1) * (ExpDigits.empty() ? 0 : std::atoll(ExpDigits.c_str()));

  const std::string Canonical = (IntDigits.empty() ? "0" : IntDigits) + "." +
                                (FracDigits.empty() ? "0" : FracDigits) + "e" +
                                std::to_string(Exponent);
  double Magnitude = 0;
  const auto Result =
      std::from_chars(Canonical.data(), Canonical.data() + Canonical.size(), Magnitude);
  if (Result.ec == std::errc::result_out_of_range) {
    const auto Leading = LeadingMagnitude(IntDigits, FracDigits, Exponent);
    if (Leading && *Leading >= 0) return PositionOf(NumberStart);  // too large
    Magnitude = 0;                                                 // too small: zero
  } else if (Result.ec != std::errc() || Result.ptr != Canonical.data() + Canonical.size()) {
    return PositionOf(NumberStart);
  }
  Value = Negative ? -Magnitude : Magnitude;
  return 0;
}

void ParseFloat(const std::string& Text, double& Value, int32_t& Code) {
  if (Text.empty()) {
    Code = -1;
    return;
  }
  Code = ConvertFloat(Text, '.', Value);
  if (Code == 0) return;
  std::string Copy = CommaToPoint(Text);
  Code = ConvertFloat(Copy, '.', Value);
  if (Code == 0) return;
  std::replace(Copy.begin(), Copy.end(), '.', ',');
  Code = ConvertFloat(Copy, '.', Value);
}

std::string CommaToPoint(const std::string& Text) {
  std::string Result = Text;
  std::replace(Result.begin(), Result.end(), ',', '.');
  return Result;
}

std::string IntToStrPadded(int32_t N, int32_t Width) {
  std::string Digits = std::to_string(N);
  const bool Negative = !Digits.empty() && Digits[0] == '-';
  if (Negative) Digits.erase(0, 1);
  if (Width > 0 && Digits.size() < static_cast<size_t>(Width))
    Digits.insert(0, static_cast<size_t>(Width) - Digits.size(), '0');
  return Negative ? "-" + Digits : Digits;
}

void SwapDoubles(double& A, double& B) { std::swap(A, B); }

void Clamp(double& X, double Lo, double Hi) {
  if (Lo > Hi) SwapDoubles(Lo, Hi);
  if (!(X >= Lo)) X = Lo;
  if (X > Hi) X = Hi;
}

bool NearlyEqual(float A, float B) {
  if (B == 0) return static_cast<double>(A) < 1e-11;
  const float Q = static_cast<float>(static_cast<double>(A) / static_cast<double>(B));
  return static_cast<double>(Q) > 0.9999 && static_cast<double>(Q) < 1.0001;
}

std::string FormatFixed(double Value) {
  if (!std::isfinite(Value)) return NonFinite(Value);
  // At most 8 significant digits: from a million on they leave fewer than two decimals,
  // so the value is rounded to them first (the smaller values keep their exact rounding).
  if (std::fabs(Value) >= 1e6) {
    char Digits[32];
    const auto Written =
        std::to_chars(Digits, Digits + sizeof Digits, Value, std::chars_format::scientific, 7);
    std::from_chars(Digits, Written.ptr, Value);
  }
  char Buffer[400];  // fixed notation of the largest double: 309 digits
  const auto Result =
      std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed, 2);
  std::string Text(Buffer, Result.ptr);
  const bool Negative = Text[0] == '-';
  if (Text.find('.') - (Negative ? 1 : 0) > 8)
    return WithSeparator(ExponentForm(Value), DecimalSeparator());
  if (Negative && Text.find_first_not_of("-0.") == std::string::npos)
    Text.erase(0, 1);  // no "-0.00"
  return WithSeparator(Text, DecimalSeparator());
}

std::string FormatGeneral(double Value) {
  if (!std::isfinite(Value)) return NonFinite(Value);
  if (Value == 0) return "0";
  std::string Digits;
  int Exponent = 0;
  SignificantDigits(Value, Digits, Exponent);
  if (Exponent < -5 || Exponent >= 15)
    return WithSeparator(ExponentForm(Value), DecimalSeparator());
  std::string Text = Value < 0 ? "-" : "";
  if (Exponent < 0) {
    Text += "0." + std::string(static_cast<size_t>(-Exponent - 1), '0') + Digits;
  } else {
    const size_t IntCount = static_cast<size_t>(Exponent) + 1;
    if (Digits.size() <= IntCount) {
      Text += Digits + std::string(IntCount - Digits.size(), '0');
    } else {
      Text += Digits.substr(0, IntCount) + "." + Digits.substr(IntCount);
    }
  }
  return WithSeparator(Text, DecimalSeparator());
}

std::string DisplayFixed(double Value) { return CommaToPoint(FormatFixed(Value)); }
std::string DisplayGeneral(double Value) { return CommaToPoint(FormatGeneral(Value)); }
