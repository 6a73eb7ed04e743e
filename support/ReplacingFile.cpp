// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ReplacingFile.h"
#include "support/TextLines.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

// The kernel follows at most 40 links on one path.
constexpr int MaxLinkHops = 40;

const std::string TemporaryPrefix = ".veltrone-";
const std::string TemporarySuffix = ".tmp";

std::string FolderOf(const std::string& Path) {
  const size_t Slash = Path.find_last_of('/');
  if (Slash == std::string::npos) return ".";
  if (Slash == 0) return "/";
  return Path.substr(0, Slash);
}

// A link that the kernel's protected_symlinks rule would not follow for this user: in a
// sticky folder that everyone may write to, owned by neither the user nor the folder's owner.
bool IsPlantedLink(const std::string& Link, const struct stat& LinkStatus) {
  struct stat Folder;
  if (stat(FolderOf(Link).c_str(), &Folder) != 0) return false;
  const bool SharedSticky = (Folder.st_mode & S_ISVTX) && (Folder.st_mode & S_IWOTH);
  return SharedSticky && LinkStatus.st_uid != geteuid() && LinkStatus.st_uid != Folder.st_uid;
}

// The file that writing Path reaches: Path itself, or the end of its chain of symbolic
// links (which need not exist yet). 0 or an errno value.
int FollowLinks(const std::string& Path, std::string& Destination) {
  Destination = Path;
  for (int Hop = 0; Hop <= MaxLinkHops; ++Hop) {
    struct stat Status;
    if (lstat(Destination.c_str(), &Status) != 0 || !S_ISLNK(Status.st_mode)) return 0;
    if (IsPlantedLink(Destination, Status)) return EACCES;
    std::vector<char> Buffer(static_cast<size_t>(Status.st_size > 0 ? Status.st_size : 255) + 1);
    const ssize_t Length = readlink(Destination.c_str(), Buffer.data(), Buffer.size());
    if (Length < 0) return errno;
    const std::string Next(Buffer.data(), static_cast<size_t>(Length));
    Destination = Next.starts_with('/') ? Next : FolderOf(Destination) + "/" + Next;
  }
  return ELOOP;
}

