#include "synth/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "synth/IOError.h"

namespace {

std::string FolderOf(const std::string& Path) {
  const std::string Folder = std::filesystem::path(Path).parent_path().string();
  return Folder.empty() ? "." : Folder;
}

bool IsFolder(const std::string& Path) {
  struct stat Status;
  return stat(Path.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode);
}

// A symbolic link is written through: its destination gets the new content.
std::string LinkDestination(const std::string& Path) {
  struct stat Status;
  if (lstat(Path.c_str(), &Status) != 0 || !S_ISLNK(Status.st_mode)) return Path;
  char* Resolved = realpath(Path.c_str(), nullptr);
  if (!Resolved) return Path;
  std::string Result = Resolved;
  free(Resolved);
  return Result;
}

}  // namespace

ReplacingFile::~ReplacingFile() {
  if (Descriptor >= 0) close(Descriptor);
  if (!Temporary.empty()) unlink(Temporary.c_str());
}

int32_t ReplacingFile::Open(const std::string& Path) {
  Target = LinkDestination(Path);
  struct stat Existing;
  const bool Exists = stat(Target.c_str(), &Existing) == 0;
  if (Exists) {
    if (S_ISDIR(Existing.st_mode) || (Existing.st_mode & 0222) == 0) return 5;
    if (faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0)
      return IOCodeFromErrno(errno, false);
  }

  static unsigned Serial = 0;
  const std::string Folder = FolderOf(Target);
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const std::string Name =
        Folder + "/.veltrone-" + std::to_string(getpid()) + "-" + std::to_string(++Serial) + ".tmp";
    // 0666 lets the umask decide a new file's permissions, as for any new file.
    Descriptor = open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Descriptor >= 0) {
      Temporary = Name;
      // The replacement keeps the permissions of the file it replaces; failing that, it
      // keeps those of a new file.
      if (Exists) (void)fchmod(Descriptor, Existing.st_mode & 07777);
      return 0;
    }
    if (errno != EEXIST) return IOCodeFromErrno(errno, !IsFolder(Folder));
  }
  return IOCodeFromErrno(EEXIST, false);
}

int32_t ReplacingFile::Write(std::initializer_list<std::span<const std::byte>> Pieces) {
  std::vector<iovec> Rest;
  for (const auto& Piece : Pieces)
    if (!Piece.empty()) Rest.push_back({const_cast<std::byte*>(Piece.data()), Piece.size()});
  size_t First = 0;
  while (First < Rest.size()) {
    const ssize_t Written =
        writev(Descriptor, Rest.data() + First, static_cast<int>(Rest.size() - First));
    if (Written < 0) {
      if (errno == EINTR) continue;
      return IOCodeFromErrno(errno, false);
    }
    if (Written == 0) return IOCodeFromErrno(ENOSPC, false);
    auto Done = static_cast<size_t>(Written);
    while (First < Rest.size() && Done >= Rest[First].iov_len) Done -= Rest[First++].iov_len;
    if (Done > 0) {
      Rest[First].iov_base = static_cast<std::byte*>(Rest[First].iov_base) + Done;
      Rest[First].iov_len -= Done;
    }
  }
  return 0;
}

int32_t ReplacingFile::Commit() {
  const int Closing = Descriptor;
  Descriptor = -1;
  // Linux releases the descriptor even when close reports an error.
  if (close(Closing) != 0) return IOCodeFromErrno(errno, false);
  if (rename(Temporary.c_str(), Target.c_str()) != 0) return IOCodeFromErrno(errno, false);
  Temporary.clear();
  return 0;
}
