#include "support/TextLines.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

LineSplitter::LineSplitter(size_t MaxLineBytes, std::function<void(TextLine&&)> Take)
    : MaxBytes(MaxLineBytes), Take(std::move(Take)) {}

void LineSplitter::Add(std::string_view Bytes) {
  size_t At = 0;
  if (AfterReturn && !Bytes.empty()) {
    AfterReturn = false;
    if (Bytes[0] == '\n') At = 1;  // the second half of CR LF
  }
  while (At < Bytes.size()) {
    size_t End = At;
    while (End < Bytes.size() && Bytes[End] != '\n' && Bytes[End] != '\r') ++End;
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
  Take(std::move(Line));
}

int StreamFile(const std::string& Path, long long MaxBytes,
               const std::function<void(std::string_view)>& Take) {
  std::error_code Ignored;
  if (std::filesystem::is_directory(Path, Ignored)) return EISDIR;
  errno = 0;
  std::ifstream File(Path, std::ios::binary);
  if (!File) return errno != 0 ? errno : EIO;
  std::vector<char> Buffer(64 * 1024);
  long long Total = 0;
  while (File) {
    File.read(Buffer.data(), static_cast<std::streamsize>(Buffer.size()));
    Total += File.gcount();
    if (Total > MaxBytes) return EFBIG;
    Take({Buffer.data(), static_cast<size_t>(File.gcount())});
  }
  if (File.bad()) return errno != 0 ? errno : EIO;
  return 0;
}