// 0 when this user may replace the existing file Status describes.
int WritePermission(const std::string& Path, const struct stat& Status) {
  if (S_ISDIR(Status.st_mode)) return EISDIR;
  // A device or pipe is never replaced by a file.
  if (!S_ISREG(Status.st_mode)) return EACCES;
  if (faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  // The permission check lets root write anything; a file without any write bit is
  // read-only for root as well.
  if ((Status.st_mode & 0222) == 0) return EACCES;
  return 0;
}

bool IsDecimal(std::string_view Text) {
  return !Text.empty() && Text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in ".veltrone-<process id>-<number>.tmp", or 0.
pid_t TemporaryFileProcess(std::string_view Name) {
  if (!Name.starts_with(TemporaryPrefix) || !Name.ends_with(TemporarySuffix)) return 0;
  Name.remove_prefix(TemporaryPrefix.size());
  Name.remove_suffix(TemporarySuffix.size());
  const size_t Dash = Name.find('-');
  if (Dash == std::string_view::npos || Dash > 9 || !IsDecimal(Name.substr(0, Dash)) ||
      !IsDecimal(Name.substr(Dash + 1)))
    return 0;
  return static_cast<pid_t>(std::stol(std::string(Name.substr(0, Dash))));
}

// ".<name>.ini.<number>.tmp" or ".<name>.vt.<number>.tmp", as earlier versions named the
// temporary files of ini and profile saves.
bool IsEarlierIniTemporary(std::string_view Name) {
  if (!Name.starts_with('.') || !Name.ends_with(TemporarySuffix)) return false;
  Name.remove_suffix(TemporarySuffix.size());
  const size_t Dot = Name.find_last_of('.');
  if (Dot == std::string_view::npos || !IsDecimal(Name.substr(Dot + 1))) return false;
  Name = Name.substr(0, Dot);
  const auto EndsWithNoCase = [&](std::string_view Extension) {
    if (Name.size() <= Extension.size() + 1) return false;
    const std::string_view Tail = Name.substr(Name.size() - Extension.size());
    for (size_t I = 0; I < Tail.size(); ++I)
      if ((Tail[I] | 0x20) != Extension[I]) return false;
    return true;
  };
  return EndsWithNoCase(".ini") || EndsWithNoCase(".vt");
}

bool ProcessHasEnded(pid_t Process) {
  return Process != getpid() && kill(Process, 0) != 0 && errno == ESRCH;
}

int CreateTemporaryFile(const std::string& Folder, mode_t Mode, std::string& Name) {
  static std::atomic<unsigned> Serial = 0;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    Name = Folder + "/" + TemporaryPrefix + std::to_string(getpid()) + "-" +
           std::to_string(++Serial) + TemporarySuffix;
    const int Descriptor = open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (Descriptor >= 0 || errno != EEXIST) return Descriptor;
  }
  errno = EEXIST;
  return -1;
}

// Starts writing the file's cached data to the disk without waiting for it; a failure
// shows when the data is synced.
void StartWriteback(int Descriptor) {
#ifdef __linux__
  (void)sync_file_range(Descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)Descriptor;
#endif
}

// Allocates the disk blocks of the file's first Size bytes without changing its content
// up to its end. 0, or the errno value (ENOSPC on a full disk) with the file as it was.
// Where the file system cannot reserve blocks beyond the end, zeros written after the end
// take them instead (as posix_fallocate's fallback does, which needs a readable
// descriptor), and the file is cut back to its old size when that fails.
int ReserveSpace(int Descriptor, off_t Size) {
#ifdef __linux__
  if (fallocate(Descriptor, FALLOC_FL_KEEP_SIZE, 0, Size) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  struct stat Status;
  if (fstat(Descriptor, &Status) != 0) return errno;
  static constexpr std::array<char, 64 * 1024> Zeros{};
  for (off_t At = Status.st_size; At < Size;) {
    const auto Piece = static_cast<size_t>(std::min<off_t>(Size - At, Zeros.size()));
    const ssize_t Written = pwrite(Descriptor, Zeros.data(), Piece, At);
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) {
      const int Error = Written < 0 ? errno : ENOSPC;
      (void)ftruncate(Descriptor, Status.st_size);
      return Error;
    }
    At += Written;
  }
  return 0;
#else
  (void)Descriptor;
  (void)Size;
  return 0;
#endif
}

void SyncFolder(const std::string& Folder) {
  const int Descriptor = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Descriptor < 0) return;
  // The file has been replaced already; a folder that cannot be synced changes nothing.
  (void)SyncToDisk(Descriptor);
  close(Descriptor);
}

}  // namespace

bool SyncToDisk(int Descriptor) {
  return fsync(Descriptor) == 0 || errno == EINVAL || errno == EROFS;
}

bool SyncFileSystem(int Descriptor) {
#ifdef __linux__
  return syncfs(Descriptor) == 0 || errno == EINVAL || errno == EROFS;
#else
  // Without a call for one file system, all of them.
  (void)Descriptor;
  sync();
  return true;
#endif
}

