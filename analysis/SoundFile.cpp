#include "analysis/SoundFile.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>

#include "analysis/AnalysisError.h"

namespace {

// libsndfile's reason without its closing full stop, to fit inside a sentence.
std::string Reason(SNDFILE* File) {
  std::string Text = sf_strerror(File);
  while (!Text.empty() && (Text.back() == '.' || Text.back() == ' ')) Text.pop_back();
  return Text;
}

}  // namespace

SoundFileReader::SoundFileReader(const std::string& Path) : Path(Path) {
  SF_INFO Info{};
  File = sf_open(Path.c_str(), SFM_READ, &Info);
  if (File == nullptr)
    throw AnalysisError(Path + ": cannot be read as a recording (" + Reason(nullptr) + ").");
  Rate = Info.samplerate;
  ChannelCount = Info.channels;
  FrameCount = Info.frames;
  if (Rate <= 0 || ChannelCount <= 0) {
    sf_close(File);
    throw AnalysisError(Path + ": the file gives no sample rate or channels.");
  }
  // Normalised floats: a full-scale integer sample reads 1.0 whatever the format.
  sf_command(File, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
}

SoundFileReader::~SoundFileReader() { sf_close(File); }

size_t SoundFileReader::ReadMono(std::vector<float>& Mono) {
  const size_t Wanted = Mono.size();
  if (ChannelCount == 1) {
    const sf_count_t Read = sf_readf_float(File, Mono.data(), static_cast<sf_count_t>(Wanted));
    if (Read < 0 || sf_error(File) != SF_ERR_NO_ERROR)
      throw AnalysisError(Path + ": read error (" + Reason(File) + ").");
    return static_cast<size_t>(Read);
  }
  Interleaved.resize(Wanted * static_cast<size_t>(ChannelCount));
  const sf_count_t Read =
      sf_readf_float(File, Interleaved.data(), static_cast<sf_count_t>(Wanted));
  if (Read < 0 || sf_error(File) != SF_ERR_NO_ERROR)
    throw AnalysisError(Path + ": read error (" + Reason(File) + ").");
  const float Scale = 1.0f / static_cast<float>(ChannelCount);
  const float* Frame = Interleaved.data();
  for (sf_count_t I = 0; I < Read; ++I) {
    float Sum = 0;
    for (int Channel = 0; Channel < ChannelCount; ++Channel) Sum += Frame[Channel];
    Mono[static_cast<size_t>(I)] = Sum * Scale;
    Frame += ChannelCount;
  }
  return static_cast<size_t>(Read);
}

void WriteMonoWav(const std::string& Path, const std::vector<float>& Samples, double SampleRate) {
  SF_INFO Info{};
  Info.samplerate = static_cast<int>(std::lround(SampleRate));
  Info.channels = 1;
  Info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* File = sf_open(Path.c_str(), SFM_WRITE, &Info);
  if (File == nullptr)
    throw AnalysisError(Path + ": cannot be written (" + Reason(nullptr) + ").");
  const sf_count_t Count = static_cast<sf_count_t>(Samples.size());
  const bool Complete = sf_writef_float(File, Samples.data(), Count) == Count;
  const std::string Why = Reason(File);
  const bool Closed = sf_close(File) == 0;
  if (!Complete || !Closed) {
    std::remove(Path.c_str());  // no half-written recording is left behind
    throw AnalysisError(Path + ": cannot be written (" + Why + ").");
  }
}
