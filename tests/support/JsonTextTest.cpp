// SPDX-License-Identifier: GPL-3.0-or-later
// Text as a JSON string: what any JSON reader takes, whatever the bytes of a name.

#include "support/JsonText.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonString, KeepsUtf8AndReplacesEveryByteThatIsNot) {
  const std::pair<std::string, std::string> Cases[] = {
      {"night.flac", "\"night.flac\""},
      {"say \"hum\"\\", "\"say \\\"hum\\\"\\\\\""},
      {"tab\tline\n", "\"tab\\u0009line\\u000a\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\""},
      {"\xed\x9f\xbf \xef\xbf\xbd \xf4\x8f\xbf\xbf", "\"\xed\x9f\xbf \xef\xbf\xbd \xf4\x8f\xbf\xbf\""},  // the edges that are valid
      {"caf\xe9", "\"caf\\ufffd\""},                           // Latin-1
      {"\xc0\xaf", "\"\\ufffd\\ufffd\""},                      // an overlong '/'
      {"\xe0\x80\xaf", "\"\\ufffd\\ufffd\\ufffd\""},           // an overlong '/' in three bytes
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},           // a surrogate
      {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // beyond U+10FFFF
      {"\xf5\x80\x80", "\"\\ufffd\\ufffd\\ufffd\""},           // no lead byte at all
      {"\xe2\x82", "\"\\ufffd\\ufffd\""},                      // cut short
  };
  for (const auto& [Text, Json] : Cases) EXPECT_EQ(JsonString(Text), Json) << Text;
}

TEST(Utf8CharLength, CountsTheBytesOfOneCharacterOrNone) {
  const std::pair<std::string, size_t> Cases[] = {
      {"a", 1}, {"\xc3\xa9", 2}, {"\xe2\x82\xac", 3}, {"\xf0\x9f\x8e\xb5", 4}, {"\xf4\x8f\xbf\xbf", 4},
      {"\xe9", 0}, {"\xc1\xbf", 0}, {"\xe0\x9f\xbf", 0}, {"\xed\xbf\xbf", 0}, {"\xf0\x8f\xbf\xbf", 0},
      {"\xf4\x90\x80\x80", 0}, {"\xff", 0}, {"\x80", 0}, {"\xf0\x9f\x8e", 0},
  };
  for (const auto& [Text, Length] : Cases) EXPECT_EQ(Utf8CharLength(Text, 0), Length) << Text;
}

}  // namespace
