// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TextLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

bool IsLineEnd(char C) { return C == '\n' || C == '\r'; }

// The bytes of Word equal to Byte, as the high bit of each byte: exact up to the first of
// them (a borrow only runs on past a byte that matched, towards higher bits).
uint64_t BytesEqualTo(uint64_t Word, unsigned char Byte) {
  constexpr uint64_t Ones = 0x0101010101010101ULL;
  const uint64_t Differences = Word ^ (Ones * Byte);
  return (Differences - Ones) & ~Differences & (Ones << 7);
}

// The first LF or CR from At on, or End: eight bytes at a time.
const char* FindLineEnd(const char* At, const char* End) {
  for (; End - At >= 8; At += 8) {
    uint64_t Word;
    std::memcpy(&Word, At, sizeof Word);
    const uint64_t Ends = BytesEqualTo(Word, '\n') | BytesEqualTo(Word, '\r');
    if (Ends == 0) continue;
    // The first byte in memory is the lowest one on a little-endian machine.
    if constexpr (std::endian::native == std::endian::little) return At + std::countr_zero(Ends) / 8;
    break;
  }
  while (At != End && !IsLineEnd(*At)) ++At;
  return At;
}

}  // namespace

LineSplitter::LineSplitter(size_t MaxLineBytes, std::function<void(const TextLine&)> Take)
    : MaxBytes(MaxLineBytes), Take(std::move(Take)) {}

void LineSplitter::Add(std::string_view Bytes) {
  size_t At = 0;
  if (AfterReturn && !Bytes.empty()) {
    AfterReturn = false;
    if (Bytes[0] == '\n') At = 1;  // the second half of CR LF
  }
  const char* const Start = Bytes.data();
  while (At < Bytes.size()) {
    const size_t End = static_cast<size_t>(FindLineEnd(Start + At, Start + Bytes.size()) - Start);
    const std::string_view Piece = Bytes.substr(At, End - At);
    if (End == Bytes.size()) return KeepPending(Piece);
    if (Pending.empty()) {
      EndLine(Piece, true);  // whole within this piece: read where it lies
    } else {
      KeepPending(Piece);
      EndLine(Pending, true);
      Pending.clear();
    }
    At = End + 1;
    if (Bytes[End] == '\r') {
      if (At == Bytes.size())
        AfterReturn = true;
      else if (Bytes[At] == '\n')
        ++At;
    }
  }
}

void LineSplitter::Finish() {
  if (!Pending.empty()) EndLine(Pending, false);
  Pending.clear();
}

void LineSplitter::KeepPending(std::string_view Piece) {
  if (Pending.size() > MaxBytes) return;
  Pending.append(Piece.substr(0, MaxBytes + 1 - Pending.size()));
}

void LineSplitter::EndLine(std::string_view Text, bool Terminated) {
  TextLine Line;
  Line.Number = ++Number;
  if (Line.Number == 1 && Text.starts_with("\xEF\xBB\xBF")) Text.remove_prefix(3);
  Line.Terminated = Terminated;
  Line.TooLong = Text.size() > MaxBytes;
  Line.Text = Text.substr(0, MaxBytes);
  Take(Line);
}

int StreamFile(const std::string& Path, long long MaxBytes,
               const std::function<void(std::string_view)>& Take) {
  std::error_code Ignored;
  if (Path != StandardStreamName && std::filesystem::is_directory(Path, Ignored)) return EISDIR;
  // Opened without waiting: a named pipe holds a blocking open until a program writes to
  // it. Once open it is read as it comes, as a pipe of the shell is.
  const int Descriptor = Path == StandardStreamName ? dup(STDIN_FILENO)
                                                    : open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Descriptor < 0) return errno;
  const int Flags = fcntl(Descriptor, F_GETFL);
  if (Flags >= 0) fcntl(Descriptor, F_SETFL, Flags & ~O_NONBLOCK);
  std::vector<char> Buffer(64 * 1024);
  long long Total = 0;
  int Error = 0;
  for (;;) {
    const ssize_t Count = read(Descriptor, Buffer.data(), Buffer.size());
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0) Error = errno;
    if (Count <= 0) break;
    Total += Count;
    if (Total > MaxBytes) {
      Error = EFBIG;
      break;
    }
    Take({Buffer.data(), static_cast<size_t>(Count)});
  }
  close(Descriptor);
  return Error;
}
