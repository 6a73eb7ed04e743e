// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TsvText.h"

#include <algorithm>

std::string TsvField(std::string Text) {
  std::replace_if(Text.begin(), Text.end(), [](char C) { return C == '\t' || C == '\n' || C == '\r'; }, ' ');
  return Text;
}
