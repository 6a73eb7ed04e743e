// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "support/ReplacingFile.h"

namespace {

// Closes a descriptor when it goes, unless Close did.
struct Descriptor {
  explicit Descriptor(int Value) : Value(Value) {}
  ~Descriptor() {
    if (Value >= 0) close(Value);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  // 0 or the errno value (Linux releases the descriptor either way).
  int Close() {
    const int Closing = Value;
    Value = -1;
    return close(Closing) == 0 ? 0 : errno;
  }
  int Value;
};

CopyFailure Copy(int From, int To) {
  std::vector<char> Buffer(size_t{1} << 20);
  for (;;) {
    const ssize_t Read = read(From, Buffer.data(), Buffer.size());
    if (Read < 0 && errno == EINTR) continue;
    if (Read < 0) return {CopyFailure::Side::Source, errno};
    if (Read == 0) break;
    for (ssize_t Done = 0; Done < Read;) {
      const ssize_t Written = write(To, Buffer.data() + Done, static_cast<size_t>(Read - Done));
      if (Written < 0 && errno == EINTR) continue;
      if (Written <= 0) return {CopyFailure::Side::Destination, Written < 0 ? errno : ENOSPC};
      Done += Written;
    }
  }
  if (!SyncToDisk(To)) return {CopyFailure::Side::Destination, errno};
  return {};
}

}  // namespace

CopyFailure CopyIntoNewFile(const std::string& Source, const std::string& Destination) {
  const Descriptor From(open(Source.c_str(), O_RDONLY | O_CLOEXEC));
  if (From.Value < 0) return {CopyFailure::Side::Source, errno};
  Descriptor To(open(Destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (To.Value < 0) return {CopyFailure::Side::Destination, errno};
  CopyFailure Result = Copy(From.Value, To.Value);
  if (const int Error = To.Close(); Error != 0 && !Result.Failed()) Result = {CopyFailure::Side::Destination, Error};
  if (Result.Failed()) unlink(Destination.c_str());
  return Result;
}
