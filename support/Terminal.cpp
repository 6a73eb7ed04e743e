// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Terminal.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

bool IsTerminal(int FileDescriptor) {
#ifdef _WIN32
  return _isatty(FileDescriptor) != 0;
#else
  return isatty(FileDescriptor) == 1;
#endif
}
