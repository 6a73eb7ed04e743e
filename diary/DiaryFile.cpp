// SPDX-License-Identifier: GPL-3.0-or-later
#include "diary/DiaryFile.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <string_view>

#include "support/AppendingFile.h"
#include "support/FileLock.h"
#include "support/FileFailures.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"
#include "support/TextLines.h"

namespace {

constexpr std::string_view Header = "time\theard\tplace\tnote";
constexpr char Separator = '\t';
constexpr char LineEnd = '\n';

// A field cut to MaxDiaryTextBytes, before a UTF-8 continuation byte, with its tabs,
// line ends and backslashes escaped.
std::string Escaped(std::string_view Field) {
  if (Field.size() > MaxDiaryTextBytes) {
    size_t Cut = MaxDiaryTextBytes;
    while (Cut > 0 && (static_cast<unsigned char>(Field[Cut]) & 0xC0) == 0x80) --Cut;
    Field = Field.substr(0, Cut);
  }
  std::string Text;
  Text.reserve(Field.size());
  for (const char C : Field) {
    switch (C) {
      case '\t': Text += "\\t"; break;
      case '\n': Text += "\\n"; break;
      case '\r': Text += "\\r"; break;
      case '\\': Text += "\\\\"; break;
      default: Text += C;
    }
  }
  return Text;
}

// The field as it was before Escaped; a backslash before any other character stays.
std::string Unescaped(std::string_view Field) {
  std::string Text;
  Text.reserve(Field.size());
  for (size_t I = 0; I < Field.size(); ++I) {
    const char Next = I + 1 < Field.size() ? Field[I + 1] : '\0';
    if (Field[I] == '\\' && (Next == 't' || Next == 'n' || Next == 'r' || Next == '\\')) {
      Text += Next == 't' ? '\t' : Next == 'n' ? '\n' : Next == 'r' ? '\r' : '\\';
      ++I;
    } else {
      Text += Field[I];
    }
  }
  return Text;
}

std::string EntryLine(const DiaryEntry& Entry) {
  return FormatDiaryTime(Entry.UtcSeconds, Entry.UtcOffsetMinutes) + Separator +
         std::to_string(Entry.Loudness) + Separator + Escaped(Entry.Place) + Separator +
         Escaped(Entry.Note) + LineEnd;
}

// An entry line: the time, the loudness 0 to 5, and the place and note, which may be
// missing at the end of a line typed by hand.
std::optional<DiaryEntry> ParseEntryLine(std::string_view Line) {
  std::vector<std::string_view> Fields;
  size_t Start = 0;
  while (Fields.size() < 4) {
    const size_t Cut = Line.find(Separator, Start);
    Fields.push_back(Line.substr(Start, Fields.size() == 3 ? std::string_view::npos : Cut - Start));
    if (Cut == std::string_view::npos) break;
    Start = Cut + 1;
  }
  if (Fields.size() < 2) return std::nullopt;
  const std::optional<DiaryTime> Time = ParseDiaryTime(TrimBlanks(std::string(Fields[0])));
  const std::string Loudness = TrimBlanks(std::string(Fields[1]));
  if (!Time || Loudness.size() != 1 || Loudness[0] < '0' || Loudness[0] > '0' + LoudestHeard)
    return std::nullopt;
  DiaryEntry Entry;
  Entry.UtcSeconds = Time->UtcSeconds;
  Entry.UtcOffsetMinutes = Time->UtcOffsetMinutes;
  Entry.Loudness = Loudness[0] - '0';
  if (Fields.size() > 2) Entry.Place = Unescaped(Fields[2]);
  if (Fields.size() > 3) Entry.Note = Unescaped(Fields[3]);
  return Entry;
}

class DiaryParser {
 public:
  void Add(std::string_view Bytes) { Lines.Add(Bytes); }
  DiaryContents Finish() {
    Lines.Finish();
    return std::move(Contents);
  }
  // True when the lines held the header or an entry, or nothing but blank lines.
  bool LooksLikeDiary() const { return HasHeader || !Contents.Entries.empty() || Contents.SkippedLines == 0; }

