#include "support/JsonText.h"

#include <cstdio>

std::size_t Utf8CharLength(std::string_view Text, std::size_t At) {
  const auto C = static_cast<unsigned char>(Text[At]);
  if (C < 0x80) return 1;
  const size_t Length = C >= 0xF0 && C < 0xF5 ? 4 : C >= 0xE0 && C < 0xF0 ? 3 : C >= 0xC2 && C < 0xE0 ? 2 : 0;
  bool Valid = Length > 0 && At + Length <= Text.size();
  for (size_t K = 1; Valid && K < Length; ++K) Valid = (static_cast<unsigned char>(Text[At + K]) & 0xC0) == 0x80;
  return Valid ? Length : 0;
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
      const size_t Length = Utf8CharLength(Text, I);
      if (Length > 0) {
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
