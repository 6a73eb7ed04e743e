// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StandardInputCopy.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/TextLines.h"

namespace {

// Copies standard input into a new temporary file: its path, or the errno value of what
// failed in Error (nothing is left behind then).
std::string CopyStandardInput(int& Error) {
  std::error_code Unknown;
  std::filesystem::path Folder = std::filesystem::temp_directory_path(Unknown);
  if (Unknown) Folder = "/tmp";
  std::string Path = (Folder / "veltrone-standard-input-XXXXXX").string();
  const int Descriptor = mkstemp(Path.data());
  if (Descriptor < 0) {
    Error = errno;
    return {};
  }
  std::vector<char> Buffer(1 << 16);
  Error = 0;
  while (Error == 0) {
    const ssize_t Count = read(STDIN_FILENO, Buffer.data(), Buffer.size());
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0) Error = errno;
    if (Count <= 0) break;
    for (ssize_t Done = 0; Done < Count && Error == 0;) {
      const ssize_t Written = write(Descriptor, Buffer.data() + Done, static_cast<size_t>(Count - Done));
      if (Written < 0 && errno != EINTR) Error = errno;
      if (Written > 0) Done += Written;
    }
  }
  if (close(Descriptor) != 0 && Error == 0) Error = errno;
  if (Error == 0) return Path;
  unlink(Path.c_str());
  return {};
}

}  // namespace

StandardInputCopy::~StandardInputCopy() {
  if (!Copy.empty()) unlink(Copy.c_str());
}

Result<std::string> StandardInputCopy::PathFor(const std::string& Name) {
  if (Name != StandardStreamName) return Name;
  if (Copy.empty() && Problem.empty()) {
    int Error = 0;
    Copy = CopyStandardInput(Error);
    if (Copy.empty()) Problem = std::strerror(Error);
  }
  if (!Problem.empty()) return Failure{"Could not read standard input: " + Problem, "Error"};
  return Copy;
}
