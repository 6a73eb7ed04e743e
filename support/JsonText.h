#pragma once
// Text for JSON output.

#include <string>

// Text as a JSON string in quotes: quotes, backslashes and control characters escaped,
// bytes that are not UTF-8 (a file name of another encoding) as U+FFFD.
std::string JsonString(const std::string& Text);
