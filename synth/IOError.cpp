// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/IOError.h"

#include <cerrno>

#include "support/Paths.h"

std::string IOErrorText(int32_t Code) {
  switch (Code) {
    case 1: return "Invalid function number";
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many files open";
    case 5: return "File acess denied";
    case 6: return "Invalid file handle";
    case 12: return "Invalid file access mode";
    case 15: return "Invalid drive number";
    case 16: return "Cannot remove current directory";
    case 17: return "Cannot rename across drives";
    case 18: return "No more Files";
    case 100: return "Disk read error";
    case 101: return "Disk write error";
    case 102: return "File not assigned";
    case 103: return "File not open";
    case 104: return "File not open for input";
    case 105: return "File not open for output";
    case 106: return "Invalid numeric format";
    case 150: return "Disk is write protected (or file already open)";
    case 151: return "Unknown Unit";
    case 152: return "Drive not ready";
    case 153: return "Unknown command";
    case 154: return "CRC error in data";
    case 155: return "Bad drive request structure length";
    case 156: return "Disk seek error";
    case 157: return "Unknown media type";
    case 158: return "Sector not found";
    case 159: return "Printer out of paper";
    case 160: return "Device write fault";
    case 161: return "Device read fault";
    case 162: return "Hardware failure";
    default: return "Error Nr. " + std::to_string(Code);
  }
}

int32_t IOCodeFromErrno(int Error, bool FolderMissing) {
  switch (Error) {
    case 0: return 0;
    case ENOENT: return FolderMissing ? 3 : 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return 5;
    case EBADF: return 6;
    case EXDEV: return 17;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO: return 101;
    default: return 1000 + Error;
  }
}

Failure IOFailure(const std::string& What, int32_t Code) {
  return {What + "\r\r" + IOErrorText(Code) + ".", "IOError"};
}

int32_t IOCodeOfWrite(int Error, const std::string& FileName) {
  return IOCodeFromErrno(Error, Error == ENOENT && !IsExistingFolder(ExtractFolder(FileName)));
}

Outcome WriteFailure(int Error, const std::string& FileName) {
  if (Error == 0) return {};
  return IOFailure("Writing " + FileName, IOCodeOfWrite(Error, FileName));
}
