// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/analysis/SyntheticRecording.h"

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <random>

std::vector<float> SyntheticRecording::Samples() const {
  const size_t Frames = static_cast<size_t>(std::lround(Seconds * SampleRate));
  const size_t Count = Channels.size();
  std::vector<float> Result(Frames * Count);
  std::mt19937_64 Generator(20261216);
  std::normal_distribution<double> Noise(0, NoiseRms > 0 ? NoiseRms : 1);
  for (size_t Frame = 0; Frame < Frames; ++Frame) {
    const double Time = static_cast<double>(Frame) / SampleRate;
    for (size_t Channel = 0; Channel < Count; ++Channel) {
      double Value = NoiseRms > 0 ? Noise(Generator) : 0;
      for (const Tone& T : Channels[Channel])
        Value += T.Amplitude * std::sin(2 * std::numbers::pi * T.FrequencyHz * Time + 0.3 * Channel);
      Result[Frame * Count + Channel] = static_cast<float>(Value);
    }
  }
  return Result;
}

bool WriteRecording(const std::string& Path, const SyntheticRecording& Recording, int Format) {
  SF_INFO Info{};
  Info.samplerate = Recording.SampleRate;
  Info.channels = static_cast<int>(Recording.Channels.size());
  Info.format = Format;
  if (!sf_format_check(&Info)) return false;
  SNDFILE* File = sf_open(Path.c_str(), SFM_WRITE, &Info);
  if (File == nullptr) return false;
  const std::vector<float> Samples = Recording.Samples();
  const sf_count_t Frames = static_cast<sf_count_t>(Samples.size()) / Info.channels;
  const bool Written = sf_writef_float(File, Samples.data(), Frames) == Frames;
  return sf_close(File) == 0 && Written;
}

int Wav16() { return SF_FORMAT_WAV | SF_FORMAT_PCM_16; }
int Flac16() { return SF_FORMAT_FLAC | SF_FORMAT_PCM_16; }

double Dbfs(double Amplitude) { return 20 * std::log10(Amplitude); }

void WriteFloatWav(const std::string& Path, const std::vector<float>& Samples, int SampleRate) {
  SF_INFO Info{};
  Info.samplerate = SampleRate;
  Info.channels = 1;
  Info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* File = sf_open(Path.c_str(), SFM_WRITE, &Info);
  if (File == nullptr) return;
  sf_writef_float(File, Samples.data(), static_cast<sf_count_t>(Samples.size()));
  sf_close(File);
}
