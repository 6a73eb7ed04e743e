#pragma once
// A whole recording analysed: from a sound file (streamed) or from samples in memory
// (a microphone recording), to its spectrum and the peaks in a band.

#include <functional>
#include <string>
#include <vector>

#include "analysis/MicrophoneResponse.h"
#include "analysis/PeakFinder.h"
#include "analysis/WelchSpectrum.h"

// The narrowest band analysed, in Hz: a few times the finest resolution.
constexpr double MinBandWidthHz = 1;
// Samples beyond this magnitude (60 dB above full scale), and those that are not numbers,
// hold no sound; up to this fraction of a recording's samples they are set to silence
// with a note, beyond it the recording is refused.
constexpr float MaxSampleMagnitude = 1000;
constexpr double MaxUnusableSampleFraction = 0.001;

struct RecordingAnalysis {
  double SampleRate = 0;  // of the recording
  double Seconds = 0;     // its length
  PowerSpectrum Spectrum;
  std::vector<SpectrumPeak> Peaks;
  // What was changed to analyse it, as sentences: the band cut at half the sample rate,
  // samples set to silence.
  std::vector<std::string> Notes;
};

// Told the fraction done (0 to 1) now and then; answers false to stop the analysis,
// which then throws AnalysisCancelled.
using AnalysisProgress = std::function<bool(double Fraction)>;

// Throws AnalysisError naming the file when it cannot be read, holds no sound or too many
// unusable samples, is too short, or when the band is no band (not numbers, narrower than
// MinBandWidthHz, or above half the sample rate), which is checked before any filter is
// built.
// With Microphone, its response corrects the spectrum before the peaks are found.
RecordingAnalysis AnalyseFile(const std::string& Path, const PeakSearch& Search,
                              const AnalysisProgress& Progress = {},
                              const MicrophoneResponse* Microphone = nullptr);

// The same for a mono recording in memory; Name stands for the file in messages.
RecordingAnalysis AnalyseSamples(const std::vector<float>& Mono, double SampleRate,
                                 const PeakSearch& Search, const std::string& Name,
                                 const AnalysisProgress& Progress = {});
