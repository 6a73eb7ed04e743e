// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileFailures.h"

#include <sys/stat.h>

#include <cstring>

std::string WriteFailureText(const std::string& Path, int Error) {
  struct stat Status;
  if (stat(Path.c_str(), &Status) == 0) {
    if (S_ISCHR(Status.st_mode) || S_ISBLK(Status.st_mode)) return "It is a device, not a file";
    if (S_ISFIFO(Status.st_mode)) return "It is a pipe (FIFO), not a file";
    if (S_ISSOCK(Status.st_mode)) return "It is a socket, not a file";
  }
  return std::strerror(Error);
}
