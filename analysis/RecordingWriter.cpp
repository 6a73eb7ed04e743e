// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RecordingWriter.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

std::string SecondsText(double Seconds) {
  const long Whole = std::lround(Seconds);
  char Text[32];
  std::snprintf(Text, sizeof Text, "%ld:%02ld:%02ld", Whole / 3600, Whole / 60 % 60, Whole % 60);
  return Text;
}

// The start of the comment tag that names the input device.
constexpr const char* DeviceTagStart = "input device: ";

}  // namespace

std::string RecordedInputDevice(const std::string& Path) {
  SF_INFO Info{};
  SNDFILE* File = sf_open(Path.c_str(), SFM_READ, &Info);
  if (File == nullptr) return {};
  const char* Comment = sf_get_string(File, SF_STR_COMMENT);
  std::string Device;
  if (Comment != nullptr && std::string_view(Comment).starts_with(DeviceTagStart))
    Device = Comment + std::strlen(DeviceTagStart);
  sf_close(File);
  return Device;
}

RecordingWriter::RecordingWriter(const std::string& Folder, const ClockTime& Start, double SampleRate,
                                 const std::string& Device, const std::string& MarksFolder)
    : FilePath(Folder + "/" + RecordingFileName(Start)), Rate(SampleRate) {
  // Made here, exclusively, so that no earlier recording is ever overwritten.
  Descriptor = ::open(FilePath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (Descriptor < 0) {
    Problem = FilePath + ": cannot be made (" + std::strerror(errno) + ").";
    return;
  }
  SF_INFO Info{};
  Info.samplerate = static_cast<int>(std::lround(SampleRate));
  Info.channels = 1;
  Info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
  File = sf_open_fd(Descriptor, SFM_WRITE, &Info, SF_FALSE);
  if (File == nullptr) {
    Problem = FilePath + ": cannot be written (" + sf_strerror(nullptr) + ").";
    ::close(Descriptor);
    Descriptor = -1;
    ::unlink(FilePath.c_str());
    return;
  }
  // The start with its offset inside the file: the Vorbis comment DATE.
  sf_set_string(File, SF_STR_DATE, WithOffset(Start).IsoText().c_str());
  if (!Device.empty()) sf_set_string(File, SF_STR_COMMENT, (DeviceTagStart + Device).c_str());
  Mark = std::make_unique<UnfinishedRecordingMark>(MarksFolder, FilePath);
  KeepWhatIsWritten();
}

RecordingWriter::~RecordingWriter() { Close(); }

bool RecordingWriter::Append(const float* Samples, size_t Count) {
  if (File == nullptr) return false;
  errno = 0;
  const sf_count_t Done = sf_writef_float(File, Samples, static_cast<sf_count_t>(Count));
  const int Why = errno;
  if (Done > 0) Written += Done;
  if (Done == static_cast<sf_count_t>(Count) && sf_error(File) == SF_ERR_NO_ERROR) {
    KeepWhatIsWritten();
    return true;
  }
  Stop(std::string(Why == ENOSPC ? "the disk is full" : Why != 0 ? std::strerror(Why) : sf_strerror(File)));
  return false;
}

bool RecordingWriter::Close() {
  if (File == nullptr) return Problem.empty();
  errno = 0;
  const int Result = sf_close(File);
  const int Why = errno;
  File = nullptr;
  if (Result != 0 || ::fsync(Descriptor) != 0) {
    Problem = FilePath + ": the end of the recording could not be written (" +
              (Why == ENOSPC ? std::string("the disk is full") : std::strerror(Why)) +
              "); the file keeps what was written before.";
    CutToWhatWasKept();
  }
  ::close(Descriptor);
  Descriptor = -1;
  if (Problem.empty())
    Mark->Finished();
  else
    CompleteWhatWasKept();
  return Problem.empty();
}

void RecordingWriter::KeepWhatIsWritten() {
  struct stat Status{};
  if (::fstat(Descriptor, &Status) == 0) Kept = Status.st_size;
}

void RecordingWriter::CutToWhatWasKept() {
  // The encoder writes whole frames: a size seen after a good write ends on one, and the
  // file up to it decodes cleanly whatever the failed writes left behind it.
  if (::ftruncate(Descriptor, Kept) == 0) ::fsync(Descriptor);
}

void RecordingWriter::CompleteWhatWasKept() {
  const Result<int64_t> Counted = CompleteSampleCount(FilePath);
  if (Counted.Ok())
    Mark->Finished();
  else
    Problem += " Its length could not be written into its header; the program tries again at its next start.";
}

void RecordingWriter::Stop(const std::string& Why) {
  sf_close(File);
  File = nullptr;
  CutToWhatWasKept();
  ::close(Descriptor);
  Descriptor = -1;
  Problem = FilePath + ": recording stopped after " + SecondsText(SecondsWritten()) + " (" + Why +
            "); the file keeps what was written.";
  CompleteWhatWasKept();
}
