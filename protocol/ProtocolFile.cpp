// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/ProtocolFile.h"

#include <fcntl.h>


#include "protocol/ProtocolFormat.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"

Outcome TProtocolFile::Create(const std::string& FileName, const std::string& Date) {
  // Only the new file matters from here on.
  if (IsOpen()) static_cast<void>(Close());
  Name = FileName;
  RemoveStaleTemporaryFiles(ExtractFolder(FileName));
  // The overwrite question has been answered: a link at the name is not followed, since
  // it could make the program create or empty a file elsewhere.
  if (const int Error = File.Open(FileName, O_CREAT, AppendingFile::Start::Empty))
    return Problem("Could not create the protocol file", Error);
  if (const int Error = File.Append(ProtocolHeader(Date))) {
    static_cast<void>(File.Close());
    return Problem("Could not write into the protocol file", Error);
  }
  return {};
}

Outcome TProtocolFile::AppendLine(const std::string& Time, const std::string& FrequencyText) {
  return AppendNote(ProtocolMatchLine(Time, FrequencyText));
}

Outcome TProtocolFile::AppendNote(const std::string& Line) {
  if (const int Error = File.Append(Line + std::string(ProtocolLineEnd)))
    return Problem("Could not write into the protocol file", Error);
  return {};
}

Outcome TProtocolFile::Close() {
  if (const int Error = File.Close()) return Problem("Could not close the protocol file", Error);
  return {};
}

Failure TProtocolFile::Problem(const std::string& What, int Error) const {
  const std::string Reason = Error != 0 ? AppendingFile::Reason(Error) : "Unknown error";
  return {What + "\r\r" + Name + "\r\r" + Reason + ".", "Error"};
}
