// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes the protocol text file (protocol/ProtocolFormat.h). Every line is flushed to
// disk before the append returns, so an abrupt end of the program loses no saved match;
// a failed append is cut off again, so every line below the header stays whole. Every
// failure names the file and the reason.

#include <string>

#include "support/AppendingFile.h"
#include "support/Failure.h"

class TProtocolFile {
 public:
  TProtocolFile() = default;
  TProtocolFile(const TProtocolFile&) = delete;
  TProtocolFile& operator=(const TProtocolFile&) = delete;

  // Creates (or empties) FileName and writes the header with Date. A symbolic link at the
  // name, a read-only file or a missing folder is refused; no file is open after a
  // failure.
  [[nodiscard]] Outcome Create(const std::string& FileName, const std::string& Date);
  // Appends "Time<tab>FrequencyText". After a failure the file stays open and as it was
  // before.
  [[nodiscard]] Outcome AppendLine(const std::string& Time, const std::string& FrequencyText);
  // Appends Line as it stands, e.g. a "#" line of an octave check. As AppendLine.
  [[nodiscard]] Outcome AppendNote(const std::string& Line);
  // Closes the file; after a failure it counts as closed all the same.
  [[nodiscard]] Outcome Close();

  bool IsOpen() const { return File.IsOpen(); }
  const std::string& FileName() const { return Name; }

 private:
  Failure Problem(const std::string& What, int Error) const;

  AppendingFile File;
  std::string Name;
};
