#pragma once
// Sound files through libsndfile: a reader that streams a recording as mono blocks, and
// a writer for a mono recording as a 16-bit WAV file.

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

// The highest sample rate of a recording read, in Hz: that of the fastest sound cards. A
// header claiming more is damaged (its filters would take seconds to design).
constexpr int MaxRecordingSampleRate = 768000;

// Reads WAV, FLAC, Ogg/Vorbis, Opus, MP3 and the other formats of libsndfile block by
// block, mixing the channels to mono (their mean), so a file is never held whole.
class SoundFileReader {
 public:
  // Throws AnalysisError naming the file when it cannot be opened as sound or its sample
  // rate lies above MaxRecordingSampleRate.
  explicit SoundFileReader(const std::string& Path);
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  double SampleRate() const { return Rate; }
  int Channels() const { return ChannelCount; }
  // Frames the file announces; 0 when it holds no sound.
  int64_t Frames() const { return FrameCount; }

  // Reads up to Mono.size() frames into Mono (fewer from a file of many channels);
  // answers the count read, 0 at the end. Throws AnalysisError on a read error.
  size_t ReadMono(std::vector<float>& Mono);

 private:
  // Reads up to Frames frames (float or 16-bit samples) with the decoder's notes silenced
  // where it talks; the count read. Throws AnalysisError on a read error.
  template <class Sample>
  int64_t ReadFrames(Sample* Samples, size_t Frames);

  std::string Path;
  sf_private_tag* File = nullptr;
  double Rate = 0;
  int ChannelCount = 0;
  int64_t FrameCount = 0;
  bool Mpeg = false;  // decoded by libmpg123, which talks on standard error
  bool Whole16 = false;  // 16-bit integer samples
  std::vector<float> Interleaved;
  std::vector<int16_t> WholeInterleaved;
};

// Writes Samples (-1 to 1) as a mono 24-bit WAV file (the quiet floor of a room keeps
// its detail), as ReplacingFile writes: an
// existing file of that name stays whole until the new one replaces it, and anything but
// a regular file at the name (a pipe, a device) is refused without waiting. Throws
// AnalysisError naming the file and the reason when it cannot be written.
void WriteMonoWav(const std::string& Path, const std::vector<float>& Samples, double SampleRate);
