// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text for JSON output, and the one shape every command-line tool gives it.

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

// The JSON output of every tool: one object whose "files" array holds one object per
// file, in the order the files were named, each written as soon as it is done; more
// members (such as the results over all files) may follow the array. Numbers are always
// numbers (null where there is none), arrays only hold series.
//   {
//     "files": [
//       {"file": "a.wav", ...},
//       {"file": "b.wav", ...}
//     ]
//   }
class JsonFileList {
 public:
  // The text that opens the object and its array.
  std::string Begin() const { return "{\n  \"files\": ["; }
  // One file's object, after its separator.
  std::string Item(const std::string& Object);
  // The text that closes the array, then each of More ("\"all\": {...}") as a member,
  // and the object.
  std::string End(const std::string& More = "") const;

 private:
  bool Empty = true;
};
