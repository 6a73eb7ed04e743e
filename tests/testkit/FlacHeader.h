// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The samples per channel that a FLAC file's STREAMINFO gives, read from its bytes as
// the format lays them out (independent of libFLAC): -1 when the file does not start
// with "fLaC" and a STREAMINFO block.

#include <cstdint>
#include <string>

#include "tests/testkit/TestHome.h"

inline int64_t FlacHeaderSamples(const std::string& Path) {
  const std::string Bytes = ReadWholeFile(Path);
  if (Bytes.size() < 42 || Bytes.compare(0, 4, "fLaC") != 0 || (Bytes[4] & 0x7F) != 0) return -1;
  // STREAMINFO's body starts at byte 8; its 36-bit sample count at bit 108 of it.
  const auto Byte = [&](size_t I) { return static_cast<int64_t>(static_cast<unsigned char>(Bytes[8 + I])); };
  return (Byte(13) & 0x0F) << 32 | Byte(14) << 24 | Byte(15) << 16 | Byte(16) << 8 | Byte(17);
}
