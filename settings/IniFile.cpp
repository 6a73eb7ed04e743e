// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include "support/Locale.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"

namespace fs = std::filesystem;

namespace {

// Reads Text as ini data; writes "key=value" lines.
void Parse(CSimpleIniA& Ini, const std::string& Text) {
  Ini.SetSpaces(false);
  Ini.LoadData(Text);
}

using Section = std::string;
using Key = std::string;
using KeyValue = std::pair<std::pair<Section, Key>, std::string>;

const std::string Utf8Signature = "\xEF\xBB\xBF";

bool SameName(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; };
    if (Lower(A[I]) != Lower(B[I])) return false;
  }
  return true;
}

// A value as it can stand on one line: no line breaks, no NUL.
std::string OneLine(std::string Value) {
  for (char& C : Value)
    if (C == '\r' || C == '\n' || C == '\0') C = ' ';
  return Value;
}

// A line as SimpleIni reads it: a section header, a key line, or anything else.
struct LineRole {
  enum { Other, SectionHeader, KeyLine } Kind = Other;
  std::string Name;
};

LineRole RoleOf(const std::string& Line) {
  const std::string Text = TrimBlanks(Line);
  if (Text.empty() || Text[0] == ';' || Text[0] == '#') return {};
  if (Text[0] == '[') {
    const size_t Close = Text.find(']');
    if (Close == std::string::npos) return {};
    return {LineRole::SectionHeader, TrimBlanks(Text.substr(1, Close - 1))};
  }
  const size_t Equals = Text.find('=');
  if (Equals == std::string::npos) return {};
  std::string Name = TrimBlanks(Text.substr(0, Equals));
  if (Name.empty()) return {};
  return {LineRole::KeyLine, std::move(Name)};
}

struct Line {
  std::string Text;
  std::string End;  // "\r\n", "\n", "\r" or "" for a last line without one
};

std::vector<Line> SplitLines(const std::string& Text) {
  std::vector<Line> Lines;
  size_t Start = 0;
  while (Start < Text.size()) {
    const size_t Break = Text.find_first_of("\r\n", Start);
    if (Break == std::string::npos) {
      Lines.push_back({Text.substr(Start), ""});
      break;
    }
    const size_t EndLength = Text.compare(Break, 2, "\r\n") == 0 ? 2 : 1;
    Lines.push_back({Text.substr(Start, Break - Start), Text.substr(Break, EndLength)});
    Start = Break + EndLength;
  }
  return Lines;
}

// Sets Key in Section within the lines of an ini text: every line of that key is
// replaced; a missing key goes after the last key of its section, a missing section to
// the end. All other lines stay as they are.
void SetKey(std::vector<Line>& Lines, const std::string& NewLine, const KeyValue& Write) {
  const auto& [SectionName, KeyName] = Write.first;
  const std::string Text = KeyName + "=" + Write.second;
  std::string Current;
  bool Found = false;
  size_t InsertAfter = std::string::npos;
  for (size_t I = 0; I < Lines.size(); ++I) {
    const LineRole Role = RoleOf(Lines[I].Text);
    if (Role.Kind == LineRole::SectionHeader) Current = Role.Name;
    if (Role.Kind == LineRole::Other || !SameName(Current, SectionName)) continue;
    if (Role.Kind == LineRole::KeyLine && SameName(Role.Name, KeyName)) {
      Lines[I].Text = Text;
      Found = true;
    }
    InsertAfter = I;
  }
  if (Found) return;
  if (!Lines.empty() && Lines.back().End.empty()) Lines.back().End = NewLine;
  if (InsertAfter == std::string::npos) {
    if (!Lines.empty()) Lines.push_back({"", NewLine});
    Lines.push_back({"[" + SectionName + "]", NewLine});
    Lines.push_back({Text, NewLine});
  } else {
    Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(InsertAfter) + 1, {Text, NewLine});
  }
}

