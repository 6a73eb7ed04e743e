// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording named "-" on a command line is read from standard input. The readers of
// recordings seek (headers, a second look at the start), which a pipe cannot, so standard
// input is first copied into a temporary file of its own, removed when this object ends.

#include <string>

#include "support/Failure.h"

class StandardInputCopy {
 public:
  StandardInputCopy() = default;
  ~StandardInputCopy();
  StandardInputCopy(const StandardInputCopy&) = delete;
  StandardInputCopy& operator=(const StandardInputCopy&) = delete;

  // The file to read for Name: Name itself, or for StandardStreamName the copy of
  // standard input, made at the first such call (standard input can be read once). The
  // failure names what could not be done ("Could not read standard input: ...").
  Result<std::string> PathFor(const std::string& Name);

 private:
  std::string Copy;       // the temporary file, "" until it is made
  std::string Problem;    // why it could not be made, once it was tried
};
