// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/FfmpegReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "analysis/AnalysisError.h"
#include "analysis/SoundFile.h"

namespace {

// The containers taken here: those of phones, video and streaming that libsndfile does not
// read. WAV, AIFF, FLAC, Ogg and MP3 stay libsndfile's, damaged or not. Playlists and
// other containers that open further files or addresses are never taken.
constexpr const char* Containers =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,asf,amr,amrnb,amrwb,aac,avi,mpeg,mpegts,flv,wv,ape";

// How sure FFmpeg's guess of the container must be: the marks of MP4, Matroska, ASF and AMR
// give its highest score, while bytes that are no container (a damaged MP3, noise) can
// look a little like an MPEG transport stream.
constexpr int MinProbeScore = AVPROBE_SCORE_EXTENSION + 1;

// FFmpeg's notes on what it decodes ("Invalid data found", "Header missing") would reach
// standard error between the program's own lines; the reader's message says what went
// wrong instead.
void Unheard(void*, int, const char*, va_list) {}

void KeepFfmpegQuiet() {
  static std::once_flag Once;
  std::call_once(Once, [] { av_log_set_callback(Unheard); });
}

std::string Reason(int Code) {
  char Text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(Code, Text, sizeof Text);
  return Text;
}

bool IsContainerTaken(const char* Name) { return av_match_list(Name, Containers, ',') > 0; }

// The magnitude of a full-scale sample after conversion to float: integer samples of N
// bits reach (2^(N-1) - 1) / 2^(N-1); floats and lossy codings reach 1.
float FullScaleOf(const AVCodecParameters& Parameters, int SampleFormat, bool Lossy) {
  const auto Format = static_cast<AVSampleFormat>(SampleFormat);
  const AVSampleFormat Packed = av_get_packed_sample_fmt(Format);
  if (Lossy || Packed == AV_SAMPLE_FMT_FLT || Packed == AV_SAMPLE_FMT_DBL) return 1;
  const int StoredBits = 8 * av_get_bytes_per_sample(Format);
  const int Bits = Parameters.bits_per_raw_sample > 0
                       ? std::min(Parameters.bits_per_raw_sample, StoredBits)
                       : StoredBits;
  if (Bits <= 0) return 1;
  const double Step = std::ldexp(1.0, -(Bits - 1));
  return static_cast<float>(1 - Step);
}

}  // namespace

FfmpegReader::FfmpegReader(const std::string& Path) : Path(Path) {
  KeepFfmpegQuiet();
  try {
    // What the file is comes from its first bytes alone, never its name's ending, before
    // the container is opened: a file of a container not taken here is left unopened.
    // Named as a file, so that a name like "http:x" never reads as an address.
    const std::string Url = "file:" + Path;
    AVIOContext* Input = nullptr;
    if (avio_open(&Input, Url.c_str(), AVIO_FLAG_READ) < 0) throw Unknown();
    const AVInputFormat* Container = nullptr;
    const int Probed = av_probe_input_buffer2(Input, &Container, "", nullptr, 0, 0);
    avio_closep(&Input);
    if (Probed < MinProbeScore || Container == nullptr || !IsContainerTaken(Container->name))
      throw Unknown();

    AVDictionary* Options = nullptr;
    av_dict_set(&Options, "protocol_whitelist", "file", 0);
    av_dict_set(&Options, "format_whitelist", Containers, 0);
    const std::string BadContainer =
        std::string("its ") + Container->long_name + " container is damaged or cut short";
    int Code = avformat_open_input(&Format, Url.c_str(), Container, &Options);
    av_dict_free(&Options);
    if (Code < 0) {
      Format = nullptr;
      Damaged(BadContainer, Code);
    }
    Code = avformat_find_stream_info(Format, nullptr);
    if (Code < 0) Damaged(BadContainer, Code);

    const AVCodec* Decoder = nullptr;
    StreamIndex = av_find_best_stream(Format, AVMEDIA_TYPE_AUDIO, -1, -1, &Decoder, 0);
    if (StreamIndex < 0 || Decoder == nullptr) throw Unknown();
    const AVStream& Stream = *Format->streams[StreamIndex];
    // Every stream but the sound track is left unread.
    for (unsigned I = 0; I < Format->nb_streams; ++I)
      if (static_cast<int>(I) != StreamIndex) Format->streams[I]->discard = AVDISCARD_ALL;

    Codec = avcodec_alloc_context3(Decoder);
    Frame = av_frame_alloc();
    Packet = av_packet_alloc();
    if (Codec == nullptr || Frame == nullptr || Packet == nullptr) throw std::bad_alloc();
    Code = avcodec_parameters_to_context(Codec, Stream.codecpar);
    if (Code >= 0) Code = avcodec_open2(Codec, Decoder, nullptr);
    if (Code < 0) Damaged("its sound cannot be decoded", Code);
    const AVCodecDescriptor* Descriptor = avcodec_descriptor_get(Stream.codecpar->codec_id);
    LossyCoding = Descriptor != nullptr && (Descriptor->props & AV_CODEC_PROP_LOSSY) != 0;

    // Rate and channels are those of the decoded sound, which can differ from what the
    // container says (a mono AAC track with parametric stereo decodes to two channels).
    if (!DecodeNext()) throw AnalysisError(Path + ": the file gives no sample rate or channels.");
    if (Frame->sample_rate > MaxRecordingSampleRate)
      throw AnalysisError(Path + ": not a readable recording (its sample rate of " +
                          std::to_string(Frame->sample_rate) + " Hz lies beyond the " +
                          std::to_string(MaxRecordingSampleRate) + " Hz that recordings have).");
    Scale = FullScaleOf(*Stream.codecpar, Frame->format, LossyCoding);
    if (Stream.duration != AV_NOPTS_VALUE && Stream.duration > 0)
      FrameCount =
          av_rescale_q(Stream.duration, Stream.time_base, AVRational{1, Frame->sample_rate});
    else if (Format->duration != AV_NOPTS_VALUE && Format->duration > 0)
      FrameCount = av_rescale_q(Format->duration, AVRational{1, AV_TIME_BASE},
                                AVRational{1, Frame->sample_rate});
  } catch (...) {
    Close();
    throw;
  }
}

