#pragma once
// The protocol text file: three header lines, then one line per saved frequency (time,
// tab, frequency). Single-byte text with CR LF line ends. Every line is flushed to disk
// before the append returns, so an abrupt end of the program loses no saved match; a
// failed append is cut off again, so every line below the header stays whole.
// Every failure is reported in an error box naming the file and the reason.

#include <string>

class TProtocolFile {
 public:
  TProtocolFile() = default;
  ~TProtocolFile();
  TProtocolFile(const TProtocolFile&) = delete;
  TProtocolFile& operator=(const TProtocolFile&) = delete;

  // Creates (or empties) FileName and writes the header with Date. A symbolic link at the
  // name, a read-only file or a missing folder is refused. False after an error box; no
  // file is open then.
  bool Create(const std::string& FileName, const std::string& Date);
  // Appends "Time<tab>FrequencyText". False after an error box; the file stays open and
  // as it was before.
  bool AppendLine(const std::string& Time, const std::string& FrequencyText);
  // Appends Line as it stands, e.g. a "#" line of an octave check. As AppendLine.
  bool AppendNote(const std::string& Line);
  // Closes the file. False after an error box; the file counts as closed all the same.
  bool Close();

  bool IsOpen() const { return Descriptor >= 0; }
  const std::string& FileName() const { return Name; }

 private:
  bool WriteAndFlush(const std::string& Text);
  void ReportError(const std::string& What, int Error) const;

  int Descriptor = -1;
  long long GoodLength = 0;  // the length of the file up to its last complete line
  std::string Name;
};
