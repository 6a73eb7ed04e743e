// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
  if (Descriptor >= 0) close(Descriptor);
  Descriptor = -1;
}

int FileLock::Take(const std::string& Path) {
  Release();
  for (;;) {
    // Looked at first: opening a device can act on it.
    struct stat Named;
    if (lstat(Path.c_str(), &Named) != 0) return errno;
    if (!S_ISREG(Named.st_mode)) return S_ISLNK(Named.st_mode) ? ELOOP : EINVAL;
    // Non-blocking, should a pipe take the name meanwhile.
    const int Opened = open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (Opened < 0) return errno;
    int Error = 0;
    while (flock(Opened, LOCK_EX) != 0)
      if (errno != EINTR) {
        Error = errno;
        break;
      }
    struct stat Held;
    if (Error == 0 && (fstat(Opened, &Held) != 0 || stat(Path.c_str(), &Named) != 0)) Error = errno;
    if (Error == 0 && Held.st_dev == Named.st_dev && Held.st_ino == Named.st_ino) {
      Descriptor = Opened;
      return 0;
    }
    close(Opened);
    if (Error != 0 && Error != ENOENT) return Error;
    // Replaced (or removed) while the lock was awaited: the file now at the name.
  }
}
