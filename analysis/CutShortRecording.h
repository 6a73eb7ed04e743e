// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A FLAC recording cut short: its writer was killed, or the disk filled before it could
// close. Its frames are there, but STREAMINFO still holds what libFLAC writes first (0
// samples, no checksum), so players show no length. These make such a file whole again,
// and find the program's own recordings that were cut short.

#include <cstdint>
#include <string>
#include <vector>

#include "support/Failure.h"

// Counts the samples of the frames that decode cleanly and writes the count into
// STREAMINFO in place through libFLAC's metadata interface; no byte of those frames
// changes. A last frame cut short (the power gone while it was written), which no decoder
// can read, is cut off. A file whose STREAMINFO already gives a count is left as it is,
// and so is one with a damaged frame before its end (a failure: no count would keep
// every sample). Answers the samples per channel the header gives afterwards; a failure
// names the file.
Result<int64_t> CompleteSampleCount(const std::string& Path);

// A mark of a recording while the program writes it: a file in the marks folder that
// holds the recording's path, locked (flock) as long as this lives. A mark that no
// process holds at a start is a recording cut short. Without a marks folder (a cache
// that cannot be written) the recording goes on unmarked.
class UnfinishedRecordingMark {
 public:
  UnfinishedRecordingMark(const std::string& MarksFolder, const std::string& RecordingPath);
  // Unlocks the mark; it stays unless Finished was called.
  ~UnfinishedRecordingMark();
  UnfinishedRecordingMark(const UnfinishedRecordingMark&) = delete;
  UnfinishedRecordingMark& operator=(const UnfinishedRecordingMark&) = delete;

  // The recording is whole: its mark goes.
  void Finished();

 private:
  std::string MarkPath;
  int Descriptor = -1;
};

// Where the marks are kept: "Unfinished recordings" in the program's cache folder
// (DefaultTempFolder()).
std::string UnfinishedRecordingsFolder();

// For every mark in MarksFolder that no process holds: the recording's sample count made
// whole (CompleteSampleCount), then the mark removed (also when the recording is gone).
// The failures, each naming its recording; a mark whose recording failed stays for the
// next start.
std::vector<Failure> CompleteUnfinishedRecordings(const std::string& MarksFolder);
