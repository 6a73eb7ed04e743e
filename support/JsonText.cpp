// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/JsonText.h"

#include <cstdio>

std::size_t Utf8CharLength(std::string_view Text, std::size_t At) {
  const auto Byte = [&](std::size_t K) { return static_cast<unsigned char>(Text[At + K]); };
  const unsigned char Lead = Byte(0);
  if (Lead < 0x80) return 1;
  const std::size_t Length = Lead >= 0xC2 && Lead <= 0xDF ? 2 : Lead >= 0xE0 && Lead <= 0xEF ? 3 : Lead >= 0xF0 && Lead <= 0xF4 ? 4 : 0;
  if (Length == 0 || At + Length > Text.size()) return 0;
  // The second byte's range excludes overlong forms, surrogates and code points beyond U+10FFFF.
  const unsigned char Low = Lead == 0xE0 ? 0xA0 : Lead == 0xF0 ? 0x90 : 0x80;
  const unsigned char High = Lead == 0xED ? 0x9F : Lead == 0xF4 ? 0x8F : 0xBF;
  if (Byte(1) < Low || Byte(1) > High) return 0;
  for (std::size_t K = 2; K < Length; ++K)
    if ((Byte(K) & 0xC0) != 0x80) return 0;
  return Length;
}

std::string JsonString(const std::string& Text) {
  std::string Out = "\"";
  for (size_t I = 0; I < Text.size();) {
    const auto C = static_cast<unsigned char>(Text[I]);
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += static_cast<char>(C);
      ++I;
    } else if (C < 0x20) {
      char Escape[8];
      std::snprintf(Escape, sizeof Escape, "\\u%04x", C);
      Out += Escape;
      ++I;
    } else if (C < 0x80) {
      Out += static_cast<char>(C);
      ++I;
    } else {
      if (const size_t Length = Utf8CharLength(Text, I); Length > 0) {
        Out += Text.substr(I, Length);
        I += Length;
      } else {
        Out += "\\ufffd";
        ++I;
      }
    }
  }
  return Out + "\"";
}

std::string JsonFileList::Item(const std::string& Object) {
  const char* Separator = Empty ? "\n    " : ",\n    ";
  Empty = false;
  return Separator + Object;
}

std::string JsonFileList::End(const std::string& More) const {
  return std::string(Empty ? "]" : "\n  ]") + (More.empty() ? "" : ",\n  " + More) + "\n}\n";
}