FfmpegReader::~FfmpegReader() { Close(); }

void FfmpegReader::Close() {
  swr_free(&Converter);
  av_packet_free(&Packet);
  av_frame_free(&Frame);
  avcodec_free_context(&Codec);
  avformat_close_input(&Format);
}

UnknownRecordingFormat FfmpegReader::Unknown() const {
  return UnknownRecordingFormat(
      Path + ": not a readable recording (not a kind of sound file that can be read).");
}

void FfmpegReader::Damaged(const std::string& What, int Code) const {
  std::string Why = Reason(Code);
  if (!Why.empty()) Why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(Why[0])));
  throw AnalysisError(Path + ": not a readable recording (" + What + ": " + Why + ").");
}

bool FfmpegReader::DecodeNext() {
  for (;;) {
    int Code = avcodec_receive_frame(Codec, Frame);
    if (Code == 0) {
      if (Frame->nb_samples <= 0) continue;
      if (Frame->sample_rate <= 0 || Frame->ch_layout.nb_channels <= 0)
        throw AnalysisError(Path + ": the file gives no sample rate or channels.");
      if (ChannelCount == 0) {
        Rate = Frame->sample_rate;
        ChannelCount = Frame->ch_layout.nb_channels;
      } else if (Frame->sample_rate != static_cast<int>(Rate) ||
                 Frame->ch_layout.nb_channels != ChannelCount) {
        throw AnalysisError(Path + ": read error (the sound changes its sample rate or channels " +
                            std::to_string(FramesDecoded / static_cast<int64_t>(Rate)) + " s in).");
      }
      Convert();
      FramesDecoded += Frame->nb_samples;
      return true;
    }
    if (Code == AVERROR_EOF) return false;
    if (Code != AVERROR(EAGAIN)) Damaged("its sound is damaged", Code);
    if (Draining) return false;
    Code = av_read_frame(Format, Packet);
    if (Code == AVERROR_EOF) {
      Draining = true;
      Code = avcodec_send_packet(Codec, nullptr);
    } else if (Code < 0) {
      Damaged("its container is damaged or cut short", Code);
    } else {
      if (Packet->stream_index == StreamIndex) Code = avcodec_send_packet(Codec, Packet);
      av_packet_unref(Packet);
    }
    if (Code < 0 && Code != AVERROR(EAGAIN) && Code != AVERROR_EOF)
      Damaged("its sound is damaged", Code);
  }
}

void FfmpegReader::Convert() {
  const int Channels = Frame->ch_layout.nb_channels;
  if (Converter == nullptr || ConverterFormat != Frame->format) {
    swr_free(&Converter);
    // Same rate and channels in and out: only the sample format changes.
    AVChannelLayout Layout{};
    av_channel_layout_default(&Layout, Channels);
    int Code = swr_alloc_set_opts2(&Converter, &Layout, AV_SAMPLE_FMT_FLT, Frame->sample_rate,
                                   &Layout, static_cast<AVSampleFormat>(Frame->format),
                                   Frame->sample_rate, 0, nullptr);
    if (Code >= 0) Code = swr_init(Converter);
    av_channel_layout_uninit(&Layout);
    if (Code < 0) Damaged("its samples cannot be converted", Code);
    ConverterFormat = Frame->format;
  }
  if (PendingTaken == Pending.size()) {
    Pending.clear();
    PendingTaken = 0;
  }
  const size_t Start = Pending.size();
  Pending.resize(Start + static_cast<size_t>(Frame->nb_samples) * static_cast<size_t>(Channels));
  auto* Out = reinterpret_cast<uint8_t*>(Pending.data() + Start);
  const int Converted =
      swr_convert(Converter, &Out, Frame->nb_samples,
                  const_cast<const uint8_t**>(Frame->extended_data), Frame->nb_samples);
  if (Converted < 0) Damaged("its samples cannot be converted", Converted);
  Pending.resize(Start + static_cast<size_t>(Converted) * static_cast<size_t>(Channels));
}

size_t FfmpegReader::Read(float* Interleaved, size_t Frames) {
  const auto Channels = static_cast<size_t>(ChannelCount);
  size_t Done = 0;
  while (Done < Frames) {
    if (PendingTaken == Pending.size() && !DecodeNext()) break;
    const size_t Count = std::min(Frames - Done, (Pending.size() - PendingTaken) / Channels);
    std::copy_n(Pending.data() + PendingTaken, Count * Channels, Interleaved + Done * Channels);
    PendingTaken += Count * Channels;
    Done += Count;
  }
  return Done;
}

void FfmpegReader::Seek(int64_t) {
  throw AnalysisError(
      Path + ": cannot be read from a chosen point (its sound is read from the start only).");
}
