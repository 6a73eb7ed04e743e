// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A true-colour PNG image made in memory (zlib for the compression), for pictures that
// the command-line tools write without a window system.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct PngImage {
  size_t Width = 0;
  size_t Height = 0;
  std::vector<uint8_t> Rgb;  // Height rows of Width pixels, top row first, 3 bytes each
  // tEXt chunks: keyword (Latin-1, 1 to 79 characters) and text, such as
  // {"Title", ...} and {"Description", ...}.
  std::vector<std::pair<std::string, std::string>> Text;

  void Resize(size_t NewWidth, size_t NewHeight) {
    Width = NewWidth;
    Height = NewHeight;
    Rgb.assign(Width * Height * 3, 0);
  }
  void Set(size_t X, size_t Y, uint8_t Red, uint8_t Green, uint8_t Blue) {
    uint8_t* Pixel = &Rgb[(Y * Width + X) * 3];
    Pixel[0] = Red;
    Pixel[1] = Green;
    Pixel[2] = Blue;
  }
};

// The bytes of the PNG file.
std::string EncodePng(const PngImage& Image);
