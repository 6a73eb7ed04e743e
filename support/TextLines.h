// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading text files that come from outside (protocols, diaries): the bytes are taken
// piece by piece, as a stream, and split into lines at LF, CR LF or a lone CR, so that
// files written on any system and edited by hand read alike, and hostile input (binary
// junk, endless lines, huge files) stays bounded in memory.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct TextLine {
  std::string_view Text;  // without its line end; of a too long line only the start; valid
                          // while the line is handed over
  int Number = 0;       // from 1
  bool Terminated = true;  // false for a last line without a line end (maybe still being written)
  bool TooLong = false;    // longer than the splitter's limit
};

class LineSplitter {
 public:
  // Take gets each line; of a line longer than MaxLineBytes only so many bytes are kept
  // (and TooLong is set). A UTF-8 byte order mark at the start is dropped.
  LineSplitter(size_t MaxLineBytes, std::function<void(const TextLine&)> Take);

  void Add(std::string_view Bytes);
  // Hands over the last line when the bytes did not end with a line end.
  void Finish();

 private:
  void KeepPending(std::string_view Piece);
  void EndLine(std::string_view Text, bool Terminated);

  size_t MaxBytes;
  std::function<void(const TextLine&)> Take;
  std::string Pending;
  bool AfterReturn = false;
  int Number = 0;
};

// The name that stands for standard input where a command line names a file to read,
// and for standard output where it names one to write.
inline constexpr const char* StandardStreamName = "-";

// Feeds the bytes of the file at Path (StandardStreamName: standard input) to Take piece
// by piece. 0 when all were read; else
// EISDIR for a folder, EFBIG when the file holds more than MaxBytes (Take has then seen
// only a part), or the errno value of what failed. A named pipe is opened without waiting
// for a writer; without one it reads as empty.
int StreamFile(const std::string& Path, long long MaxBytes,
               const std::function<void(std::string_view)>& Take);
