// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An ini file (sections in square brackets, key=value lines) with the value formats of
// the settings and profile files. Reads give the file as loaded with the writes made
// since; writes are collected and applied by UpdateFile, which re-reads the file, sets
// the written keys (every other line stays as it is, in its place) and replaces the file
// atomically, so a failed write never leaves a half-written file. A missing folder is
// never created.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The largest settings or profile file read, in bytes: thousands of times what the
// program writes, far below what would strain the memory.
inline constexpr long long MaxIniFileBytes = 1LL << 20;

class IniFile {
 public:
  // Loads FileName; a missing or unreadable file, or one of more than MaxIniFileBytes,
  // reads as empty (and UpdateFile leaves it alone).
  explicit IniFile(std::string FileName);
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  const std::string& FileName() const { return Name; }

  bool HasKey(const std::string& Section, const std::string& Key) const;
  std::string ReadString(const std::string& Section, const std::string& Key,
                         const std::string& Default) const;
  // Decimal, or hexadecimal with a leading "$" or "0x"; anything else gives Default.
  int32_t ReadInteger(const std::string& Section, const std::string& Key, int32_t Default) const;
  // Read as an integer: not 0 is true; a value that is not an integer gives Default.
  bool ReadBool(const std::string& Section, const std::string& Key, bool Default) const;
  // Converted with the locale's decimal separator, else with a point or a comma, so a
  // file reads the same under every locale; anything else gives Default.
  double ReadFloat(const std::string& Section, const std::string& Key, double Default) const;

  void WriteString(const std::string& Section, const std::string& Key, const std::string& Value);
  void WriteInteger(const std::string& Section, const std::string& Key, int32_t Value);
  void WriteBool(const std::string& Section, const std::string& Key, bool Value);  // "1"/"0"
  // Shortest general form with at most 15 significant digits, the locale's separator.
  void WriteFloat(const std::string& Section, const std::string& Key, double Value);

  // Applies the collected writes to the file on disk; false (nothing changed on disk)
  // when it could not be written.
  bool UpdateFile();

 private:
  std::string Name;
  struct Document;
  std::unique_ptr<Document> Loaded;
  std::vector<std::pair<std::pair<std::string, std::string>, std::string>> PendingWrites;
};
