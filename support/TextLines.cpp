#include "support/TextLines.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

LineSplitter::LineSplitter(size_t MaxLineBytes, std::function<void(TextLine&&)> Take)
    : MaxBytes(MaxLineBytes), Take(std::move(Take)) {}

void LineSplitter::Add(std::string_view Bytes) {
  for (const char C : Bytes) {
    if (AfterReturn && C == '\n') {
      AfterReturn = false;
      continue;  // the second half of CR LF
    }
    AfterReturn = C == '\r';
    if (C == '\r' || C == '\n') {
      EndLine(true);
    } else if (Pending.size() <= MaxBytes) {
      Pending += C;
    }
  }
}

void LineSplitter::Finish() {
  if (!Pending.empty()) EndLine(false);
}

void LineSplitter::EndLine(bool Terminated) {
  TextLine Line;
  Line.Number = ++Number;
  Line.Text = std::move(Pending);
  Pending.clear();
  if (Line.Number == 1 && Line.Text.starts_with("\xEF\xBB\xBF")) Line.Text.erase(0, 3);
  Line.Terminated = Terminated;
  Line.TooLong = Line.Text.size() > MaxBytes;
  if (Line.TooLong) Line.Text.resize(MaxBytes);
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
