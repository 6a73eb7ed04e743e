// Replays the kept fuzz inputs (corpus/<reader>/*) through their readers: each must be
// read or refused with a message, and what is read must make sense (FuzzEntries.cpp).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/fuzz/FuzzEntries.h"
#include "tests/testkit/TestHome.h"

namespace {

class Corpus : public testing::TestWithParam<const char*> {};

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

INSTANTIATE_TEST_SUITE_P(Readers, Corpus, testing::Values("protocol", "recording", "container", "ini", "diary"),
                         [](const auto& Info) { return std::string(Info.param); });

}  // namespace
