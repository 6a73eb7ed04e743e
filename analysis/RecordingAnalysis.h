#pragma once
// A whole recording analysed: from a sound file (streamed) or from samples in memory
// (a microphone recording), to its spectrum and the peaks in a band.

#include <functional>
#include <string>
#include <vector>

#include "analysis/PeakFinder.h"
#include "analysis/WelchSpectrum.h"

struct RecordingAnalysis {
  double SampleRate = 0;  // of the recording
  double Seconds = 0;     // its length
  PowerSpectrum Spectrum;
  std::vector<SpectrumPeak> Peaks;
};

// Told the fraction done (0 to 1) now and then; answers false to stop the analysis,
// which then throws AnalysisCancelled.
using AnalysisProgress = std::function<bool(double Fraction)>;

// Throws AnalysisError naming the file when it cannot be read, holds no sound, is too
// short, or its sample rate cannot hold the band.
RecordingAnalysis AnalyseFile(const std::string& Path, const PeakSearch& Search,
                              const AnalysisProgress& Progress = {});

// The same for a mono recording in memory; Name stands for the file in messages.
RecordingAnalysis AnalyseSamples(const std::vector<float>& Mono, double SampleRate,
                                 const PeakSearch& Search, const std::string& Name,
                                 const AnalysisProgress& Progress = {});
