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

#include "analysis/AnalysisError.h"
#include "support/ReplacingFile.h"

namespace {

// libsndfile's reason without its closing full stop, to fit inside a sentence.
std::string Reason(SNDFILE* File) {
  std::string Text = sf_strerror(File);
  while (!Text.empty() && (Text.back() == '.' || Text.back() == ' ')) Text.pop_back();
  return Text;
}

// libmpg123, which decodes MP3 for libsndfile, writes its notes on a damaged stream
// ("Note: Trying to resync...") to standard error itself; the reader's own message says
// what went wrong instead. While one of these lives, standard error goes to /dev/null;
// the lock keeps readers on other threads from restoring it out of turn.
class DecoderNotesSilenced {
 public:
  DecoderNotesSilenced() : Guard(Lock()) {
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
  static std::mutex& Lock() {
    static std::mutex StandardErrorLock;
    return StandardErrorLock;
  }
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

// The magnitude a full-scale sample reaches as a normalised float: (2^(N-1) - 1) / 2^(N-1)
// for N-bit integer samples, 1 for floats and the lossy codings.
float FullScaleOf(int Format) {
  switch (Format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return 127.0f / 128;
    case SF_FORMAT_PCM_16:
      return 32767.0f / 32768;
    case SF_FORMAT_PCM_24:
      return static_cast<float>(8388607.0 / 8388608);
    case SF_FORMAT_PCM_32:
      return static_cast<float>(2147483647.0 / 2147483648.0);
    default:
      return 1;
  }
}

bool IsLossy(int Format) {
  switch (Format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
    case SF_FORMAT_VOX_ADPCM:
    case SF_FORMAT_G721_32:
    case SF_FORMAT_G723_24:
    case SF_FORMAT_G723_40:
      return true;
    default:
      return false;
  }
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
  Mpeg = (Info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
  CanSeek = Info.seekable != 0;
  Scale = FullScaleOf(Info.format);
  LossyCoding = IsLossy(Info.format);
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

size_t SoundFileReader::Read(float* Interleaved, size_t Frames) {
  std::optional<DecoderNotesSilenced> Quiet;
  if (Mpeg) Quiet.emplace();
  const sf_count_t Read = sf_readf_float(File, Interleaved, static_cast<sf_count_t>(Frames));
  if (Read < 0 || sf_error(File) != SF_ERR_NO_ERROR)
    throw AnalysisError(Path + ": read error (" + Reason(File) + ").");
  return static_cast<size_t>(Read);
}

void SoundFileReader::Seek(int64_t Frame) {
  if (!CanSeek || sf_seek(File, Frame, SEEK_SET) < 0)
    throw AnalysisError(Path + ": cannot be read from a chosen point (" + Reason(File) + ").");
}

void WriteMonoWav(const std::string& Path, const std::vector<float>& Samples, double SampleRate) {
  SF_INFO Info{};
  Info.samplerate = static_cast<int>(std::lround(SampleRate));
  Info.channels = 1;
  Info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // Encoded in memory, then written as every user file is: beside the target, which it
  // replaces once whole on the disk. A pipe or device at the name is refused unopened.
  MemoryFile Encoded;
  SF_VIRTUAL_IO Io = MemoryFile::Io();
  SNDFILE* File = sf_open_virtual(&Io, SFM_WRITE, &Info, &Encoded);
  if (File == nullptr)
    throw AnalysisError(Path + ": cannot be written (" + Reason(nullptr) + ").");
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
    throw AnalysisError(Path + ": cannot be written (" + std::strerror(Error) +
                        "); an existing file of that name is kept. Choose a new name, or a "
                        "folder with room that you may write to.");
}
