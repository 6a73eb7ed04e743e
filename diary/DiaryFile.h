// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The diary file: UTF-8 text, one line per entry after the header line
// "time<TAB>heard<TAB>place<TAB>note", each line "2026-12-16T23:05:00+01:00<TAB>3<TAB>
// bedroom<TAB>note", ended by LF. A tab, a line end or a backslash inside the place or
// the note is written as "\t", "\n", "\r" or "\\", so that every entry stays one line; of a
// place or note longer than MaxDiaryTextBytes only the start is written.
//
// Entries are appended as the protocol's lines are: one whole line per write, on the
// disk before the append returns (nothing lost when the program is killed), a line that
// failed part way (a full disk) cut off again. The reader skips and counts the lines it
// does not understand: a line that is not an entry, a line longer than MaxDiaryLineBytes
// and a last line without a line end (still being written, or cut by a crash).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "diary/DiaryEntry.h"
#include "support/Failure.h"

// The longest line that can be an entry, in bytes.
constexpr std::size_t MaxDiaryLineBytes = 4096;
// The longest place or note written, in bytes; longer ones are cut (after a whole
// character), so that every written line can be read back.
constexpr std::size_t MaxDiaryTextBytes = 1000;
// The largest diary read, in bytes: years of entries every few minutes.
constexpr long long MaxDiaryFileBytes = 16LL << 20;

struct DiaryContents {
  std::vector<DiaryEntry> Entries;  // in the order of the file
  std::size_t SkippedLines = 0;     // lines not understood
};

// Appends Entry to the diary at Path, creating the file with its header line when it is
// missing or empty. A symbolic link at the name is not followed; a missing folder is not
// created; only a regular file takes entries. Under the diary's lock (FileLock), so that
// a correction (CorrectDiary) never loses it. The failure names the file and the reason.
[[nodiscard]] Outcome AppendDiaryEntry(const std::string& Path, const DiaryEntry& Entry);

// Reads the diary at Path as a stream. A missing file fails, as does a file larger than
// MaxDiaryFileBytes or one that holds lines but not one entry or header line.
Result<DiaryContents> ReadDiary(const std::string& Path);
// The diary in Text (the bytes of a file).
DiaryContents ParseDiary(const std::string& Text);

// Replaces the diary at Path by the header and Entries, the way the settings are saved
// (a new file renamed over the old one: a failure leaves the old diary whole).
[[nodiscard]] Outcome WriteDiary(const std::string& Path, const std::vector<DiaryEntry>& Entries);

// A correction of one entry: Before as it was read, After in its place (none: deleted).
struct DiaryCorrection {
  DiaryEntry Before;
  std::optional<DiaryEntry> After;
};

// Corrects the diary at Path as it is now: under the diary's lock it is read again, the
// first entry equal to Before is corrected, and the file replaced (WriteDiary), so every
// entry appended meanwhile (by another window or program) stays. The diary as written;
// fails, with the diary unchanged, when Before is no longer in it.
Result<DiaryContents> CorrectDiary(const std::string& Path, const DiaryCorrection& Correction);
