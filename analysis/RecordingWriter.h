// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A long recording written as it comes in (a night on the microphone): mono FLAC, 24-bit,
// through libsndfile, named after its start time (RecordingFileName) in a folder of the
// user's choice, the start with its UTC offset in its Vorbis comment DATE
// ("2027-01-04T23:37:08+06:00"; the local offset of that moment when Start tells none). Each block goes straight to the file, so memory stays the same for any
// length. When a write fails (a full disk, a removed drive) the file is cut back to the
// last whole frame that reached it, so it stays a readable recording, its length is
// written into its header (CompleteSampleCount), and the writer says why it stopped.
// While it writes, the recording is marked in the marks folder (UnfinishedRecordingMark), so
// that one cut short by a crash or a power cut is made whole at the next start.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/CutShortRecording.h"
#include "analysis/RecordingClock.h"

struct sf_private_tag;

// The input device a recording names in its comment tag ("input device: NAME", as
// RecordingWriter writes it); "" when it names none or cannot be read.
std::string RecordedInputDevice(const std::string& Path);

class RecordingWriter {
 public:
  // Opens Folder/RecordingFileName(Start); Error() says why not (the file is not made).
  // An existing file of that name is never overwritten. A Device name goes into the
  // file's comment tag (see RecordedInputDevice). Its mark goes into MarksFolder.
  RecordingWriter(const std::string& Folder, const ClockTime& Start, double SampleRate,
                  const std::string& Device = std::string(),
                  const std::string& MarksFolder = UnfinishedRecordingsFolder());
  // Closes the file.
  ~RecordingWriter();
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;

  // True while the file is open and every write so far reached it.
  bool Writing() const { return File != nullptr; }
  // Empty while all is well; else the reason, naming the file and what it keeps.
  const std::string& Error() const { return Problem; }
  const std::string& Path() const { return FilePath; }
  int64_t FramesWritten() const { return Written; }
  double SecondsWritten() const { return static_cast<double>(Written) / Rate; }

  // Appends Count samples (-1 to 1); false when they could not all be written: the file
  // is then closed with what it holds and Error() says so.
  bool Append(const float* Samples, size_t Count);
  // Closes the file (the recording is complete); false when closing failed (Error()).
  bool Close();

 private:
  void Stop(const std::string& Why);
  void KeepWhatIsWritten();  // notes the file's size after a good write
  void CutToWhatWasKept();   // cuts off what failed writes left behind it
  // After a failure: the length into the header, then the mark goes; Problem gains why not.
  void CompleteWhatWasKept();

  std::string FilePath;
  double Rate;
  int Descriptor = -1;
  sf_private_tag* File = nullptr;
  int64_t Kept = 0;  // bytes of the file that hold whole frames
  int64_t Written = 0;
  std::string Problem;
  std::unique_ptr<UnfinishedRecordingMark> Mark;
};
