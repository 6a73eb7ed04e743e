// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the program writes a whole file (settings, profiles, WAV files, batch files):
// the bytes go into a new hidden temporary file beside the target, which is flushed to the
// disk and then renamed over the target, so a failure never leaves a half-written file
// where a good one stood. Every step answers 0 or the errno value of what failed.
//
// - An existing target that this user may not write is refused (EACCES). The system's
//   permission check decides (access rights, ACLs, read-only file systems); for root,
//   which that check lets write anything, a file without any write bit is read-only too.
// - A symbolic link at the target's name is written through: the file it points to gets
//   the content and the link stays. In a folder that others may write to and that has the
//   sticky bit (like /tmp), a link owned neither by this user nor by the folder's owner is
//   not followed (EACCES), as the kernel's protected_symlinks rule does.
// - When the temporary file cannot be made (a folder without write permission) the write
//   is refused; only a caller that allows it (the settings and profile files, which the
//   user may keep writable in a folder of others) has an existing writable target written
//   in place instead. In place, the new size is reserved on the disk before the first
//   byte changes, so a full disk leaves the old file whole.
// - The replacement keeps the target's owner, group and mode where the process may set them.
// - A missing folder is never created (ENOENT).
// - Hidden temporary files of this program left in the folder by a process that has since
//   ended (a killed save) are removed first (once per folder and run).

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// Synced: the file reaches the disk before it replaces the target, as the user's files
// must, and the name holds the old or the new file at every moment. Scratch: a file the
// program makes again whenever it needs it (the sounds of the temporary folder, rewritten
// at every change of the hum), so a wait for the disk would only slow every change down;
// the old file is removed just before the new one takes its name, which is therefore
// empty for a moment (and stays empty if the rename fails), but never holds a partial file.
enum class FileDurability { Synced, Scratch };

// Whether a target in a folder that takes no temporary file is written in place.
enum class InPlaceWrite { Refused, Allowed };

class ReplacingFile {
 public:
  ReplacingFile() = default;
  // Takes over the file being written (so that a worker can hand it to a group).
  ReplacingFile(ReplacingFile&& Other) noexcept;
  // Drops the file it held (as the destructor does) and takes over Other's.
  ReplacingFile& operator=(ReplacingFile&& Other) noexcept;
  // Removes the temporary file unless it has replaced the target.
  ~ReplacingFile();

  int Open(const std::string& Target, InPlaceWrite InPlaceWhenLocked = InPlaceWrite::Refused);
  // Writes the pieces one after the other with one gathering system call (more only when
  // the system writes less than asked). In place, their space is reserved first (ENOSPC
  // with nothing changed when the disk lacks it).
  int Write(std::initializer_list<std::span<const std::byte>> Pieces);
  // Flushes the file to the disk (unless Scratch), closes it and gives it the target's
  // name (then flushes the folder); written in place, the target is cut to the written
  // length instead.
  int Commit(FileDurability Durability = FileDurability::Synced);
  // The number of bytes written.
  long long Size() const { return Length; }

 private:
  // A ReplacingFileGroup commits its files by the steps of Commit, flushing them together.
  friend class ReplacingFileGroup;
  // How Close hands the file to the disk: waits until it is there, only starts the
  // writeback, or leaves it to the system.
  enum class DiskFlush { Wait, Start, None };
  // Cuts a file written in place to the written length, flushes as told and closes it.
  int Close(DiskFlush Flush);
  // Lets the system drop the file's cached pages once they are on the disk, so that a job
  // writing much more than it will read soon keeps the cache of others.
  void DropCachedPages() const;
  // Gives the closed file the target's name (nothing to do for a file written in place).
  int Rename(FileDurability Durability);
  // The folder of the file that is replaced (the end of a chain of links).
  std::string Folder() const;

  std::string Destination;
  std::string Temporary;
  int Descriptor = -1;
  bool InPlace = false;
  long long Length = 0;
};

// Replaces the content of Path by Text through a ReplacingFile; 0 or an errno value.
int ReplaceFileContent(const std::string& Path, std::string_view Text,
                       InPlaceWrite InPlaceWhenLocked = InPlaceWrite::Refused);

// For the output files of the command-line tools: Text to standard output when Path is
// StandardStreamName ("-"), else ReplaceFileContent; 0 or an errno value.
int WriteFileOrStandardOutput(const std::string& Path, std::string_view Text);

// 0 when files can be written into Folder the way ReplacingFile writes them (a temporary
// file can be made there), else the errno value of what failed. Leaves nothing behind.
int CheckFolderTakesFiles(const std::string& Folder);

// Opens Path for writing without following a symbolic link at its name (ELOOP), with
// OpenFlags added (O_CREAT, O_APPEND, ...); new files get 0666 less the umask. Refuses a
// pipe or socket, and a file without any write bit (for root too).
// The descriptor, or -1 with errno set.
int OpenFileForWriting(const std::string& Path, int OpenFlags);

// Hands the file's (or folder's) cached data to the disk. Every writer of the program syncs
// through here. A file system that cannot sync (EINVAL, EROFS) counts as synced.
bool SyncToDisk(int Descriptor);
// Hands the cached data of the whole file system that holds the file (or folder) to the
// disk, as SyncToDisk does for one file.
bool SyncFileSystem(int Descriptor);

// Removes the hidden temporary files of this program in Folder whose process has ended:
// ".veltrone-<process id>-<number>.tmp", and the ".<name>.<number>.tmp" of ini and profile
// saves of earlier versions once they are an hour old. Only regular files of this user,
// and each folder once per run.
void RemoveStaleTemporaryFiles(const std::string& Folder);
