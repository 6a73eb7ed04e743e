// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder that takes no new file while some files in it stay writable, for root too
// (which the permission bits do not stop): a small tmpfs holds the files, its view at
// Folder is mounted read-only, and each writable file is mounted writable on its own name
// there. The files' file system is a tmpfs, or another of the kind FileSystem names (a
// ramfs, which cannot reserve space). Only where the process may mount (root on most
// machines); Mounted() tells, and Reason() says why not. Everything is unmounted when it goes.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/testkit/TestHome.h"

class ReadOnlyFolder {
 public:
  // Folder (made here) shows Files (name and content), of which only the files are writable.
  ReadOnlyFolder(const std::string& Folder,
                 const std::vector<std::pair<std::string, std::string>>& Files,
                 const char* FileSystem = "tmpfs")
      : Store(Folder + ".store"), View(Folder) {
    std::filesystem::create_directory(Store);
    std::filesystem::create_directory(View);
    if (!Mount("veltrone-test", Store, FileSystem, MS_NOSUID | MS_NODEV, "mode=0777")) return;
    for (const auto& [Name, Content] : Files) WriteWholeFile(Store + "/" + Name, Content);
    if (!Mount(Store, View, nullptr, MS_BIND, nullptr) ||
        !Mount("", View, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr))
      return;
    for (const auto& [Name, Content] : Files)
      if (!Mount(Store + "/" + Name, View + "/" + Name, nullptr, MS_BIND, nullptr)) return;
    IsMounted = true;
  }
  ~ReadOnlyFolder() {
    for (auto Point = Points.rbegin(); Point != Points.rend(); ++Point)
      umount2(Point->c_str(), MNT_DETACH);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool Mounted() const { return IsMounted; }
  const std::string& Reason() const { return Why; }

 private:
  bool Mount(const std::string& Source, const std::string& Target, const char* Type,
             unsigned long Flags, const char* Options) {
    if (mount(Source.c_str(), Target.c_str(), Type, Flags, Options) != 0) {
      Why = "cannot mount " + Target + " here: " + std::strerror(errno);
      return false;
    }
    if (!(Flags & MS_REMOUNT)) Points.push_back(Target);
    return true;
  }

  std::string Store;
  std::string View;
  std::vector<std::string> Points;
  bool IsMounted = false;
  std::string Why;
};
