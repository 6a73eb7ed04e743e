// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of whole files: read-only targets, folders without write permission,
// planted links, kept owners and modes, missing folders, full disks and the temporary
// files of killed saves.

#include "support/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testkit/FileSizeLimit.h"
#include "tests/testkit/FolderEvents.h"
#include "tests/testkit/FileSizeLimit.h"
#include "tests/testkit/OrdinaryUser.h"
#include "tests/testkit/ReadOnlyFolder.h"
#include "tests/testkit/SmallDisk.h"
#include "tests/testkit/TestHome.h"

namespace fs = std::filesystem;

namespace {

// Another user: neither the tests' user nor root.
constexpr uid_t Stranger = 54321;

std::string InHome(const std::string& Name) { return TestHomeFolder() + "/" + Name; }

ino_t Inode(const std::string& Path) {
  struct stat Status{};
  stat(Path.c_str(), &Status);
  return Status.st_ino;
}

// A process id that belonged to a process which has ended.
pid_t EndedProcess() {
  const pid_t Child = fork();
  if (Child == 0) _exit(0);
  waitpid(Child, nullptr, 0);
  return Child;
}

void MakeOld(const std::string& Path) {
  const timespec TwoHoursAgo{std::time(nullptr) - 7200, 0};
  const timespec Times[2] = {TwoHoursAgo, TwoHoursAgo};
  utimensat(AT_FDCWD, Path.c_str(), Times, 0);
}

TEST(ReplacingFile, ReplacesTheContentAndLeavesNoTemporaryFile) {
  const std::string Path = InHome("file.txt");
  WriteWholeFile(Path, std::string(5000, 'x'));
  EXPECT_EQ(ReplaceFileContent(Path, "new"), 0);
  EXPECT_EQ(ReadWholeFile(Path), "new");
  EXPECT_EQ(NamesInFolder(TestHomeFolder()), std::vector<std::string>{"file.txt"});
}

// A scratch file skips only the wait for the disk: it still replaces the target whole. It
// takes the name once the old file is removed, since ext4 writes a new file out at once
// when a rename replaces another one; a user's file replaces the old one in one rename, so
// that the name always holds a whole file. A link at the name is written through.
TEST(ReplacingFile, AScratchFileTakesTheFreedNameAUserFileReplacesTheOldOneInOneStep) {
  fs::create_directory(InHome("real"));
  fs::create_symlink("real/linked.wav", InHome("link.wav"));
  const struct {
    FileDurability Durability;
    const char* Target;
    const char* Destination;
    std::vector<std::string> Events;
  } Cases[] = {
      {FileDurability::Synced, "real/user.wav", "real/user.wav", {"renamed to user.wav"}},
      {FileDurability::Scratch, "real/scratch.wav", "real/scratch.wav",
       {"removed scratch.wav", "renamed to scratch.wav"}},
      {FileDurability::Scratch, "link.wav", "real/linked.wav",
       {"removed linked.wav", "renamed to linked.wav"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Target);
    WriteWholeFile(InHome(Case.Destination), std::string(5000, 'x'));
    FolderEvents Events(InHome("real"));
    ReplacingFile File;
    ASSERT_EQ(File.Open(InHome(Case.Target)), 0);
    const std::string Text = "new";
    ASSERT_EQ(File.Write({std::as_bytes(std::span(Text.data(), Text.size()))}), 0);
    ASSERT_EQ(File.Commit(Case.Durability), 0);
    EXPECT_EQ(Events.Take(), Case.Events);
    EXPECT_EQ(ReadWholeFile(InHome(Case.Destination)), "new");
  }
  EXPECT_TRUE(fs::is_symlink(InHome("link.wav")));
  EXPECT_EQ(NamesInFolder(TestHomeFolder()), (std::vector<std::string>{"link.wav", "real"}));
  EXPECT_EQ(NamesInFolder(InHome("real")),
            (std::vector<std::string>{"linked.wav", "scratch.wav", "user.wav"}));
}

// The system's check decides for an ordinary user; a file without any write bit is
// read-only for root too.
TEST(ReplacingFile, AReadOnlyFileIsRefusedAndKept) {
  for (const int Mode : {0444, 0400, 0555}) {
    const std::string Path = InHome("readonly-" + std::to_string(Mode));
    WriteWholeFile(Path, "old");
    fs::permissions(Path, static_cast<fs::perms>(Mode));
    EXPECT_EQ(ReplaceFileContent(Path, "new"), EACCES) << Mode;
    EXPECT_EQ(ReadWholeFile(Path), "old") << Mode;
  }
  EXPECT_EQ(NamesInFolder(TestHomeFolder()).size(), 3u);
}

TEST(ReplacingFile, AnotherUsersFileIsRefusedForAnOrdinaryUser) {
  SKIP_UNLESS_ORDINARY_USER();
  // Files of root that others may read but not write.
  for (const std::string Path : {"/etc/passwd", "/etc/hostname"}) {
    if (!fs::exists(Path)) continue;
    const std::string Before = ReadWholeFile(Path);
    EXPECT_EQ(ReplaceFileContent(Path, "new"), EACCES) << Path;
    EXPECT_EQ(ReadWholeFile(Path), Before);
  }
}

// Only where the caller allows it (settings and profile files) is a writable file in a
// folder without write permission written in place; every other file is refused there.
TEST(ReplacingFile, AWritableFileInALockedFolderIsWrittenInPlaceOnlyWhenAllowed) {
  SKIP_UNLESS_ORDINARY_USER();
  const std::string Folder = InHome("locked");
  fs::create_directory(Folder);
  const std::string Path = Folder + "/file.ini";
  WriteWholeFile(Path, "a longer old content");
  fs::permissions(Path, static_cast<fs::perms>(0640));
  const ino_t Before = Inode(Path);
  fs::permissions(Folder, static_cast<fs::perms>(0555));

  EXPECT_EQ(ReplaceFileContent(Path, "new"), EACCES);
  EXPECT_EQ(ReadWholeFile(Path), "a longer old content");
  EXPECT_EQ(ReplaceFileContent(Path, "new", InPlaceWrite::Allowed), 0);
  EXPECT_EQ(ReadWholeFile(Path), "new");
  EXPECT_EQ(Inode(Path), Before);
  EXPECT_EQ(fs::status(Path).permissions(), static_cast<fs::perms>(0640));
  EXPECT_EQ(NamesInFolder(Folder), std::vector<std::string>{"file.ini"});
  // A new file still needs the folder's write permission.
  EXPECT_EQ(ReplaceFileContent(Folder + "/new.ini", "new", InPlaceWrite::Allowed), EACCES);
}

// The same in a folder mounted read-only around a writable file, which stops root too.
TEST(ReplacingFile, AWritableFileInAReadOnlyFolderIsWrittenInPlaceOnlyWhenAllowed) {
  const std::string Folder = InHome("readonly");
  const ReadOnlyFolder Locked(Folder, {{"file.ini", "a longer old content"}});
  if (!Locked.Mounted()) GTEST_SKIP() << Locked.Reason();
  const std::string Path = Folder + "/file.ini";
  EXPECT_EQ(CheckFolderTakesFiles(Folder), EROFS);
  EXPECT_EQ(ReplaceFileContent(Path, "new"), EROFS);
  EXPECT_EQ(ReadWholeFile(Path), "a longer old content");
  EXPECT_EQ(ReplaceFileContent(Path, "new", InPlaceWrite::Allowed), 0);
  EXPECT_EQ(ReadWholeFile(Path), "new");
  EXPECT_EQ(NamesInFolder(Folder), std::vector<std::string>{"file.ini"});
  EXPECT_EQ(ReplaceFileContent(Folder + "/new.ini", "new", InPlaceWrite::Allowed), EROFS);
}

// Written in place on a full disk (no inode left for a temporary file, no space for the
// longer content), the old file stays whole: the new size is reserved before the write.
TEST(ReplacingFile, InPlaceOnAFullDiskLeavesTheOldFileWhole) {
  const std::string Folder = InHome("full");
  const SmallDisk Disk(Folder, 64 * 1024, 3);
  if (!Disk.Mounted()) GTEST_SKIP() << Disk.Reason();
  const std::string Path = Folder + "/Veltrone.ini";
  const std::string Old = "[Options]\n" + std::string(8 * 1024, 'o') + "\n";
  WriteWholeFile(Path, Old);
  WriteWholeFile(Folder + "/filler", std::string(40 * 1024, 'f'));
  EXPECT_EQ(CheckFolderTakesFiles(Folder), ENOSPC);
  EXPECT_EQ(ReplaceFileContent(Path, std::string(100 * 1024, 'x'), InPlaceWrite::Allowed), ENOSPC);
  EXPECT_EQ(ReadWholeFile(Path), Old);
  // What fits is written in place.
  EXPECT_EQ(ReplaceFileContent(Path, "[Options]\nVersion=2\n", InPlaceWrite::Allowed), 0);
  EXPECT_EQ(ReadWholeFile(Path), "[Options]\nVersion=2\n");
}

// On a file system that cannot reserve space without growing the file (a ramfs), the
// file grows to the new size before the first byte changes, and is cut back when it
// cannot: a file that may not grow (a size limit, as on a full disk) keeps its old content.
TEST(ReplacingFile, InPlaceWithoutSpaceReservationLeavesTheOldFileWhole) {
  const std::string Folder = InHome("ramfs");
  const std::string Old = "[Options]\n" + std::string(8 * 1024, 'o') + "\n";
  const ReadOnlyFolder Locked(Folder, {{"Veltrone.ini", Old}}, "ramfs");
  if (!Locked.Mounted()) GTEST_SKIP() << Locked.Reason();
  const std::string Path = Folder + "/Veltrone.ini";
  {
    const FileSizeLimit Limit(12 * 1024);
    EXPECT_EQ(ReplaceFileContent(Path, std::string(16 * 1024, 'x'), InPlaceWrite::Allowed), EFBIG);
  }
  EXPECT_TRUE(ReadWholeFile(Path) == Old) << "the old file changed";
  EXPECT_EQ(ReplaceFileContent(Path, "[Options]\nVersion=2\n", InPlaceWrite::Allowed), 0);
  EXPECT_EQ(ReadWholeFile(Path), "[Options]\nVersion=2\n");
}

TEST(ReplacingFile, AMissingFolderIsNotCreated) {
  const std::string Path = InHome("nodir/deeper/file.vt");
  EXPECT_EQ(ReplaceFileContent(Path, "new"), ENOENT);
  EXPECT_FALSE(fs::exists(InHome("nodir")));
}

TEST(ReplacingFile, TheReplacementKeepsModeOwnerAndGroup) {
  const std::string Path = InHome("kept");
  WriteWholeFile(Path, "old");
  fs::permissions(Path, static_cast<fs::perms>(0604));
  // Only root may give a file to another user.
  const bool Chowned = geteuid() == 0 && chown(Path.c_str(), Stranger, Stranger) == 0;
  ASSERT_EQ(ReplaceFileContent(Path, "new"), 0);
  struct stat Status{};
  ASSERT_EQ(stat(Path.c_str(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 07777, 0604u);
  EXPECT_EQ(Status.st_uid, Chowned ? Stranger : geteuid());
  EXPECT_EQ(Status.st_gid, Chowned ? Stranger : getegid());
  EXPECT_EQ(ReadWholeFile(Path), "new");
}

TEST(ReplacingFile, NewFilesFollowTheUmask) {
  const mode_t Saved = umask(027);
  const int Result = ReplaceFileContent(InHome("fresh"), "new");
  umask(Saved);
  EXPECT_EQ(Result, 0);
  EXPECT_EQ(fs::status(InHome("fresh")).permissions(), static_cast<fs::perms>(0640));
}

// The user's own links in the user's own folders (a symlinked Veltrone.ini) are written
// through, also to a destination that does not exist yet.
TEST(ReplacingFile, OwnLinksAreWrittenThrough) {
  fs::create_directory(InHome("real"));
  WriteWholeFile(InHome("real/Veltrone.ini"), "old");
  fs::create_symlink("real/Veltrone.ini", InHome("Veltrone.ini"));
  fs::create_symlink(InHome("Veltrone.ini"), InHome("chain.ini"));
  fs::create_symlink("real/later.ini", InHome("dangling.ini"));

  EXPECT_EQ(ReplaceFileContent(InHome("chain.ini"), "new"), 0);
  EXPECT_EQ(ReadWholeFile(InHome("real/Veltrone.ini")), "new");
  EXPECT_EQ(ReplaceFileContent(InHome("dangling.ini"), "later"), 0);
  EXPECT_EQ(ReadWholeFile(InHome("real/later.ini")), "later");
  EXPECT_TRUE(fs::is_symlink(InHome("Veltrone.ini")));
  EXPECT_TRUE(fs::is_symlink(InHome("chain.ini")));
  EXPECT_TRUE(fs::is_symlink(InHome("dangling.ini")));

  fs::create_symlink("loop2", InHome("loop1"));
  fs::create_symlink("loop1", InHome("loop2"));
  EXPECT_EQ(ReplaceFileContent(InHome("loop1"), "x"), ELOOP);
}

// In a sticky folder that everyone may write to (like /tmp), another user's link at the
// name of the next file must not redirect the write; links of the writer or of the
// folder's owner are followed, as the kernel's protected_symlinks rule has it.
TEST(ReplacingFile, APlantedLinkInASharedStickyFolderIsNotFollowed) {
  SKIP_UNLESS_ROOT();
  const std::string Shared = InHome("shared");
  fs::create_directory(Shared);
  ASSERT_EQ(chmod(Shared.c_str(), 01777), 0);
  const std::string Victim = InHome("victim.txt");
  WriteWholeFile(Victim, "the user's own file");
  const std::string Link = Shared + "/01. 60.00 Hz .wav";
  fs::create_symlink(Victim, Link);
  ASSERT_EQ(lchown(Link.c_str(), Stranger, Stranger), 0);

  EXPECT_EQ(ReplaceFileContent(Link, "RIFF"), EACCES);
  EXPECT_EQ(ReadWholeFile(Victim), "the user's own file");
  EXPECT_TRUE(fs::is_symlink(Link));

  // The same link owned by the folder's owner is followed.
  ASSERT_EQ(chown(Shared.c_str(), Stranger, Stranger), 0);
  EXPECT_EQ(ReplaceFileContent(Link, "RIFF"), 0);
  EXPECT_EQ(ReadWholeFile(Victim), "RIFF");
  // Without the sticky bit the rule does not apply.
  ASSERT_EQ(chown(Shared.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(Shared.c_str(), 0777), 0);
  EXPECT_EQ(ReplaceFileContent(Link, "again"), 0);
  EXPECT_EQ(ReadWholeFile(Victim), "again");
}

TEST(ReplacingFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const std::string Path = InHome("big.wav");
  WriteWholeFile(Path, "the old file");
  const int Result = [&] {
    const FileSizeLimit Limit(1000);
    return ReplaceFileContent(Path, std::string(5000, 'x'));
  }();
  EXPECT_EQ(Result, EFBIG);
  EXPECT_EQ(ReadWholeFile(Path), "the old file");
  EXPECT_EQ(NamesInFolder(TestHomeFolder()), std::vector<std::string>{"big.wav"});
}

TEST(ReplacingFile, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  const std::string Folder = InHome("disk");
  const SmallDisk Disk(Folder, 64 * 1024);
  if (!Disk.Mounted()) GTEST_SKIP() << Disk.Reason();
  const std::string Path = Folder + "/Veltrone.ini";
  ASSERT_EQ(ReplaceFileContent(Path, "[Options]\nVersion=1\n"), 0);
  EXPECT_EQ(ReplaceFileContent(Path, std::string(200 * 1024, 'x')), ENOSPC);
  EXPECT_EQ(ReadWholeFile(Path), "[Options]\nVersion=1\n");
  EXPECT_EQ(NamesInFolder(Folder), std::vector<std::string>{"Veltrone.ini"});
}

// Only the program's own names, only of this user, only when their process has ended
// (or, for the names of earlier versions, which carry no process id, after an hour).
TEST(ReplacingFile, StaleTemporaryFilesOfEndedProcessesAreRemoved) {
  const std::string Ended = ".veltrone-" + std::to_string(EndedProcess()) + "-3.tmp";
  const std::string Running = ".veltrone-" + std::to_string(getppid()) + "-1.tmp";
  const std::string Own = ".veltrone-" + std::to_string(getpid()) + "-999999.tmp";
  const std::vector<std::string> Kept = {Running, Own, ".veltrone-notes.tmp",
                                         ".Veltrone.ini.42.tmp", ".notes.txt.42.tmp",
                                         "veltrone-1-1.tmp"};
  for (const std::string& Name : Kept) WriteWholeFile(InHome(Name), "x");
  WriteWholeFile(InHome(Ended), "x");
  WriteWholeFile(InHome(".Veltrone.ini.1234567.tmp"), "x");
  WriteWholeFile(InHome(".Soundprofile_1.VT.99.tmp"), "x");
  MakeOld(InHome(".Veltrone.ini.1234567.tmp"));
  MakeOld(InHome(".Soundprofile_1.VT.99.tmp"));
  MakeOld(InHome(".notes.txt.42.tmp"));
  fs::create_directory(InHome(".veltrone-1-2.tmp"));

  ASSERT_EQ(ReplaceFileContent(InHome("Veltrone.ini"), "new"), 0);

  std::vector<std::string> Expected = Kept;
  Expected.push_back(".veltrone-1-2.tmp");
  Expected.push_back("Veltrone.ini");
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(NamesInFolder(TestHomeFolder()), Expected);
}

// A pipe without a reader (ENXIO) does not block the program.
TEST(OpenFileForWriting, RefusesLinksReadOnlyFilesAndPipes) {
  WriteWholeFile(InHome("target"), "old");
  fs::create_symlink(InHome("target"), InHome("link"));
  fs::create_symlink(InHome("missing"), InHome("dangling"));
  WriteWholeFile(InHome("readonly"), "old");
  fs::permissions(InHome("readonly"), static_cast<fs::perms>(0444));
  ASSERT_EQ(mkfifo(InHome("pipe").c_str(), 0600), 0);
  const std::pair<const char*, int> Cases[] = {
      {"link", ELOOP}, {"dangling", ELOOP}, {"readonly", EACCES}, {"pipe", ENXIO}};
  for (const auto& [Name, Error] : Cases) {
    errno = 0;
    EXPECT_EQ(OpenFileForWriting(InHome(Name), O_CREAT), -1) << Name;
    EXPECT_EQ(errno, Error) << Name;
  }
  EXPECT_FALSE(fs::exists(InHome("missing")));
  EXPECT_EQ(ReadWholeFile(InHome("target")), "old");
  const int Fresh = OpenFileForWriting(InHome("fresh"), O_CREAT);
  EXPECT_GE(Fresh, 0);
  close(Fresh);
  EXPECT_TRUE(fs::is_regular_file(InHome("fresh")));
}

}  // namespace
