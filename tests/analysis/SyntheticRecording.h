// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Synthetic recordings for the analysis tests: sines per channel plus seeded white
// noise, written with libsndfile in any of its formats.

#include <string>
#include <vector>

struct Tone {
  double FrequencyHz;
  double Amplitude;  // peak, full scale 1
};

struct SyntheticRecording {
  double Seconds = 10;
  int SampleRate = 44100;
  std::vector<std::vector<Tone>> Channels{{}};  // the tones of each channel
  double NoiseRms = 0;                           // white noise, the same level on each channel

  // The interleaved samples.
  std::vector<float> Samples() const;
};

// libsndfile format codes (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...); answers false when the
// library cannot write that format.
bool WriteRecording(const std::string& Path, const SyntheticRecording& Recording, int Format);

// Writes mono Samples as they are (also NaN and infinities) into a 32-bit float WAV file.
void WriteFloatWav(const std::string& Path, const std::vector<float>& Samples, int SampleRate);

// The level in dBFS of a sine of this peak amplitude.
double Dbfs(double Amplitude);

// The format of a 16-bit WAV file.
int Wav16();
// The format of a 16-bit FLAC file.
int Flac16();
