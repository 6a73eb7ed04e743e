// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AppendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/ReplacingFile.h"

AppendingFile::~AppendingFile() {
  if (Descriptor >= 0) close(Descriptor);
}

std::string AppendingFile::Reason(int Error) {
  if (Error == NotARegularFile) return "It is not a file but a device, a pipe, a socket or a folder";
  return std::strerror(Error);
}

int AppendingFile::Open(const std::string& Path, int OpenFlags, Start How) {
  if (IsOpen()) static_cast<void>(Close());
  GoodLength = 0;
  // Looked at before it is opened: opening a device can act on it. A link is left to
  // OpenFileForWriting to refuse.
  struct stat Status;
  if (lstat(Path.c_str(), &Status) == 0 && !S_ISREG(Status.st_mode) && !S_ISLNK(Status.st_mode))
    return NotARegularFile;
  Descriptor = OpenFileForWriting(Path, OpenFlags);
  int Error = Descriptor < 0 ? errno : 0;
  // What was opened, in case the name changed in the meantime.
  if (Error == 0 && (fstat(Descriptor, &Status) != 0 || !S_ISREG(Status.st_mode)))
    Error = NotARegularFile;
  if (Error == 0 && How == Start::Empty) {
    if (ftruncate(Descriptor, 0) != 0) Error = errno;
  } else if (Error == 0) {
    const off_t End = lseek(Descriptor, 0, SEEK_END);
    if (End < 0) Error = errno;
    GoodLength = End > 0 ? static_cast<long long>(End) : 0;
  }
  if (Error == 0) return 0;
  if (Descriptor >= 0) close(Descriptor);
  Descriptor = -1;
  return Error;
}

// A write that failed part way is cut off again (and the file position put back), so
// that the next piece does not stick to a fragment.
int AppendingFile::Append(std::string_view Text) {
  if (!IsOpen()) return EBADF;
  size_t Done = 0;
  int Error = 0;
  while (Done < Text.size()) {
    const ssize_t Written = write(Descriptor, Text.data() + Done, Text.size() - Done);
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) {
      Error = Written < 0 ? errno : ENOSPC;
      break;
    }
    Done += static_cast<size_t>(Written);
  }
  if (Error == 0 && !SyncToDisk(Descriptor)) Error = errno;
  if (Error == 0) {
    GoodLength += static_cast<long long>(Text.size());
    return 0;
  }
  (void)ftruncate(Descriptor, static_cast<off_t>(GoodLength));
  (void)lseek(Descriptor, static_cast<off_t>(GoodLength), SEEK_SET);
  return Error;
}

int AppendingFile::Close() {
  if (!IsOpen()) return 0;
  const int Result = close(Descriptor);
  Descriptor = -1;
  return Result == 0 ? 0 : errno;
}
