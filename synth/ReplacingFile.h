#pragma once
// Writes a file without ever leaving a half-written one where a good file stood: the bytes
// go into a new temporary file in the target's folder, which takes the target's place only
// once it has been written and closed completely; otherwise it is removed and the target
// stays as it was. Every step answers an I/O result code (0 when it succeeded).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless it has replaced the target.
  ~ReplacingFile();

  // Refuses an existing target that may not be written (a file without any write
  // permission counts as read-only, also for root) and creates the temporary file with
  // the target's permissions, or those of a new file.
  int32_t Open(const std::string& Target);
  // Writes the pieces one after the other with one gathering system call (more only when
  // the system writes less than asked).
  int32_t Write(std::initializer_list<std::span<const std::byte>> Pieces);
  // Closes the temporary file and renames it over the target.
  int32_t Commit();

 private:
  std::string Target;
  std::string Temporary;
  int Descriptor = -1;
};
