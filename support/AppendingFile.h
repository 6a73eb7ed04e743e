// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file that grows by whole pieces of text (the lines of a protocol or a diary): each
// append is one write that reaches the disk before it returns, so an abrupt end of the
// program loses no appended piece; an append that fails part way (a full disk, a file
// size limit) is cut off again, so the file always ends after its last whole piece.
// Calls answer 0 or the errno value of what failed.

#include <string>
#include <string_view>

class AppendingFile {
 public:
  // What Open answers for a name that holds no regular file; no errno value has it.
  static constexpr int NotARegularFile = -1;
  // The reason of a failed call in words: the system's text of an errno value, or
  // "It is not a file but a device, a pipe, a socket or a folder".
  static std::string Reason(int Error);

  AppendingFile() = default;
  ~AppendingFile();
  AppendingFile(const AppendingFile&) = delete;
  AppendingFile& operator=(const AppendingFile&) = delete;

  // Opens (with O_CREAT: creates) Path without following a symbolic link at its name
  // (OpenFileForWriting). Only a regular file is taken: a device, pipe, socket or folder
  // at the name is refused unopened (NotARegularFile), since what is appended there is
  // lost or goes elsewhere. Empty: the file is emptied first; else appends go after what
  // it holds. No file is open after a failure.
  enum class Start { Empty, Keep };
  int Open(const std::string& Path, int OpenFlags, Start How);
  // Writes Text after the end of the last whole piece and flushes it to the disk. After
  // a failure the file is as it was before, and stays open.
  int Append(std::string_view Text);
  // Closes the file; after a failure it counts as closed all the same.
  int Close();

  bool IsOpen() const { return Descriptor >= 0; }
  // The file's length up to its last whole piece, in bytes.
  long long Length() const { return GoodLength; }

 private:
  int Descriptor = -1;
  long long GoodLength = 0;
};
