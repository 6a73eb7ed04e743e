// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ReplacingFileGroup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <utility>

namespace {

// A folder of a group's files, open while the group commits: its file system is flushed
// before the renames, the folder itself after them.
class CommitFolder {
 public:
  explicit CommitFolder(const std::string& Path)
      : Descriptor(open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~CommitFolder() {
    if (Descriptor >= 0) close(Descriptor);
  }
  CommitFolder(const CommitFolder&) = delete;
  CommitFolder& operator=(const CommitFolder&) = delete;

  // 0 or the errno value of the flush.
  int FlushFileSystem() const {
    // A folder that may be written but not read gives no descriptor: every file system
    // is flushed then. (A folder that is gone fails at the rename.)
    if (Descriptor < 0) {
      sync();
      return 0;
    }
    return SyncFileSystem(Descriptor) ? 0 : errno;
  }

  void FlushFolder() const {
    // The files have their names already; a folder that cannot be synced changes nothing.
    if (Descriptor >= 0) (void)SyncToDisk(Descriptor);
  }

 private:
  int Descriptor;
};

}  // namespace

void ReplacingFileGroup::Add(ReplacingFile File) {
  Member Added;
  Added.Error = File.Close(ReplacingFile::DiskFlush::Start);
  if (Added.Error == 0) {
    Bytes += File.Size();
    Added.File.emplace(std::move(File));
  }
  Members.push_back(std::move(Added));
}

std::vector<int> ReplacingFileGroup::Commit() {
  struct FolderState {
    explicit FolderState(const std::string& Path) : Open(Path) {}
    CommitFolder Open;
    int FlushError = 0;
    bool Renamed = false;
  };
  std::map<std::string, FolderState> Folders;
  for (const Member& Each : Members)
    if (Each.File) Folders.try_emplace(Each.File->Folder(), Each.File->Folder());
  for (auto& [Path, Each] : Folders) Each.FlushError = Each.Open.FlushFileSystem();

  std::vector<int> Results;
  for (Member& Each : Members) {
    int Error = Each.Error;
    if (Each.File) {
      FolderState& Holder = Folders.at(Each.File->Folder());
      if (Holder.FlushError != 0) {
        Error = Holder.FlushError;
      } else {
        Each.File->DropCachedPages();
        Error = Each.File->Rename(FileDurability::Synced);
      }
      if (Error == 0) Holder.Renamed = true;
    }
    Results.push_back(Error);
  }
  for (const auto& [Path, Each] : Folders)
    if (Each.Renamed) Each.Open.FlushFolder();

  // The files that failed remove their temporary files here.
  Members.clear();
  Bytes = 0;
  return Results;
}
