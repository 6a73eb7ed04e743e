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

  // Waits for the lock of the file at Path (a link at the name is not followed); 0, or
  // the errno value of what failed (ENOENT: no file there). Takes a lock held before
  // away first.
  int Take(const std::string& Path);
  // Lets the lock go (closing the descriptor that held it).
  void Release();

 private:
  int Descriptor = -1;
};
