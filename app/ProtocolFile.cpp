#include "app/ProtocolFile.h"

#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "support/MessageBoxes.h"

namespace {

const char* const LineEnd = "\r\n";

// Hands the system's cached data of File to the disk.
bool SyncToDisk(std::FILE* File) {
#ifdef _WIN32
  return _commit(_fileno(File)) == 0;
#else
  return fsync(fileno(File)) == 0;
#endif
}

}  // namespace

TProtocolFile::~TProtocolFile() {
  if (File) std::fclose(File);
}

bool TProtocolFile::Create(const std::string& FileName, const std::string& Date) {
  if (File) Close();
  Name = FileName;
  File = std::fopen(FileName.c_str(), "wb");
  if (!File) {
    ReportError("Could not create the protocol file", errno);
    return false;
  }
  const std::string Header = "Veltrone protocol on " + Date + LineEnd + LineEnd +
                             "Time\tFrequency / Hz" + LineEnd;
  if (WriteAndFlush(Header)) return true;
  ReportError("Could not write into the protocol file", errno);
  std::fclose(File);
  File = nullptr;
  return false;
}

bool TProtocolFile::AppendLine(const std::string& Time, const std::string& FrequencyText) {
  return AppendNote(Time + "\t" + FrequencyText);
}

bool TProtocolFile::AppendNote(const std::string& Line) {
  if (!File) {
    ReportError("Could not write into the protocol file", EBADF);
    return false;
  }
  if (WriteAndFlush(Line + LineEnd)) return true;
  ReportError("Could not write into the protocol file", errno);
  return false;
}

bool TProtocolFile::Close() {
  if (!File) return true;
  const int Result = std::fclose(File);
  File = nullptr;
  if (Result == 0) return true;
  ReportError("Could not close the protocol file", errno);
  return false;
}

// Writes Text and pushes it through the stream buffer and the system's cache onto the
// disk; a device that cannot be synced (EINVAL) has received the data all the same.
bool TProtocolFile::WriteAndFlush(const std::string& Text) {
  errno = 0;
  if (std::fwrite(Text.data(), 1, Text.size(), File) != Text.size()) return false;
  if (std::fflush(File) != 0) return false;
  return SyncToDisk(File) || errno == EINVAL || errno == EROFS;
}

void TProtocolFile::ReportError(const std::string& What, int Error) const {
  const std::string Reason = Error != 0 ? std::strerror(Error) : "Unknown error";
  ErrorBox(What + "\r\r" + Name + "\r\r" + Reason + ".", "Error");
}
