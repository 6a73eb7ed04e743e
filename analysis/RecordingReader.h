// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording read as a stream of interleaved float frames, whatever its container: the
// reader interface of the analysis core. libsndfile reads what it knows; FFmpeg's
// libraries are the second choice for what it does not (phone and video files).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class RecordingReader {
 public:
  virtual ~RecordingReader() = default;

  // In Hz, above 0 and at most MaxRecordingSampleRate.
  virtual double SampleRate() const = 0;
  // At least 1.
  virtual int Channels() const = 0;
  // Frames the file announces; 0 when it holds no sound or does not say.
  virtual int64_t Frames() const = 0;
  // True when Seek can place the next Read at any frame.
  virtual bool Seekable() const = 0;
  // The magnitude a sample reaches at the file's full scale: 1 for float files,
  // (2^(N-1) - 1) / 2^(N-1) for N-bit integer samples (the positive limit; the negative
  // one is -1). A sample of at least this magnitude is at full scale.
  virtual float FullScale() const = 0;
  // True for a lossy coding (MP3, Vorbis, Opus, AAC, AMR, WMA).
  virtual bool Lossy() const = 0;

  // Reads up to Frames frames of Channels() samples each into Interleaved (full scale
  // 1); answers the count read, 0 at the end. Throws AnalysisError naming the file on a
  // read error.
  virtual size_t Read(float* Interleaved, size_t Frames) = 0;
  // Places the next Read at Frame (0 <= Frame <= Frames()). Throws AnalysisError naming
  // the file when the reader is not seekable or the seek fails.
  virtual void Seek(int64_t Frame) = 0;
};

// Opens Path with the first reader that knows its format. Throws AnalysisError naming the
// file when none can read it, or its sample rate lies above MaxRecordingSampleRate.
std::unique_ptr<RecordingReader> OpenRecording(const std::string& Path);