 private:
  void Take(const TextLine& Line) {
    if (Line.TooLong || !Line.Terminated) {
      if (!TrimBlanksView(Line.Text).empty()) ++Contents.SkippedLines;
      return;
    }
    if (TrimBlanksView(Line.Text).empty()) return;
    if (Line.Text == Header) {
      HasHeader = true;
      return;
    }
    if (std::optional<DiaryEntry> Entry = ParseEntryLine(Line.Text))
      Contents.Entries.push_back(std::move(*Entry));
    else
      ++Contents.SkippedLines;
  }

  DiaryContents Contents;
  bool HasHeader = false;
  LineSplitter Lines{MaxDiaryLineBytes, [this](const TextLine& Line) { Take(Line); }};
};

// The last byte of the file at Path, or LineEnd when it cannot be read.
char LastByte(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary | std::ios::ate);
  char Last = LineEnd;
  if (File && File.tellg() > 0 && File.seekg(-1, std::ios::end)) File.get(Last);
  return Last;
}

Failure Problem(const std::string& What, const std::string& Path, const std::string& Reason) {
  return {What + "\r\r" + Path + "\r\r" + Reason + ".", "Error"};
}

Failure Problem(const std::string& What, const std::string& Path, int Error) {
  return Problem(What, Path, AppendingFile::Reason(Error));
}

}  // namespace

Outcome AppendDiaryEntry(const std::string& Path, const DiaryEntry& Entry) {
  // A file that cannot be locked (not there yet, unreadable) is appended to all the same.
  FileLock Lock;
  static_cast<void>(Lock.Take(Path));
  AppendingFile File;
  if (const int Error = File.Open(Path, O_CREAT, AppendingFile::Start::Keep))
    return Problem("Could not open the diary", Path, Error);
  std::string Text;
  if (File.Length() == 0)
    Text = std::string(Header) + LineEnd;
  else if (LastByte(Path) != LineEnd)
    Text = LineEnd;  // a last line cut off by a crash or typed without its end stays apart
  Text += EntryLine(Entry);
  int Error = File.Append(Text);
  const int CloseError = File.Close();
  if (Error == 0) Error = CloseError;
  if (Error != 0) return Problem("Could not write into the diary", Path, Error);
  return {};
}

Result<DiaryContents> ReadDiary(const std::string& Path) {
  DiaryParser Parser;
  const int Error =
      StreamFile(Path, MaxDiaryFileBytes, [&](std::string_view Bytes) { Parser.Add(Bytes); });
  const std::string What = "Could not read the diary";
  if (Error == EISDIR) return Problem(What, Path, std::string("Is a folder"));
  if (Error == EFBIG)
    return Problem(What, Path,
                   "More than " + std::to_string(MaxDiaryFileBytes >> 20) + " MiB, too large for a diary");
  if (Error != 0) return Problem(What, Path, Error);
  DiaryContents Contents = Parser.Finish();
  if (!Parser.LooksLikeDiary()) return Problem(What, Path, std::string("Not a Veltrone diary"));
  return Contents;
}

DiaryContents ParseDiary(const std::string& Text) {
  DiaryParser Parser;
  Parser.Add(Text);
  return Parser.Finish();
}

Outcome WriteDiary(const std::string& Path, const std::vector<DiaryEntry>& Entries) {
  std::string Text = std::string(Header) + LineEnd;
  for (const DiaryEntry& Entry : Entries) Text += EntryLine(Entry);
  if (const int Error = ReplaceFileContent(Path, Text))
    return Problem("Could not save the diary", Path, WriteFailureText(Path, Error));
  return {};
}

Result<DiaryContents> CorrectDiary(const std::string& Path, const DiaryCorrection& Correction) {
  FileLock Lock;
  if (const int Error = Lock.Take(Path)) return Problem("Could not save the diary", Path, Error);
  Result<DiaryContents> Read = ReadDiary(Path);
  if (!Read.Ok()) return Read.Problem();
  std::vector<DiaryEntry>& Entries = Read.Value().Entries;
  const auto Found = std::find(Entries.begin(), Entries.end(), Correction.Before);
  if (Found == Entries.end())
    return Problem("Could not save the diary", Path,
                   std::string("The entry was changed or deleted in the file meanwhile; the diary is shown again"));
  if (Correction.After)
    *Found = *Correction.After;
  else
    Entries.erase(Found);
  if (Outcome Failed = WriteDiary(Path, Entries)) return *Failed;
  Read.Value().SkippedLines = 0;
  return Read;
}
