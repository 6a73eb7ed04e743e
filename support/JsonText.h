#pragma once
// Text for JSON output.

#include <cstddef>
#include <string>
#include <string_view>

// The length in bytes of the UTF-8 character that starts at Text[At] (1 to 4); 0 when
// the bytes there are no UTF-8 character (a byte of another encoding): only the shortest
// form of a code point up to U+10FFFF that is no surrogate counts (RFC 3629), so that
// whatever reads the text takes every character passed through.
std::size_t Utf8CharLength(std::string_view Text, std::size_t At);

// Text as a JSON string in quotes: quotes, backslashes and control characters escaped,
// bytes that are not UTF-8 (a file name of another encoding) as U+FFFD.
std::string JsonString(const std::string& Text);
