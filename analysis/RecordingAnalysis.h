// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole recording analysed: from a sound file (streamed) or from samples in memory
// (a microphone recording), to its spectrum and the peaks in a band. A recording of
// several channels gives the average of their spectra's powers.

#include <functional>
#include <string>
#include <vector>

#include <memory>

#include "analysis/MicrophoneResponse.h"
#include "analysis/PassConsumer.h"
#include "analysis/PeakFinder.h"
#include "analysis/SpectrumAnalyser.h"
#include "analysis/WelchSpectrum.h"

// The narrowest band analysed, in Hz: a few times the finest resolution.
constexpr double MinBandWidthHz = 1;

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

class RecordingPass;

// The spectrum and peaks as a RecordingPass measures them: one Welch spectrum per
// channel, their powers averaged (so channels in anti-phase do not cancel).
class PeakMeasure : public PassConsumer {
 public:
  // Rate in Hz; Frames: those the recording announces (they set the window length).
  // Throws AnalysisError naming Name when the recording holds no frames or the band is
  // no band (see AnalyseFile), before any filter is built. With Microphone (kept by the
  // caller), its response corrects the spectrum before the peaks are found.
  PeakMeasure(double Rate, int Channels, double Frames, const PeakSearch& Search, const std::string& Name,
              const MicrophoneResponse* Microphone = nullptr);

  void Push(const float* const* Channel, size_t Count) override;
  void Finish() override {}

  // After Pass has run. Throws AnalysisError when the recording was too short for a
  // spectrum, or held too many unusable samples.
  RecordingAnalysis Result(const RecordingPass& Pass) const;

 private:
  double Rate;
  std::string Name;
  std::vector<std::string> Notes;  // of the band (before it: CheckedBand writes them)
  PeakSearch Band;
  const MicrophoneResponse* Microphone;
  std::vector<std::unique_ptr<SpectrumAnalyser>> Analysers;  // one per channel
};

// Throws AnalysisError naming the file when it cannot be read, holds no sound or too many
// unusable samples, is too short, or when the band is no band (not numbers, narrower than
// MinBandWidthHz, or above half the sample rate), which is checked before any filter is
// built.
// With Microphone, its response corrects the spectrum before the peaks are found.
RecordingAnalysis AnalyseFile(const std::string& Path, const PeakSearch& Search,
                              const AnalysisProgress& Progress = {},
                              const MicrophoneResponse* Microphone = nullptr);

// A lossy recording's note on how far its peaks' levels hold: from its strongest peak down.
void NoteLossyPeaks(RecordingAnalysis& Analysis);

// The same for a mono recording in memory; Name stands for the file in messages.
RecordingAnalysis AnalyseSamples(const std::vector<float>& Mono, double SampleRate,
                                 const PeakSearch& Search, const std::string& Name,
                                 const AnalysisProgress& Progress = {});
