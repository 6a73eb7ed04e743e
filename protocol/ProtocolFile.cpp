#include "protocol/ProtocolFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "protocol/ProtocolFormat.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"

TProtocolFile::~TProtocolFile() {
  if (Descriptor >= 0) close(Descriptor);
}

Outcome TProtocolFile::Create(const std::string& FileName, const std::string& Date) {
  // Only the new file matters from here on.
  if (IsOpen()) static_cast<void>(Close());
  Name = FileName;
  RemoveStaleTemporaryFiles(ExtractFolder(FileName));
  // The overwrite question has been answered: a link at the name is not followed, since
  // it could make the program create or empty a file elsewhere.
  Descriptor = OpenFileForWriting(FileName, O_CREAT);
  // A device such as /dev/null cannot be emptied (EINVAL) and need not be.
  if (Descriptor < 0 || (ftruncate(Descriptor, 0) != 0 && errno != EINVAL)) {
    const int Error = errno;
    if (Descriptor >= 0) close(Descriptor);
    Descriptor = -1;
    return Problem("Could not create the protocol file", Error);
  }
  GoodLength = 0;
  if (WriteAndFlush(ProtocolHeader(Date))) return {};
  const Failure NotWritten = Problem("Could not write into the protocol file", errno);
  close(Descriptor);
  Descriptor = -1;
  return NotWritten;
}

Outcome TProtocolFile::AppendLine(const std::string& Time, const std::string& FrequencyText) {
  return AppendNote(ProtocolMatchLine(Time, FrequencyText));
}

Outcome TProtocolFile::AppendNote(const std::string& Line) {
  if (!IsOpen()) return Problem("Could not write into the protocol file", EBADF);
  if (WriteAndFlush(Line + std::string(ProtocolLineEnd))) return {};
  return Problem("Could not write into the protocol file", errno);
}

Outcome TProtocolFile::Close() {
  if (!IsOpen()) return {};
  const int Result = close(Descriptor);
  Descriptor = -1;
  if (Result == 0) return {};
  return Problem("Could not close the protocol file", errno);
}

// Writes Text at the end of the last complete line and hands it to the disk. A write that
// failed part way is cut off again (and the file position put back), so that the next
// line does not stick to a fragment; errno keeps the reason of the failure.
bool TProtocolFile::WriteAndFlush(const std::string& Text) {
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
    return true;
  }
  (void)ftruncate(Descriptor, static_cast<off_t>(GoodLength));
  (void)lseek(Descriptor, static_cast<off_t>(GoodLength), SEEK_SET);
  errno = Error;
  return false;
}

Failure TProtocolFile::Problem(const std::string& What, int Error) const {
  const std::string Reason = Error != 0 ? std::strerror(Error) : "Unknown error";
  return {What + "\r\r" + Name + "\r\r" + Reason + ".", "Error"};
}