// The ini text with the writes applied line by line, so every other line keeps its bytes.
std::string ApplyWrites(const std::string& Text, const std::vector<KeyValue>& Writes) {
  const bool Signed = Text.compare(0, Utf8Signature.size(), Utf8Signature) == 0;
  std::vector<Line> Lines = SplitLines(Signed ? Text.substr(Utf8Signature.size()) : Text);
  const std::string NewLine = Text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  for (const KeyValue& Write : Writes) SetKey(Lines, NewLine, Write);
  std::string Result = Signed ? Utf8Signature : "";
  for (const Line& L : Lines) Result += L.Text + L.End;
  return Result;
}

// True when reading Text gives the last written value of every key (a file the line
// editing cannot serve, e.g. one holding a NUL byte, fails this).
bool ReadsBack(const std::string& Text, const std::vector<KeyValue>& Writes) {
  CSimpleIniA Check;
  Parse(Check, Text);
  for (size_t I = 0; I < Writes.size(); ++I) {
    // Named references, not a structured binding: clang 14 cannot capture those.
    const std::string& SectionName = Writes[I].first.first;
    const std::string& KeyName = Writes[I].first.second;
    const auto WrittenLater = [&](const KeyValue& Later) {
      return SameName(Later.first.first, SectionName) && SameName(Later.first.second, KeyName);
    };
    if (std::any_of(Writes.begin() + static_cast<std::ptrdiff_t>(I) + 1, Writes.end(),
                    WrittenLater))
      continue;
    const char* Value = Check.GetValue(SectionName.c_str(), KeyName.c_str());
    if (!Value || Value != TrimBlanks(Writes[I].second)) return false;
  }
  return true;
}

// False when the file exists but cannot be read (or is not a file, or is larger than
// MaxIniFileBytes); a missing file is empty.
bool ReadExisting(const fs::path& Path, std::string& Text) {
  std::error_code Error;
  const fs::file_status Status = fs::status(Path, Error);
  Text.clear();
  if (Status.type() == fs::file_type::not_found) return true;
  if (Status.type() != fs::file_type::regular) return false;
  if (fs::file_size(Path, Error) > static_cast<std::uintmax_t>(MaxIniFileBytes) || Error) return false;
  std::ifstream In(Path, std::ios::binary);
  if (!In) return false;
  Text.assign(std::istreambuf_iterator<char>(In), {});
  return !In.bad();
}

// Text as a whole number without sign in the given base.
template <class Number>
std::optional<Number> ParseDigits(const std::string& Text, int Base) {
  Number Value = 0;
  const char* End = Text.data() + Text.size();
  const auto Result = std::from_chars(Text.data(), End, Value, Base);
  if (Text.empty() || Result.ec != std::errc() || Result.ptr != End) return std::nullopt;
  return Value;
}

// Decimal within the 32-bit range, or hexadecimal ("$" or "0x") of up to 32 bits taken
// as the bit pattern, each with an optional sign.
std::optional<int32_t> ParseInteger(const std::string& Value) {
  std::string Text = TrimBlanks(Value);
  bool Negative = false;
  if (!Text.empty() && (Text[0] == '+' || Text[0] == '-')) {
    Negative = Text[0] == '-';
    Text.erase(0, 1);
  }
  std::optional<uint32_t> Hex;
  if (Text.rfind("$", 0) == 0) {
    Hex = ParseDigits<uint32_t>(Text.substr(1), 16);
  } else if (Text.rfind("0x", 0) == 0 || Text.rfind("0X", 0) == 0) {
    Hex = ParseDigits<uint32_t>(Text.substr(2), 16);
  }
  if (Hex) return static_cast<int32_t>(Negative ? 0u - *Hex : *Hex);
  const std::optional<uint64_t> Magnitude = ParseDigits<uint64_t>(Text, 10);
  if (!Magnitude || *Magnitude > (Negative ? 2147483648u : 2147483647u)) return std::nullopt;
  return static_cast<int32_t>(Negative ? -static_cast<int64_t>(*Magnitude)
                                       : static_cast<int64_t>(*Magnitude));
}

