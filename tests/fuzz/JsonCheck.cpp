// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/JsonCheck.h"

#include <cctype>
#include <cstddef>

namespace {

// The length of the UTF-8 sequence at Text[At] (shortest form, no surrogates, at most
// U+10FFFF), 0 when none starts there.
size_t Utf8Length(std::string_view Text, size_t At) {
  const auto Byte = [&](size_t I) { return static_cast<unsigned char>(Text[I]); };
  const unsigned char Lead = Byte(At);
  if (Lead < 0x80) return 1;
  size_t Length = 0;
  unsigned char Low = 0x80, High = 0xBF;
  if (Lead >= 0xC2 && Lead <= 0xDF) Length = 2;
  else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    if (Lead == 0xE0) Low = 0xA0;
    if (Lead == 0xED) High = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    if (Lead == 0xF0) Low = 0x90;
    if (Lead == 0xF4) High = 0x8F;
  } else
    return 0;
  if (At + Length > Text.size()) return 0;
  if (Byte(At + 1) < Low || Byte(At + 1) > High) return 0;
  for (size_t I = 2; I < Length; ++I)
    if (Byte(At + I) < 0x80 || Byte(At + I) > 0xBF) return 0;
  return Length;
}

class JsonParser {
 public:
  explicit JsonParser(std::string_view Text) : Text(Text) {}

  bool Document() {
    if (!Value(0)) return false;
    Blanks();
    return At == Text.size();
  }

 private:
  static constexpr int MaxDepth = 64;

  bool More() const { return At < Text.size(); }
  char Next() const { return Text[At]; }
  void Blanks() {
    while (More() && (Next() == ' ' || Next() == '\t' || Next() == '\n' || Next() == '\r')) ++At;
  }
  bool Take(char C) {
    Blanks();
    if (!More() || Next() != C) return false;
    ++At;
    return true;
  }
  bool Word(std::string_view W) {
    if (Text.substr(At, W.size()) != W) return false;
    At += W.size();
    return true;
  }
  bool Digits() {
    const size_t From = At;
    while (More() && Next() >= '0' && Next() <= '9') ++At;
    return At > From;
  }
  bool Number() {
    if (More() && Next() == '-') ++At;
    if (More() && Next() == '0')
      ++At;
    else if (!Digits())
      return false;
    if (More() && Next() == '.') {
      ++At;
      if (!Digits()) return false;
    }
    if (More() && (Next() == 'e' || Next() == 'E')) {
      ++At;
      if (More() && (Next() == '+' || Next() == '-')) ++At;
      if (!Digits()) return false;
    }
    return true;
  }
  bool String() {
    ++At;  // the opening quote
    while (More()) {
      const unsigned char C = static_cast<unsigned char>(Next());
      if (C == '"') {
        ++At;
        return true;
      }
      if (C < 0x20) return false;
      if (C == '\\') {
        ++At;
        if (!More()) return false;
        const char E = Next();
        ++At;
        if (E == 'u') {
          for (int I = 0; I < 4; ++I, ++At)
            if (!More() || !std::isxdigit(static_cast<unsigned char>(Next()))) return false;
        } else if (std::string_view("\"\\/bfnrt").find(E) == std::string_view::npos) {
          return false;
        }
        continue;
      }
      const size_t Length = Utf8Length(Text, At);
      if (Length == 0) return false;
      At += Length;
    }
    return false;
  }
  bool Members(int Depth, char Close, bool Keys) {
    if (Take(Close)) return true;
    do {
      if (Keys) {
        Blanks();
        if (!More() || Next() != '"' || !String() || !Take(':')) return false;
      }
      if (!Value(Depth + 1)) return false;
    } while (Take(','));
    return Take(Close);
  }
  bool Value(int Depth) {
    if (Depth > MaxDepth) return false;
    Blanks();
    if (!More()) return false;
    switch (Next()) {
      case '{': ++At; return Members(Depth, '}', true);
      case '[': ++At; return Members(Depth, ']', false);
      case '"': return String();
      case 't': return Word("true");
      case 'f': return Word("false");
      case 'n': return Word("null");
      default: return Number();
    }
  }

  std::string_view Text;
  size_t At = 0;
};

}  // namespace

bool IsValidUtf8(std::string_view Text) {
  for (size_t At = 0; At < Text.size();) {
    const size_t Length = Utf8Length(Text, At);
    if (Length == 0) return false;
    At += Length;
  }
  return true;
}

bool IsValidJson(std::string_view Text) { return JsonParser(Text).Document(); }
