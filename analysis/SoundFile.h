// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound files through libsndfile: a reader that streams a recording as blocks of
// interleaved frames, and a writer for a mono recording as a 16-bit WAV file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/RecordingClock.h"
#include "analysis/RecordingReader.h"

struct sf_private_tag;

// The highest sample rate of a recording read, in Hz: that of the fastest sound cards. A
// header claiming more is damaged (its filters would take seconds to design).
constexpr int MaxRecordingSampleRate = 768000;

// Reads WAV, FLAC, Ogg/Vorbis, Opus, MP3 and the other formats of libsndfile block by
// block, so a file is never held whole. Integer PCM is read as its integers and scaled
// to floats in a loop the compiler vectorises, in place of libsndfile's own conversion.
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
  float FullScale() const override { return FullScaleMagnitude; }
  bool Lossy() const override { return LossyCoding; }

  size_t Read(float* Interleaved, size_t Frames) override;
  void Seek(int64_t Frame) override;

 private:
  // The integers that carry the samples: 16-bit ones as they are, wider ones (24 and 32
  // bits) left-justified in 32 bits; none for float and lossy formats.
  enum class Integers { None, Short, Int };

  // Reads up to Frames frames (floats or integers) with the decoder's notes silenced
  // where it talks; the count read. Throws AnalysisError on a read error.
  template <class Sample>
  int64_t ReadFrames(Sample* Samples, size_t Frames);

  std::string Path;
  sf_private_tag* File = nullptr;
  double Rate = 0;
  int ChannelCount = 0;
  int64_t FrameCount = 0;
  bool CanSeek = false;
  float FullScaleMagnitude = 1;
  bool LossyCoding = false;
  bool Mpeg = false;  // decoded by libmpg123, which talks on standard error
  Integers Carried = Integers::None;
  std::vector<int16_t> Shorts;
  std::vector<int32_t> Ints;
};

// Writes Text on standard error at once, never while a reader on another thread has it
// sent to /dev/null (to silence a decoder's own notes): for what a program says while
// recordings are read side by side.
void SayOnStandardError(const std::string& Text);

// Writes Samples (-1 to 1) as a mono 24-bit WAV file (the quiet floor of a room keeps
// its detail), as ReplacingFile writes: an
// existing file of that name stays whole until the new one replaces it, and anything but
// a regular file at the name (a pipe, a device) is refused without waiting. With Start, a
// Broadcast Wave bext chunk holds it: its wall clock as the origination date and time,
// its offset in the description ("UTC offset +06:00"; the local one when it tells none).
// Throws AnalysisError naming the file and the reason when it cannot be written.
void WriteMonoWav(const std::string& Path, const std::vector<float>& Samples, double SampleRate,
                  const std::optional<ClockTime>& Start = std::nullopt);
