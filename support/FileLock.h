// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An exclusive advisory lock (flock) of a file, held while the FileLock lives, so that
// programs that read, change and replace a file (a correction of the diary) and those
// that append to it take turns. The lock is on the file that has the name when it is
// granted: a file replaced while the lock was awaited (renamed over by its holder) is
// locked anew, so a waiting writer always goes on with the file now at the name.

#include <string>

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Waits for the lock of the regular file at Path; 0, or the errno value of what failed:
  // ENOENT when there is no file, ELOOP for a symbolic link at the name (not followed),
  // EINVAL for anything else that is no regular file (not opened). Takes a lock held
  // before away first.
  int Take(const std::string& Path);
  // Lets the lock go (closing the descriptor that held it).
  void Release();

 private:
  int Descriptor = -1;
};
