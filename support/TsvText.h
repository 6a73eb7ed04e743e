// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text for tab-separated output, one record a line.

#include <string>

// Text as one field: every tab, line feed and carriage return made a blank, so a file
// name holding them cannot break the columns or the lines.
std::string TsvField(std::string Text);
