// SPDX-License-Identifier: GPL-3.0-or-later
// Files that replace their targets together when their group commits.

#include "support/ReplacingFileGroup.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/testkit/FolderEvents.h"
#include "tests/testkit/TestHome.h"

namespace fs = std::filesystem;
using testing::ElementsAre;

namespace {

std::string InHome(const std::string& Name) { return TestHomeFolder() + "/" + Name; }

// A file opened for Target with Text written, not yet committed.
ReplacingFile Written(const std::string& Target, const std::string& Text) {
  ReplacingFile File;
  EXPECT_EQ(File.Open(Target), 0) << Target;
  EXPECT_EQ(File.Write({std::as_bytes(std::span(Text.data(), Text.size()))}), 0) << Target;
  return File;
}

// The targets keep their old content until the commit, which renames the files in the
// order they were added (a link at a name is written through, as by one ReplacingFile).
TEST(ReplacingFileGroup, ReplacesTheTargetsInOrderAtTheCommit) {
  WriteWholeFile(InHome("b.wav"), "old b");
  fs::create_directory(InHome("real"));
  WriteWholeFile(InHome("real/linked.wav"), "old linked");
  fs::create_symlink("real/linked.wav", InHome("c.wav"));
  FolderEvents Events(TestHomeFolder());

  ReplacingFileGroup Group;
  Group.Add(Written(InHome("b.wav"), "new b"));
  Group.Add(Written(InHome("a.wav"), "new a"));
  Group.Add(Written(InHome("c.wav"), "new c"));
  EXPECT_EQ(ReadWholeFile(InHome("b.wav")), "old b");
  EXPECT_FALSE(fs::exists(InHome("a.wav")));
  EXPECT_EQ(ReadWholeFile(InHome("real/linked.wav")), "old linked");
  EXPECT_EQ(NamesInFolder(TestHomeFolder()).size(), 5u);  // b, c, real and two temporary files
  EXPECT_EQ(NamesInFolder(InHome("real")).size(), 2u);

  EXPECT_THAT(Group.Commit(), ElementsAre(0, 0, 0));
  EXPECT_THAT(Events.Take(), ElementsAre("renamed to b.wav", "renamed to a.wav"));
  EXPECT_EQ(ReadWholeFile(InHome("a.wav")), "new a");
  EXPECT_EQ(ReadWholeFile(InHome("b.wav")), "new b");
  EXPECT_EQ(ReadWholeFile(InHome("real/linked.wav")), "new c");
  EXPECT_TRUE(fs::is_symlink(InHome("c.wav")));
  EXPECT_THAT(NamesInFolder(TestHomeFolder()), ElementsAre("a.wav", "b.wav", "c.wav", "real"));
  EXPECT_THAT(NamesInFolder(InHome("real")), ElementsAre("linked.wav"));
}

TEST(ReplacingFileGroup, ATargetThatBecameAFolderFailsAndTheOthersGoOn) {
  ReplacingFileGroup Group;
  Group.Add(Written(InHome("1.wav"), "one"));
  Group.Add(Written(InHome("2.wav"), "two"));
  Group.Add(Written(InHome("3.wav"), "three"));
  fs::create_directory(InHome("2.wav"));

  EXPECT_THAT(Group.Commit(), ElementsAre(0, EISDIR, 0));
  EXPECT_EQ(ReadWholeFile(InHome("1.wav")), "one");
  EXPECT_TRUE(fs::is_empty(InHome("2.wav")));
  EXPECT_EQ(ReadWholeFile(InHome("3.wav")), "three");
  EXPECT_THAT(NamesInFolder(TestHomeFolder()), ElementsAre("1.wav", "2.wav", "3.wav"));
}

TEST(ReplacingFileGroup, FilesNeverCommittedLeaveTheTargetsAndNoTemporaryFile) {
  WriteWholeFile(InHome("old.wav"), "old");
  {
    ReplacingFileGroup Group;
    Group.Add(Written(InHome("old.wav"), "new"));
    Group.Add(Written(InHome("new.wav"), "new"));
  }
  EXPECT_EQ(ReadWholeFile(InHome("old.wav")), "old");
  EXPECT_THAT(NamesInFolder(TestHomeFolder()), ElementsAre("old.wav"));
}

// Each commit answers for the files added since the one before, and empties the group.
TEST(ReplacingFileGroup, IsFullAtItsCommitSizeAndEmptyAfterACommit) {
  ReplacingFileGroup Group(1000);
  Group.Add(Written(InHome("1.wav"), std::string(600, 'x')));
  EXPECT_FALSE(Group.Full());
  Group.Add(Written(InHome("2.wav"), std::string(400, 'x')));
  EXPECT_TRUE(Group.Full());
  EXPECT_THAT(Group.Commit(), ElementsAre(0, 0));
  EXPECT_FALSE(Group.Full());
  Group.Add(Written(InHome("3.wav"), "x"));
  EXPECT_THAT(Group.Commit(), ElementsAre(0));
  EXPECT_THAT(NamesInFolder(TestHomeFolder()), ElementsAre("1.wav", "2.wav", "3.wav"));
}

}  // namespace

// The pages of a committed file are on the disk and leave the cache, so that a batch of
// hundreds of megabytes does not push out what others keep there. (A file system in memory
// has no disk to drop them to.)
TEST(ReplacingFileGroup, CommittedFilesLeaveThePageCache) {
  struct statfs FileSystem;
  ASSERT_EQ(statfs(TestHomeFolder().c_str(), &FileSystem), 0);
  if (FileSystem.f_type == TMPFS_MAGIC || FileSystem.f_type == RAMFS_MAGIC)
    GTEST_SKIP() << "the test folder is in memory";

  const std::string Content(1 << 20, 'x');
  ReplacingFileGroup Group;
  Group.Add(Written(InHome("big.wav"), Content));
  EXPECT_THAT(Group.Commit(), ElementsAre(0));

  const int Reader = open(InHome("big.wav").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Reader, 0);
  void* Map = mmap(nullptr, Content.size(), PROT_READ, MAP_SHARED, Reader, 0);
  ASSERT_NE(Map, MAP_FAILED);
  const auto Pages = (Content.size() + getpagesize() - 1) / getpagesize();
  std::vector<unsigned char> Resident(Pages);
  ASSERT_EQ(mincore(Map, Content.size(), Resident.data()), 0);
  EXPECT_EQ(std::count_if(Resident.begin(), Resident.end(), [](unsigned char R) { return R & 1; }),
            0);
  munmap(Map, Content.size());
  close(Reader);
  EXPECT_EQ(ReadWholeFile(InHome("big.wav")), Content);
}
