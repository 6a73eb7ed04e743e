// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a text is one JSON value (RFC 8259) in valid UTF-8, for the checks of the
// writers of JSON under hostile inputs: what a program that reads the output would accept.

#include <string_view>

bool IsValidUtf8(std::string_view Text);
// Also refuses nesting deeper than 64 levels, which none of our writers makes.
bool IsValidJson(std::string_view Text);
