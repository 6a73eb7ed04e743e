#pragma once
// I/O result codes of file operations and their messages.

#include <cstdint>
#include <string>

// The text of an I/O result code ("Path not found", ..., "Error Nr. 32").
std::string IOErrorText(int32_t Code);

// The I/O result code for a C library errno value: a missing file 2 (3 when its folder is
// missing), no right to write or a read-only file system 5, a full disk 101, ...; an errno
// value without a code of its own gives 1000 + the value.
int32_t IOCodeFromErrno(int Error, bool FolderMissing);

// The result code of the last file operation; reading it clears it.
int32_t IOResult();
void SetIOResult(int32_t Code);

// When the last file operation failed: an "IOError" box with What, two line breaks,
// the code's text and a full stop; answers true. Otherwise false.
bool CheckIOResult(const std::string& What);

// The I/O result code of an errno value from writing FileName: a missing file is "Path
// not found" when its folder is missing too.
int32_t IOCodeOfWrite(int Error, const std::string& FileName);

// When Error, an errno value from writing FileName or giving it its name, is not 0: the
// "IOError" box "Writing FileName" with the reason; answers true. Otherwise false.
bool CheckWriteResult(int Error, const std::string& FileName);