void RemoveStaleTemporaryFiles(const std::string& Folder) {
  // Once per folder and run: a batch writes thousands of files into one folder.
  static std::mutex Guard;
  static std::set<std::string> Cleaned;
  {
    const std::lock_guard Lock(Guard);
    if (!Cleaned.insert(Folder).second) return;
  }
  DIR* Entries = opendir(Folder.c_str());
  if (!Entries) return;
  const int FolderDescriptor = dirfd(Entries);
  const time_t HourAgo = std::time(nullptr) - 3600;
  while (const dirent* Entry = readdir(Entries)) {
    const std::string_view Name = Entry->d_name;
    const pid_t Process = TemporaryFileProcess(Name);
    if (Process == 0 && !IsEarlierIniTemporary(Name)) continue;
    struct stat Status;
    if (fstatat(FolderDescriptor, Entry->d_name, &Status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(Status.st_mode) || Status.st_uid != geteuid())
      continue;
    const bool Stale = Process != 0 ? ProcessHasEnded(Process) : Status.st_mtime < HourAgo;
    if (Stale) unlinkat(FolderDescriptor, Entry->d_name, 0);
  }
  closedir(Entries);
}

int OpenFileForWriting(const std::string& Path, int OpenFlags) {
  // Non-blocking, so that a pipe at the name cannot hold the program; it is refused below.
  const int Flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (OpenFlags & ~O_CREAT);
  int Descriptor = open(Path.c_str(), Flags);
  if (Descriptor < 0 && errno == ENOENT && (OpenFlags & O_CREAT)) {
    // A new file: its mode is the one the umask gives it.
    Descriptor = open(Path.c_str(), Flags | O_CREAT | O_EXCL, 0666);
    if (Descriptor >= 0 || errno != EEXIST) return Descriptor;
    Descriptor = open(Path.c_str(), Flags);
  }
  if (Descriptor < 0) return -1;
  struct stat Status;
  int Refusal = fstat(Descriptor, &Status) != 0 ? errno : 0;
  if (Refusal == 0 && (S_ISFIFO(Status.st_mode) || S_ISSOCK(Status.st_mode))) Refusal = EACCES;
  if (Refusal == 0 && (Status.st_mode & 0222) == 0) Refusal = EACCES;
  if (Refusal == 0 && fcntl(Descriptor, F_SETFL, fcntl(Descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
    Refusal = errno;
  if (Refusal == 0) return Descriptor;
  close(Descriptor);
  errno = Refusal;
  return -1;
}

ReplacingFile::ReplacingFile(ReplacingFile&& Other) noexcept
    : Destination(std::move(Other.Destination)),
      Temporary(std::exchange(Other.Temporary, {})),
      Descriptor(std::exchange(Other.Descriptor, -1)),
      InPlace(Other.InPlace),
      Length(Other.Length) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& Other) noexcept {
  ReplacingFile Taken(std::move(Other));
  std::swap(Destination, Taken.Destination);
  std::swap(Temporary, Taken.Temporary);
  std::swap(Descriptor, Taken.Descriptor);
  std::swap(InPlace, Taken.InPlace);
  std::swap(Length, Taken.Length);
  return *this;  // Taken drops the file held before
}

ReplacingFile::~ReplacingFile() {
  if (Descriptor >= 0) close(Descriptor);
  if (!Temporary.empty()) unlink(Temporary.c_str());
}

int CheckFolderTakesFiles(const std::string& Folder) {
  std::string Name;
  const int Descriptor = CreateTemporaryFile(Folder, 0600, Name);
  if (Descriptor < 0) return errno;
  close(Descriptor);
  unlink(Name.c_str());
  return 0;
}

int ReplacingFile::Open(const std::string& Target, InPlaceWrite InPlaceWhenLocked) {
  if (const int Error = FollowLinks(Target, Destination)) return Error;
  struct stat Existing;
  const bool Exists = stat(Destination.c_str(), &Existing) == 0;
  if (Exists)
    if (const int Error = WritePermission(Destination, Existing)) return Error;

  const std::string Folder = FolderOf(Destination);
  RemoveStaleTemporaryFiles(Folder);
  // A new file gets 0666 less the umask, as any new file; a replacement is private until
  // it has the target's owner, group and mode.
  std::string Name;
  Descriptor = CreateTemporaryFile(Folder, Exists ? 0600 : 0666, Name);
  if (Descriptor < 0) {
    const int Error = errno;
    if (!Exists || InPlaceWhenLocked == InPlaceWrite::Refused) return Error;
    // No temporary file beside it (a folder without write permission): the file itself
    // may still be writable, as before there were temporary files.
    Descriptor = OpenFileForWriting(Destination, 0);
    if (Descriptor < 0) return errno;
    InPlace = true;
    return 0;
  }
  Temporary = Name;
  if (Exists) {
    if (Existing.st_uid != geteuid() || Existing.st_gid != getegid())
      (void)fchown(Descriptor, Existing.st_uid, Existing.st_gid);
    // After fchown, which clears the set-id bits.
    (void)fchmod(Descriptor, Existing.st_mode & 07777);
  }
  return 0;
}

int ReplacingFile::Write(std::initializer_list<std::span<const std::byte>> Pieces) {
  std::vector<iovec> Rest;
  off_t Bytes = 0;
  for (const auto& Piece : Pieces) {
    if (!Piece.empty()) Rest.push_back({const_cast<std::byte*>(Piece.data()), Piece.size()});
    Bytes += static_cast<off_t>(Piece.size());
  }
  if (InPlace && Bytes > 0)
    if (const int Error = ReserveSpace(Descriptor, Length + Bytes)) return Error;
  size_t First = 0;
  while (First < Rest.size()) {
    const ssize_t Written =
        writev(Descriptor, Rest.data() + First, static_cast<int>(Rest.size() - First));
    if (Written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (Written == 0) return ENOSPC;
    Length += Written;
    auto Done = static_cast<size_t>(Written);
    while (First < Rest.size() && Done >= Rest[First].iov_len) Done -= Rest[First++].iov_len;
    if (Done > 0) {
      Rest[First].iov_base = static_cast<std::byte*>(Rest[First].iov_base) + Done;
      Rest[First].iov_len -= Done;
    }
  }
  return 0;
}

int ReplacingFile::Commit(FileDurability Durability) {
  const bool Synced = Durability == FileDurability::Synced;
  if (const int Error = Close(Synced ? DiskFlush::Wait : DiskFlush::None)) return Error;
  if (const int Error = Rename(Durability)) return Error;
  if (Synced && !InPlace) SyncFolder(Folder());
  return 0;
}

int ReplacingFile::Close(DiskFlush Flush) {
  int Error = 0;
  if (InPlace && ftruncate(Descriptor, static_cast<off_t>(Length)) != 0) Error = errno;
  if (Error == 0 && Flush == DiskFlush::Wait && !SyncToDisk(Descriptor)) Error = errno;
  if (Error == 0 && Flush == DiskFlush::Start) StartWriteback(Descriptor);
  const int Closing = Descriptor;
  Descriptor = -1;
  // Linux releases the descriptor even when close reports an error.
  if (close(Closing) != 0 && Error == 0) Error = errno;
  return Error;
}

int ReplacingFile::Rename(FileDurability Durability) {
  if (InPlace) return 0;
  // A rename that replaces a file makes ext4 write the new file out at once (auto_da_alloc);
  // a scratch file gets no such wait, so the old one is removed first. The name is then
  // empty for a moment, or left empty when the rename fails, but never holds a partial file.
  if (Durability == FileDurability::Scratch) (void)unlink(Destination.c_str());
  if (rename(Temporary.c_str(), Destination.c_str()) != 0) return errno;
  Temporary.clear();
  return 0;
}

void ReplacingFile::DropCachedPages() const {
#ifdef __linux__
  const int Reader = open((InPlace ? Destination : Temporary).c_str(), O_RDONLY | O_CLOEXEC);
  if (Reader < 0) return;
  (void)posix_fadvise(Reader, 0, 0, POSIX_FADV_DONTNEED);
  close(Reader);
#endif
}

std::string ReplacingFile::Folder() const { return FolderOf(Destination); }

int ReplaceFileContent(const std::string& Path, std::string_view Text,
                       InPlaceWrite InPlaceWhenLocked) {
  ReplacingFile File;
  int Error = File.Open(Path, InPlaceWhenLocked);
  if (Error == 0) Error = File.Write({std::as_bytes(std::span(Text.data(), Text.size()))});
  if (Error == 0) Error = File.Commit();
  return Error;
}

int WriteFileOrStandardOutput(const std::string& Path, std::string_view Text) {
  if (Path != StandardStreamName) return ReplaceFileContent(Path, Text);
  std::fflush(stdout);  // what was printed before comes first
  while (!Text.empty()) {
    const ssize_t Written = write(STDOUT_FILENO, Text.data(), Text.size());
    if (Written < 0 && errno == EINTR) continue;
    if (Written < 0) return errno;
    Text.remove_prefix(static_cast<size_t>(Written));
  }
  return 0;
}
