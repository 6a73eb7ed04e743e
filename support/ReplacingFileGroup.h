// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files written by ReplacingFile that reach the disk and their names together, for a job
// that writes many (the batch): one flush of their file system instead of one wait per
// file. Each file starts on its way to the disk when it is added; a commit flushes the file
// system of each folder once, lets the files' pages leave the cache (a job of hundreds of
// megabytes would otherwise fill it), renames the files over their targets in the order
// they were added, then flushes each folder once. The guarantees of ReplacingFile::Commit
// hold for every file: a name holds the old file until the new one is whole on the disk, a
// file that fails leaves the old one, and files not committed are removed.

#include <optional>
#include <vector>

#include "support/ReplacingFile.h"

class ReplacingFileGroup {
 public:
  // The size at which the group asks to be committed, which bounds the disk space that
  // new files take beside the old ones.
  static constexpr long long DefaultCommitSize = 64LL << 20;

  explicit ReplacingFileGroup(long long CommitSize = DefaultCommitSize)
      : CommitSize(CommitSize) {}

  // Starts File (opened and written) on its way to the disk, closes it without waiting,
  // and keeps it for the next commit.
  void Add(ReplacingFile File);
  // Whether the files held reach the commit size.
  bool Full() const { return Bytes >= CommitSize; }
  // Flushes and renames the files; for each file added since the last commit, in order,
  // 0 when it replaced its target, else the errno value of what failed.
  std::vector<int> Commit();

 private:
  struct Member {
    std::optional<ReplacingFile> File;  // none when it failed on its way
    int Error = 0;
  };

  const long long CommitSize;
  long long Bytes = 0;
  std::vector<Member> Members;
};
