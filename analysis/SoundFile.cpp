// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/SoundFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>

#include "analysis/AnalysisError.h"
#include "support/FileFailures.h"
#include "support/ReplacingFile.h"

namespace {

// libsndfile's reason without its closing full stop, to fit inside a sentence.
std::string Reason(SNDFILE* File) {
  std::string Text = sf_strerror(File);
  while (!Text.empty() && (Text.back() == '.' || Text.back() == ' ')) Text.pop_back();
  return Text;
}

// Held while standard error is sent elsewhere, and by writers who must not be sent there.
std::mutex& StandardErrorLock() {
  static std::mutex Lock;
  return Lock;
}

// libmpg123, which decodes MP3 for libsndfile, writes its notes on a damaged stream
// ("Note: Trying to resync...") to standard error itself; the reader's own message says
// what went wrong instead. While one of these lives, standard error goes to /dev/null;
// the lock keeps readers on other threads from restoring it out of turn.
class DecoderNotesSilenced {
 public:
  DecoderNotesSilenced() : Guard(StandardErrorLock()) {
    std::fflush(stderr);
    Saved = dup(STDERR_FILENO);
    const int Null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (Saved >= 0 && Null >= 0) dup2(Null, STDERR_FILENO);
    if (Null >= 0) close(Null);
  }
  ~DecoderNotesSilenced() {
    std::fflush(stderr);
    if (Saved < 0) return;
    dup2(Saved, STDERR_FILENO);
    close(Saved);
  }
  DecoderNotesSilenced(const DecoderNotesSilenced&) = delete;
  DecoderNotesSilenced& operator=(const DecoderNotesSilenced&) = delete;

 private:
  std::lock_guard<std::mutex> Guard;
  int Saved = -1;
};

// A file in memory for libsndfile's virtual input and output.
struct MemoryFile {
  std::vector<char> Bytes;
  sf_count_t Position = 0;

  static SF_VIRTUAL_IO Io() {
    SF_VIRTUAL_IO Io{};
    Io.get_filelen = [](void* Data) { return static_cast<sf_count_t>(Of(Data).Bytes.size()); };
    Io.seek = [](sf_count_t Offset, int Whence, void* Data) {
      MemoryFile& F = Of(Data);
      const sf_count_t Base = Whence == SEEK_SET   ? 0
                              : Whence == SEEK_CUR ? F.Position
                                                   : static_cast<sf_count_t>(F.Bytes.size());
      F.Position = std::max<sf_count_t>(0, Base + Offset);
      return F.Position;
    };
    Io.read = [](void* Out, sf_count_t Count, void* Data) {
      MemoryFile& F = Of(Data);
      const sf_count_t Size = static_cast<sf_count_t>(F.Bytes.size());
      const sf_count_t Taken = std::clamp<sf_count_t>(Size - F.Position, 0, Count);
      std::memcpy(Out, F.Bytes.data() + F.Position, static_cast<size_t>(Taken));
      F.Position += Taken;
      return Taken;
    };
    Io.write = [](const void* In, sf_count_t Count, void* Data) {
      MemoryFile& F = Of(Data);
      const auto End = static_cast<size_t>(F.Position + Count);
      if (F.Bytes.size() < End) F.Bytes.resize(End);
      std::memcpy(F.Bytes.data() + F.Position, In, static_cast<size_t>(Count));
      F.Position += Count;
      return Count;
    };
    Io.tell = [](void* Data) { return Of(Data).Position; };
    return Io;
  }

 private:
  static MemoryFile& Of(void* Data) { return *static_cast<MemoryFile*>(Data); }
};

// Scales Count integers to floats of full scale 1: in a loop the compiler vectorises.
template <typename Integer>
void Scale(const Integer* Samples, size_t Count, float Factor, float* Out) {
  for (size_t I = 0; I < Count; ++I) Out[I] = static_cast<float>(Samples[I]) * Factor;
}

// The positive limit of N-bit integer samples as a fraction of full scale.
float IntegerFullScale(int Bits) {
  const double Steps = std::ldexp(1.0, Bits - 1);
  return static_cast<float>((Steps - 1) / Steps);
}

}  // namespace

