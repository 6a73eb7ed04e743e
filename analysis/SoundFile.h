#pragma once
// Sound files through libsndfile: a reader that streams a recording, and a writer for a
// mono recording as a 16-bit WAV file.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/RecordingReader.h"

struct sf_private_tag;

// The highest sample rate of a recording read, in Hz: that of the fastest sound cards. A
// header claiming more is damaged (its filters would take seconds to design).
constexpr int MaxRecordingSampleRate = 768000;

// Reads WAV, FLAC, Ogg/Vorbis, Opus, MP3 and the other formats of libsndfile block by
// block, so a file is never held whole.
class SoundFileReader : public RecordingReader {
 public:
  // Throws UnknownRecordingFormat naming the file when libsndfile cannot open it as sound,
  // AnalysisError when it is no regular file or its sample rate lies above
  // MaxRecordingSampleRate.
  explicit SoundFileReader(const std::string& Path);
  ~SoundFileReader() override;
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  double SampleRate() const override { return Rate; }
  int Channels() const override { return ChannelCount; }
  int64_t Frames() const override { return FrameCount; }
  bool Seekable() const override { return CanSeek; }
  float FullScale() const override { return Scale; }
  bool Lossy() const override { return LossyCoding; }

  size_t Read(float* Interleaved, size_t Frames) override;
  void Seek(int64_t Frame) override;

 private:

  std::string Path;
  sf_private_tag* File = nullptr;
  double Rate = 0;
  int ChannelCount = 0;
  int64_t FrameCount = 0;
  bool Mpeg = false;  // decoded by libmpg123, which talks on standard error
  bool CanSeek = false;
  float Scale = 1;
  bool LossyCoding = false;
};

// Writes Samples (-1 to 1) as a mono 16-bit WAV file, as ReplacingFile writes: an
// existing file of that name stays whole until the new one replaces it, and anything but
// a regular file at the name (a pipe, a device) is refused without waiting. Throws
// AnalysisError naming the file and the reason when it cannot be written.
void WriteMonoWav(const std::string& Path, const std::vector<float>& Samples, double SampleRate);
