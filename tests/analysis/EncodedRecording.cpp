// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/analysis/EncodedRecording.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>

namespace {

std::string Reason(const char* What, int Code) {
  char Text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(Code, Text, sizeof Text);
  return std::string(What) + ": " + Text;
}

// The encoder, the container and the frame between them; everything freed at the end.
struct Encoding {
  AVFormatContext* Output = nullptr;
  AVCodecContext* Encoder = nullptr;
  AVFrame* Frame = nullptr;
  AVPacket* Packet = nullptr;
  AVStream* Stream = nullptr;

  ~Encoding() {
    av_packet_free(&Packet);
    av_frame_free(&Frame);
    avcodec_free_context(&Encoder);
    if (Output != nullptr && Output->pb != nullptr) avio_closep(&Output->pb);
    avformat_free_context(Output);
  }

  // Sends Sent (nullptr at the end) and writes every packet the encoder has ready.
  int Send(const AVFrame* Sent) {
    int Code = avcodec_send_frame(Encoder, Sent);
    while (Code >= 0) {
      Code = avcodec_receive_packet(Encoder, Packet);
      if (Code == AVERROR(EAGAIN) || Code == AVERROR_EOF) return 0;
      if (Code < 0) return Code;
      av_packet_rescale_ts(Packet, Encoder->time_base, Stream->time_base);
      Packet->stream_index = Stream->index;
      Code = av_interleaved_write_frame(Output, Packet);
    }
    return Code;
  }
};

}  // namespace

std::string WriteAac(const std::string& Path, const std::vector<float>& Interleaved, int Channels,
                     int SampleRate, const AacFile& File) {
  av_log_set_level(AV_LOG_ERROR);  // not the encoder's figures of every file
  Encoding E;
  int Code = avformat_alloc_output_context2(&E.Output, nullptr, File.Container, Path.c_str());
  if (Code < 0) return Reason("container", Code);
  const AVCodec* Aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (Aac == nullptr) return "no AAC encoder";
  E.Stream = avformat_new_stream(E.Output, nullptr);
  E.Encoder = avcodec_alloc_context3(Aac);
  E.Frame = av_frame_alloc();
  E.Packet = av_packet_alloc();
  if (E.Stream == nullptr || E.Encoder == nullptr || E.Frame == nullptr || E.Packet == nullptr)
    return "out of memory";
  E.Encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
  E.Encoder->sample_rate = SampleRate;
  E.Encoder->bit_rate = File.BitRate;
  E.Encoder->time_base = AVRational{1, SampleRate};
  av_channel_layout_default(&E.Encoder->ch_layout, Channels);
  if ((E.Output->oformat->flags & AVFMT_GLOBALHEADER) != 0)
    E.Encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((Code = avcodec_open2(E.Encoder, Aac, nullptr)) < 0) return Reason("encoder", Code);
  if ((Code = avcodec_parameters_from_context(E.Stream->codecpar, E.Encoder)) < 0)
    return Reason("stream", Code);
  E.Stream->time_base = E.Encoder->time_base;
  if ((Code = avio_open(&E.Output->pb, Path.c_str(), AVIO_FLAG_WRITE)) < 0)
    return Reason("file", Code);
  if ((Code = avformat_write_header(E.Output, nullptr)) < 0) return Reason("header", Code);

  const int FrameSize = E.Encoder->frame_size;
  E.Frame->nb_samples = FrameSize;
  E.Frame->format = AV_SAMPLE_FMT_FLTP;
  E.Frame->sample_rate = SampleRate;
  av_channel_layout_copy(&E.Frame->ch_layout, &E.Encoder->ch_layout);
  if ((Code = av_frame_get_buffer(E.Frame, 0)) < 0) return Reason("frame", Code);
  const size_t Frames = Interleaved.size() / static_cast<size_t>(Channels);
  for (size_t First = 0; First < Frames; First += static_cast<size_t>(FrameSize)) {
    if ((Code = av_frame_make_writable(E.Frame)) < 0) return Reason("frame", Code);
    for (int Channel = 0; Channel < Channels; ++Channel) {
      auto* Plane = reinterpret_cast<float*>(E.Frame->data[Channel]);
      for (size_t I = 0; I < static_cast<size_t>(FrameSize); ++I)
        Plane[I] = First + I < Frames ? Interleaved[(First + I) * static_cast<size_t>(Channels) +
                                                    static_cast<size_t>(Channel)]
                                      : 0.0f;
    }
    E.Frame->pts = static_cast<int64_t>(First);
    if ((Code = E.Send(E.Frame)) < 0) return Reason("encoding", Code);
  }
  if ((Code = E.Send(nullptr)) < 0) return Reason("encoding", Code);
  if ((Code = av_write_trailer(E.Output)) < 0) return Reason("trailer", Code);
  return {};
}
