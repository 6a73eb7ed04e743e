#include "support/AppendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/ReplacingFile.h"

AppendingFile::~AppendingFile() {
  if (Descriptor >= 0) close(Descriptor);
}

int AppendingFile::Open(const std::string& Path, int OpenFlags, Start How) {
  if (IsOpen()) static_cast<void>(Close());
  Descriptor = OpenFileForWriting(Path, OpenFlags);
  int Error = Descriptor < 0 ? errno : 0;
  GoodLength = 0;
  if (Error == 0 && How == Start::Empty) {
    // A device such as /dev/null cannot be emptied (EINVAL) and need not be.
    if (ftruncate(Descriptor, 0) != 0 && errno != EINVAL) Error = errno;
  } else if (Error == 0) {
    const off_t End = lseek(Descriptor, 0, SEEK_END);
    if (End < 0 && errno != ESPIPE) Error = errno;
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
