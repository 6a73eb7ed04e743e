// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the kept fuzz inputs (corpus/<reader>/*) through their readers: each must be
// read or refused with a message, and what is read must make sense (FuzzEntries.cpp).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fuzz/FuzzEntries.h"
#include "tests/testkit/TestHome.h"

namespace {

// VELTRONE_FUZZ_READERS: the readers that have fuzz targets, separated by commas.
std::vector<std::string> Readers() {
  std::vector<std::string> Names;
  std::string_view Rest = VELTRONE_FUZZ_READERS;
  while (!Rest.empty()) {
    const size_t Comma = std::min(Rest.find(','), Rest.size());
    Names.emplace_back(Rest.substr(0, Comma));
    Rest.remove_prefix(std::min(Comma + 1, Rest.size()));
  }
  return Names;
}

class Corpus : public testing::TestWithParam<std::string> {};

TEST_P(Corpus, EveryInputIsReadOrRefused) {
  const std::filesystem::path Folder = std::filesystem::path(VELTRONE_FUZZ_CORPUS) / GetParam();
  std::vector<std::filesystem::path> Inputs;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder)) Inputs.push_back(Entry.path());
  std::sort(Inputs.begin(), Inputs.end());
  ASSERT_GE(Inputs.size(), 5u) << Folder;
  for (const std::filesystem::path& Input : Inputs) {
    SCOPED_TRACE(Input.filename().string());
    std::ifstream In(Input, std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    FeedReader(GetParam(), Bytes, TestHomeFolder());
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, Corpus, testing::ValuesIn(Readers()),
                         [](const auto& Info) { return Info.param; });

}  // namespace