SoundFileReader::SoundFileReader(const std::string& Path) : Path(Path) {
  SF_INFO Info{};
  // libsndfile blames a file it does not recognise on the file's kind ("not a regular
  // file (possibly a pipe?)"), so what the file is comes from here.
  std::error_code Error;
  const std::filesystem::file_status Status = std::filesystem::status(Path, Error);
  if (Error)
    throw AnalysisError(Path + ": cannot be read (" + Error.message() + ").");
  if (!std::filesystem::is_regular_file(Status))
    throw AnalysisError(Path + ": not a file of its own (a folder, device or pipe); choose a "
                               "recording.");
  // A file this user may not read is no damaged recording: libsndfile would not tell.
  const int Readable = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (Readable < 0) throw AnalysisError(Path + ": cannot be read (" + std::strerror(errno) + ").");
  close(Readable);
  {
    // Whether the file is MP3 is known only once it is open.
    const DecoderNotesSilenced Quiet;
    File = sf_open(Path.c_str(), SFM_READ, &Info);
  }
  if (File == nullptr) {
    // The file is there: an error beyond the public ones (a file "that does not exist or
    // is not a regular file" among them) is a decoder that gave up on its content.
    const int Code = sf_error(nullptr);
    const bool Public = Code == SF_ERR_UNRECOGNISED_FORMAT || Code == SF_ERR_MALFORMED_FILE ||
                        Code == SF_ERR_UNSUPPORTED_ENCODING;
    const std::string Why =
        Public ? Reason(nullptr) : "its content is damaged or of a format that cannot be read";
    throw UnknownRecordingFormat(Path + ": not a readable recording (" + Why + ").");
  }
  Rate = Info.samplerate;
  ChannelCount = Info.channels;
  FrameCount = Info.frames;
  CanSeek = Info.seekable != 0;
  const int Type = Info.format & SF_FORMAT_TYPEMASK;
  const int Coding = Info.format & SF_FORMAT_SUBMASK;
  Mpeg = Type == SF_FORMAT_MPEG;
  LossyCoding = Mpeg || Coding == SF_FORMAT_VORBIS || Coding == SF_FORMAT_OPUS ||
                Coding == SF_FORMAT_MPEG_LAYER_I || Coding == SF_FORMAT_MPEG_LAYER_II ||
                Coding == SF_FORMAT_MPEG_LAYER_III;
  switch (Coding) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      FullScaleMagnitude = IntegerFullScale(8);
      break;
    case SF_FORMAT_PCM_16:
      FullScaleMagnitude = IntegerFullScale(16);
      Carried = Integers::Short;
      break;
    case SF_FORMAT_PCM_24:
      FullScaleMagnitude = IntegerFullScale(24);
      Carried = Integers::Int;
      break;
    case SF_FORMAT_PCM_32:
      FullScaleMagnitude = IntegerFullScale(32);
      Carried = Integers::Int;
      break;
    default:
      break;
  }
  if (Rate <= 0 || ChannelCount <= 0) {
    sf_close(File);
    throw AnalysisError(Path + ": the file gives no sample rate or channels.");
  }
  if (Info.samplerate > MaxRecordingSampleRate) {
    sf_close(File);
    throw AnalysisError(Path + ": not a readable recording (its sample rate of " +
                        std::to_string(Info.samplerate) + " Hz lies beyond the " +
                        std::to_string(MaxRecordingSampleRate) + " Hz that recordings have).");
  }
  // Normalised floats: a full-scale integer sample reads 1.0 whatever the format.
  sf_command(File, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
}

SoundFileReader::~SoundFileReader() { sf_close(File); }

template <class Sample>
int64_t SoundFileReader::ReadFrames(Sample* Samples, size_t Frames) {
  std::optional<DecoderNotesSilenced> Quiet;
  if (Mpeg) Quiet.emplace();
  sf_count_t Read;
  if constexpr (std::is_same_v<Sample, int16_t>)
    Read = sf_readf_short(File, Samples, static_cast<sf_count_t>(Frames));
  else if constexpr (std::is_same_v<Sample, int32_t>)
    Read = sf_readf_int(File, Samples, static_cast<sf_count_t>(Frames));
  else
    Read = sf_readf_float(File, Samples, static_cast<sf_count_t>(Frames));
  if (Read < 0 || sf_error(File) != SF_ERR_NO_ERROR)
    throw AnalysisError(Path + ": read error (" + Reason(File) + ").");
  return Read;
}

