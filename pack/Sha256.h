// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SHA-256 (FIPS 180-4) of bytes and of files, as the lower-case hexadecimal text that
// sha256sum prints.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/Failure.h"

class Sha256 {
 public:
  Sha256();
  // Adds bytes to the message; any number of calls.
  void Add(std::string_view Bytes);
  // The digest of everything added, as 64 hexadecimal digits; ends the message.
  std::string HexDigest();

 private:
  void Compress(const unsigned char* Block);

  std::array<uint32_t, 8> State;
  std::array<unsigned char, 64> Pending{};
  size_t PendingBytes = 0;
  uint64_t TotalBytes = 0;
};

std::string Sha256Hex(std::string_view Bytes);

// The digest of the file at Path, read as a stream; a failure names the file and reason.
Result<std::string> Sha256OfFile(const std::string& Path);
