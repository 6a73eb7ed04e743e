// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small tmpfs mounted on a fresh folder while it lives: a real full disk (ENOSPC) for
// the failed-write tests; with Inodes, a disk on which at most that many files and folders
// (its root among them) can be made. Only where the process may mount (root on most machines);
// Mounted() tells, and Reason() says why not.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

class SmallDisk {
 public:
  SmallDisk(const std::string& Folder, size_t Bytes, size_t Inodes = 0) : Path(Folder) {
    std::filesystem::create_directory(Folder);
    std::string Options = "size=" + std::to_string(Bytes) + ",mode=0777";
    if (Inodes > 0) Options += ",nr_inodes=" + std::to_string(Inodes);
    if (mount("veltrone-test", Folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options.c_str()) == 0)
      IsMounted = true;
    else
      Why = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
  }
  ~SmallDisk() {
    if (IsMounted) umount2(Path.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return IsMounted; }
  const std::string& Reason() const { return Why; }

 private:
  std::string Path;
  bool IsMounted = false;
  std::string Why;
};