size_t SoundFileReader::Read(float* Interleaved, size_t Frames) {
  const size_t Samples = Frames * static_cast<size_t>(ChannelCount);
  int64_t Count = 0;
  // The integers as they are, scaled here: the same values as libsndfile's normalised
  // floats (a full-scale sample is 2^15 or 2^31), in one pass less.
  switch (Carried) {
    case Integers::Short:
      Shorts.resize(Samples);
      Count = ReadFrames(Shorts.data(), Frames);
      Scale(Shorts.data(), static_cast<size_t>(Count) * static_cast<size_t>(ChannelCount), 1.0f / 32768, Interleaved);
      break;
    case Integers::Int:
      Ints.resize(Samples);
      Count = ReadFrames(Ints.data(), Frames);
      Scale(Ints.data(), static_cast<size_t>(Count) * static_cast<size_t>(ChannelCount), 0x1p-31f, Interleaved);
      break;
    case Integers::None:
      Count = ReadFrames(Interleaved, Frames);
      break;
  }
  return static_cast<size_t>(Count);
}

void SoundFileReader::Seek(int64_t Frame) {
  if (!CanSeek) throw AnalysisError(Path + ": the recording cannot be read from a chosen point.");
  if (sf_seek(File, static_cast<sf_count_t>(Frame), SEEK_SET) < 0)
    throw AnalysisError(Path + ": cannot be read from frame " + std::to_string(Frame) + " (" +
                        Reason(File) + ").");
}

void SayOnStandardError(const std::string& Text) {
  const std::lock_guard Guard(StandardErrorLock());
  std::fputs(Text.c_str(), stderr);
  std::fflush(stderr);
}

void WriteMonoWav(const std::string& Path, const std::vector<float>& Samples, double SampleRate,
                  const std::optional<ClockTime>& Start) {
  SF_INFO Info{};
  Info.samplerate = static_cast<int>(std::lround(SampleRate));
  Info.channels = 1;
  Info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  // Encoded in memory, then written as every user file is: beside the target, which it
  // replaces once whole on the disk. A pipe or device at the name is refused unopened.
  MemoryFile Encoded;
  SF_VIRTUAL_IO Io = MemoryFile::Io();
  SNDFILE* File = sf_open_virtual(&Io, SFM_WRITE, &Info, &Encoded);
  if (File == nullptr)
    throw AnalysisError(Path + ": cannot be written (" + Reason(nullptr) + ").");
  if (Start) {
    SF_BROADCAST_INFO Broadcast{};
    const std::string Iso = Start->IsoText();  // "2026-12-16T23:00:00..."
    std::memcpy(Broadcast.origination_date, Iso.data(), 10);
    std::memcpy(Broadcast.origination_time, Iso.data() + 11, 8);
    const std::string Description = BroadcastOffsetText(*Start);
    std::memcpy(Broadcast.description, Description.data(), std::min(Description.size(), sizeof Broadcast.description));
    sf_command(File, SFC_SET_BROADCAST_INFO, &Broadcast, sizeof Broadcast);
  }
  const sf_count_t Count = static_cast<sf_count_t>(Samples.size());
  const bool Complete = sf_writef_float(File, Samples.data(), Count) == Count;
  const std::string Why = Reason(File);
  if (sf_close(File) != 0 || !Complete)
    throw AnalysisError(Path + ": cannot be written (" + Why + ").");
  ReplacingFile Target;
  int Error = Target.Open(Path);
  if (Error == 0) Error = Target.Write({std::as_bytes(std::span(Encoded.Bytes))});
  if (Error == 0) Error = Target.Commit();
  if (Error != 0)
    throw AnalysisError(Path + ": cannot be written (" + WriteFailureText(Path, Error) +
                        "); an existing file of that name is kept. Choose a new name, or a "
                        "folder with room that you may write to.");
}
