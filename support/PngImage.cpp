// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PngImage.h"

#include <zlib.h>

#include <stdexcept>

namespace {

void PutBigEndian(std::string& Out, uint32_t Value) {
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out += static_cast<char>((Value >> Shift) & 0xff);
}

void PutChunk(std::string& Out, const char* Type, const std::string& Data) {
  PutBigEndian(Out, static_cast<uint32_t>(Data.size()));
  const std::string Typed = std::string(Type, 4) + Data;
  Out += Typed;
  PutBigEndian(Out, static_cast<uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(Typed.data()), static_cast<uInt>(Typed.size()))));
}

}  // namespace

std::string EncodePng(const PngImage& Image) {
  std::string Header;
  PutBigEndian(Header, static_cast<uint32_t>(Image.Width));
  PutBigEndian(Header, static_cast<uint32_t>(Image.Height));
  Header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace

  // Each row: filter type 0 and its pixels.
  std::string Raw;
  Raw.reserve((Image.Width * 3 + 1) * Image.Height);
  for (size_t Y = 0; Y < Image.Height; ++Y) {
    Raw += '\0';
    Raw.append(reinterpret_cast<const char*>(&Image.Rgb[Y * Image.Width * 3]), Image.Width * 3);
  }
  uLongf Size = compressBound(static_cast<uLong>(Raw.size()));
  std::string Compressed(Size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(Compressed.data()), &Size,
                reinterpret_cast<const Bytef*>(Raw.data()), static_cast<uLong>(Raw.size()),
                Z_BEST_SPEED) != Z_OK)
    throw std::bad_alloc();
  Compressed.resize(Size);

  std::string Png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(Png, "IHDR", Header);
  for (const auto& [Keyword, Text] : Image.Text) PutChunk(Png, "tEXt", Keyword + '\0' + Text);
  PutChunk(Png, "IDAT", Compressed);
  PutChunk(Png, "IEND", "");
  return Png;
}
