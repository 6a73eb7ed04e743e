// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A copy of a file into a new file, which says which of the two failed: a source that
// cannot be read, or a destination that cannot be written (a full disk), each with its
// errno value, so that a message names the file that is at fault.

#include <string>

struct CopyFailure {
  enum class Side { None, Source, Destination };
  Side At = Side::None;
  int Error = 0;  // the errno value of what failed
  bool Failed() const { return At != Side::None; }
};

// Copies Source (following links) into Destination, which must not exist yet (EEXIST)
// and gets 0666 less the umask; the copy is flushed to the disk. On a failure the
// unfinished destination is removed.
CopyFailure CopyIntoNewFile(const std::string& Source, const std::string& Destination);
