#include "protocol/ProtocolFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/MessageBoxes.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"

namespace {

const char* const LineEnd = "\r\n";

}  // namespace

TProtocolFile::~TProtocolFile() {
  if (Descriptor >= 0) close(Descriptor);
}

bool TProtocolFile::Create(const std::string& FileName, const std::string& Date) {
  if (IsOpen()) Close();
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
    ReportError("Could not create the protocol file", Error);
    return false;
  }
  GoodLength = 0;
  const std::string Header = "Veltrone protocol on " + Date + LineEnd + LineEnd +
                             "Time\tFrequency / Hz" + LineEnd;
  if (WriteAndFlush(Header)) return true;
  ReportError("Could not write into the protocol file", errno);
  close(Descriptor);
  Descriptor = -1;
  return false;
}

bool TProtocolFile::AppendLine(const std::string& Time, const std::string& FrequencyText) {
  return AppendNote(Time + "	" + FrequencyText);
}

bool TProtocolFile::AppendNote(const std::string& Line) {
  if (!IsOpen()) {
    ReportError("Could not write into the protocol file", EBADF);
    return false;
  }
  if (WriteAndFlush(Line + LineEnd)) return true;
  ReportError("Could not write into the protocol file", errno);
  return false;
}

bool TProtocolFile::Close() {
  if (!IsOpen()) return true;
  const int Result = close(Descriptor);
  Descriptor = -1;
  if (Result == 0) return true;
  ReportError("Could not close the protocol file", errno);
  return false;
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

void TProtocolFile::ReportError(const std::string& What, int Error) const {
  const std::string Reason = Error != 0 ? std::strerror(Error) : "Unknown error";
  ErrorBox(What + "\r\r" + Name + "\r\r" + Reason + ".", "Error");
}
