// SPDX-License-Identifier: GPL-3.0-or-later
// A libFuzzer target for the reader VELTRONE_FUZZ_READER (see FuzzEntries.h); its files
// go into a private folder under $TMPDIR (else /tmp), removed at the end.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/fuzz/FuzzEntries.h"

namespace {

struct PrivateFolder {
  PrivateFolder() {
    const char* Base = std::getenv("TMPDIR");
    std::string Template = std::string(Base ? Base : "/tmp") + "/veltrone-fuzz-XXXXXX";
    Path = mkdtemp(Template.data()) ? Template : std::string();
  }
  ~PrivateFolder() {
    std::error_code Ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, Ignored);
  }
  std::string Path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static PrivateFolder Folder;
  FeedReader(VELTRONE_FUZZ_READER, {reinterpret_cast<const char*>(Data), Size}, Folder.Path);
  return 0;
}
