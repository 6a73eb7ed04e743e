// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// I/O result codes of file operations and their messages.

#include <cstdint>
#include <string>

#include "support/Failure.h"

// The text of an I/O result code ("Path not found", ..., "Error Nr. 32").
std::string IOErrorText(int32_t Code);

// The I/O result code for a C library errno value: a missing file 2 (3 when its folder is
// missing), no right to write or a read-only file system 5, a full disk 101, ...; an errno
// value without a code of its own gives 1000 + the value.
int32_t IOCodeFromErrno(int Error, bool FolderMissing);

// The "IOError" failure: What, two line breaks, the text of Code and a full stop.
Failure IOFailure(const std::string& What, int32_t Code);

// The I/O result code of an errno value from writing FileName: a missing file is "Path
// not found" when its folder is missing too.
int32_t IOCodeOfWrite(int Error, const std::string& FileName);

// When Error, an errno value from writing FileName or giving it its name, is not 0: the
// "IOError" failure "Writing FileName" with the reason.
Outcome WriteFailure(int Error, const std::string& FileName);