std::string ReadFileOrEmpty(const std::string& Name) {
  std::string Text;
  try {
    if (!ReadExisting(Name, Text)) Text.clear();
  } catch (const std::exception&) {
    Text.clear();
  }
  return Text;
}

}  // namespace

struct IniFile::Document {
  CSimpleIniA Ini;
  explicit Document(const std::string& Text) { Parse(Ini, Text); }
};

IniFile::IniFile(std::string FileName)
    : Name(std::move(FileName)), Loaded(std::make_unique<Document>(ReadFileOrEmpty(Name))) {}

IniFile::~IniFile() = default;

bool IniFile::HasKey(const std::string& Section, const std::string& Key) const {
  return Loaded->Ini.GetValue(Section.c_str(), Key.c_str()) != nullptr;
}

std::string IniFile::ReadString(const std::string& Section, const std::string& Key,
                                const std::string& Default) const {
  const char* Value = Loaded->Ini.GetValue(Section.c_str(), Key.c_str());
  return Value ? std::string(Value) : Default;
}

int32_t IniFile::ReadInteger(const std::string& Section, const std::string& Key,
                             int32_t Default) const {
  const char* Value = Loaded->Ini.GetValue(Section.c_str(), Key.c_str());
  return Value ? ParseInteger(Value).value_or(Default) : Default;
}

bool IniFile::ReadBool(const std::string& Section, const std::string& Key, bool Default) const {
  const char* Value = Loaded->Ini.GetValue(Section.c_str(), Key.c_str());
  if (!Value) return Default;
  const std::optional<int32_t> Number = ParseInteger(Value);
  return Number ? *Number != 0 : Default;
}

double IniFile::ReadFloat(const std::string& Section, const std::string& Key,
                          double Default) const {
  const char* Value = Loaded->Ini.GetValue(Section.c_str(), Key.c_str());
  if (!Value) return Default;
  // The locale's separator first, then either other one: a file written under a locale
  // with the other separator reads the same.
  double Result = Default;
  for (const char Separator : {DecimalSeparator(), '.', ','})
    if (ConvertFloat(Value, Separator, Result) == 0) return Result;
  return Default;
}

void IniFile::WriteString(const std::string& Section, const std::string& Key,
                          const std::string& Value) {
  const std::string Stored = OneLine(Value);
  Loaded->Ini.SetValue(Section.c_str(), Key.c_str(), TrimBlanks(Stored).c_str());
  PendingWrites.push_back({{Section, Key}, Stored});
}

void IniFile::WriteInteger(const std::string& Section, const std::string& Key, int32_t Value) {
  WriteString(Section, Key, std::to_string(Value));
}

void IniFile::WriteBool(const std::string& Section, const std::string& Key, bool Value) {
  WriteString(Section, Key, Value ? "1" : "0");
}

void IniFile::WriteFloat(const std::string& Section, const std::string& Key, double Value) {
  WriteString(Section, Key, FormatGeneral(Value));
}

bool IniFile::UpdateFile() {
  try {
    std::string Old;
    if (!ReadExisting(Name, Old)) return false;
    std::string New = ApplyWrites(Old, PendingWrites);
    if (!ReadsBack(New, PendingWrites)) {
      // Let SimpleIni write the whole file; it drops what it cannot read.
      Document Whole(Old);
      for (const KeyValue& Write : PendingWrites)
        Whole.Ini.SetValue(Write.first.first.c_str(), Write.first.second.c_str(),
                           Write.second.c_str());
      New.clear();
      if (Whole.Ini.Save(New) < 0) return false;
    }
    // A settings or profile file the user may write stays writable in a folder of others.
    if (ReplaceFileContent(Name, New, InPlaceWrite::Allowed) != 0) return false;
    Loaded = std::make_unique<Document>(New);
    PendingWrites.clear();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
