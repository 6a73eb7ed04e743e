// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CutShortRecording.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "support/AppPaths.h"
#include "support/Paths.h"

namespace {

Failure CountFailure(const std::string& Path, const std::string& Why) {
  return {"The recording\r\r" + Path + "\r\rwas cut short, and its length could not be written into it (" + Why +
              "); its sound is kept as it was.",
          "Recording"};
}

// The frames of a stream up to its first damage: their samples per channel, the byte that
// ends them, and whether any frame decodes after the damage (then the damage is no cut
// tail but lies inside).
struct CleanFrames {
  bool Opened = false;
  int64_t Samples = 0;
  FLAC__uint64 End = 0;
  bool Damaged = false;
  bool FramesAfterDamage = false;
};

CleanFrames ReadCleanFrames(const std::string& Path) {
  struct State {
    CleanFrames Found;
    bool ReplacedFrameDue = false;  // a frame that failed its check comes as silence next
    FLAC__StreamDecoder* Decoder = nullptr;
  } S;
  const std::unique_ptr<FLAC__StreamDecoder, decltype(&FLAC__stream_decoder_delete)> Decoder(
      FLAC__stream_decoder_new(), &FLAC__stream_decoder_delete);
  if (!Decoder) return S.Found;
  S.Decoder = Decoder.get();
  const auto Write = [](const FLAC__StreamDecoder*, const FLAC__Frame* Frame, const FLAC__int32* const[],
                        void* Data) {
    State& T = *static_cast<State*>(Data);
    if (T.ReplacedFrameDue) {
      T.ReplacedFrameDue = false;
    } else if (T.Found.Damaged) {
      T.Found.FramesAfterDamage = true;
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    } else {
      T.Found.Samples += Frame->header.blocksize;
      FLAC__stream_decoder_get_decode_position(T.Decoder, &T.Found.End);
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  };
  const auto Error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus Status, void* Data) {
    State& T = *static_cast<State*>(Data);
    T.Found.Damaged = true;
    T.ReplacedFrameDue = Status == FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH;
  };
  if (FLAC__stream_decoder_init_file(Decoder.get(), Path.c_str(), Write, nullptr, Error, &S) !=
      FLAC__STREAM_DECODER_INIT_STATUS_OK)
    return S.Found;
  S.Found.Opened = true;
  while (FLAC__stream_decoder_process_single(Decoder.get())) {
    const FLAC__StreamDecoderState Now = FLAC__stream_decoder_get_state(Decoder.get());
    if (Now == FLAC__STREAM_DECODER_END_OF_STREAM || Now == FLAC__STREAM_DECODER_ABORTED) break;
  }
  FLAC__stream_decoder_finish(Decoder.get());
  return S.Found;
}

}  // namespace

Result<int64_t> CompleteSampleCount(const std::string& Path) {
  const std::unique_ptr<FLAC__Metadata_SimpleIterator, decltype(&FLAC__metadata_simple_iterator_delete)> Header(
      FLAC__metadata_simple_iterator_new(), &FLAC__metadata_simple_iterator_delete);
  if (!Header) return CountFailure(Path, "out of memory");
  if (!FLAC__metadata_simple_iterator_init(Header.get(), Path.c_str(), false, true))
    return CountFailure(Path, FLAC__Metadata_SimpleIteratorStatusString[FLAC__metadata_simple_iterator_status(Header.get())]);
  const std::unique_ptr<FLAC__StreamMetadata, decltype(&FLAC__metadata_object_delete)> Info(
      FLAC__metadata_simple_iterator_get_block(Header.get()), &FLAC__metadata_object_delete);
  if (!Info || Info->type != FLAC__METADATA_TYPE_STREAMINFO) return CountFailure(Path, "it has no STREAMINFO block");
  if (Info->data.stream_info.total_samples != 0)
    return static_cast<int64_t>(Info->data.stream_info.total_samples);
  const CleanFrames Frames = ReadCleanFrames(Path);
  if (!Frames.Opened) return CountFailure(Path, "its frames cannot be read");
  if (Frames.FramesAfterDamage) return CountFailure(Path, "a frame inside it is damaged");
  if (Frames.Samples == 0) return int64_t{0};
  Info->data.stream_info.total_samples = static_cast<FLAC__uint64>(Frames.Samples);
  if (!FLAC__metadata_simple_iterator_set_block(Header.get(), Info.get(), false))
    return CountFailure(Path, FLAC__Metadata_SimpleIteratorStatusString[FLAC__metadata_simple_iterator_status(Header.get())]);
  // What follows the last whole frame is a frame cut short, which no decoder can read:
  // it goes, so that the file reads to its end.
  if (Frames.Damaged && truncate(Path.c_str(), static_cast<off_t>(Frames.End)) != 0)
    return CountFailure(Path, std::string("its last frame, cut short, cannot be removed: ") + std::strerror(errno));
  return Frames.Samples;
}

UnfinishedRecordingMark::UnfinishedRecordingMark(const std::string& MarksFolder, const std::string& RecordingPath) {
  CreateFolderPath(MarksFolder);
  std::string Name = MarksFolder + "/recording-XXXXXX";
  Descriptor = mkostemp(Name.data(), O_CLOEXEC);
  if (Descriptor < 0) return;
  MarkPath = Name;
  const std::string Text = RecordingPath + "\n";
  if (flock(Descriptor, LOCK_EX) != 0 || write(Descriptor, Text.data(), Text.size()) != static_cast<ssize_t>(Text.size()) ||
      fsync(Descriptor) != 0) {
    Finished();
  }
}

UnfinishedRecordingMark::~UnfinishedRecordingMark() {
  if (Descriptor >= 0) close(Descriptor);
}

void UnfinishedRecordingMark::Finished() {
  if (MarkPath.empty()) return;
  unlink(MarkPath.c_str());
  MarkPath.clear();
  close(Descriptor);
  Descriptor = -1;
}

std::string UnfinishedRecordingsFolder() { return DefaultTempFolder() + "/Unfinished recordings"; }

std::vector<Failure> CompleteUnfinishedRecordings(const std::string& MarksFolder) {
  std::vector<Failure> Failures;
  DIR* Marks = opendir(MarksFolder.c_str());
  if (!Marks) return Failures;
  while (const dirent* Entry = readdir(Marks)) {
    if (std::strncmp(Entry->d_name, "recording-", 10) != 0) continue;
    const std::string Mark = MarksFolder + "/" + Entry->d_name;
    const int Descriptor = open(Mark.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Descriptor < 0) continue;
    // Held: the recording is still being written (by another instance of the program).
    if (flock(Descriptor, LOCK_EX | LOCK_NB) == 0) {
      std::ifstream In(Mark);
      std::string Recording;
      std::getline(In, Recording);
      const bool Gone = Recording.empty() || access(Recording.c_str(), F_OK) != 0;
      const Result<int64_t> Counted = Gone ? Result<int64_t>(int64_t{0}) : CompleteSampleCount(Recording);
      if (Counted.Ok())
        unlink(Mark.c_str());
      else
        Failures.push_back(Counted.Problem());
    }
    close(Descriptor);
  }
  closedir(Marks);
  return Failures;
}
