// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recordings that libsndfile does not read, through FFmpeg's libraries: AAC and ALAC in
// M4A, MP4 and MOV, 3GP and AMR, WMA, WebM and Matroska, the sound track of a video.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/RecordingReader.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

// Decodes the first sound track of a container block by block, converting only the sample
// format to interleaved floats (full scale 1): the frames keep the file's own sample rate.
// Not seekable.
class FfmpegReader : public RecordingReader {
 public:
  // Path names a regular file (OpenRecording makes sure). Throws UnknownRecordingFormat
  // when the file is not of a container this reader takes or holds no sound track it can
  // decode, AnalysisError naming the file when the container is damaged, its first sound
  // cannot be decoded or its sample rate lies above MaxRecordingSampleRate.
  explicit FfmpegReader(const std::string& Path);
  ~FfmpegReader() override;
  FfmpegReader(const FfmpegReader&) = delete;
  FfmpegReader& operator=(const FfmpegReader&) = delete;

  double SampleRate() const override { return Rate; }
  int Channels() const override { return ChannelCount; }
  int64_t Frames() const override { return FrameCount; }
  bool Seekable() const override { return false; }
  float FullScale() const override { return Scale; }
  bool Lossy() const override { return LossyCoding; }

  size_t Read(float* Interleaved, size_t Frames) override;
  void Seek(int64_t Frame) override;

 private:
  // Decodes the next frame of the sound track into Pending; false at the end. Throws
  // AnalysisError naming the file on a damaged packet or a change of rate or channels.
  bool DecodeNext();
  // Converts the decoded frame to interleaved floats at the end of Pending.
  void Convert();
  void Close();
  UnknownRecordingFormat Unknown() const;
  [[noreturn]] void Damaged(const std::string& What, int Code) const;

  std::string Path;
  AVFormatContext* Format = nullptr;
  AVCodecContext* Codec = nullptr;
  AVFrame* Frame = nullptr;
  AVPacket* Packet = nullptr;
  SwrContext* Converter = nullptr;
  int StreamIndex = -1;
  int ConverterFormat = -1;  // the decoded sample format Converter takes
  bool Draining = false;
  double Rate = 0;
  int ChannelCount = 0;
  int64_t FrameCount = 0;
  int64_t FramesDecoded = 0;
  float Scale = 1;
  bool LossyCoding = false;
  std::vector<float> Pending;  // decoded interleaved samples not yet read
  size_t PendingTaken = 0;
};
