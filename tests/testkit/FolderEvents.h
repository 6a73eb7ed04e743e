// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records, through inotify, the names removed from a folder and the names that files are
// renamed to in it, in the order they happen: "removed NAME", "renamed to NAME".

#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

class FolderEvents {
 public:
  explicit FolderEvents(const std::string& Folder)
      : Descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (Descriptor >= 0) inotify_add_watch(Descriptor, Folder.c_str(), IN_DELETE | IN_MOVED_TO);
  }
  ~FolderEvents() {
    if (Descriptor >= 0) close(Descriptor);
  }
  FolderEvents(const FolderEvents&) = delete;
  FolderEvents& operator=(const FolderEvents&) = delete;

  // The events since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> Events;
    alignas(inotify_event) char Buffer[4096];
    ssize_t Length;
    while (Descriptor >= 0 && (Length = read(Descriptor, Buffer, sizeof Buffer)) > 0) {
      for (ssize_t At = 0; At < Length;) {
        const auto* Event = reinterpret_cast<const inotify_event*>(Buffer + At);
        Events.push_back(std::string(Event->mask & IN_DELETE ? "removed " : "renamed to ") +
                         Event->name);
        At += static_cast<ssize_t>(sizeof(inotify_event) + Event->len);
      }
    }
    return Events;
  }

 private:
  int Descriptor;
};
