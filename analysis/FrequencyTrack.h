// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frequency of the hum's peaks over time: every step of a recording (10 s unless
// chosen) gets its own spectrum, its peaks are found as in the whole recording's spectrum
// and each is refined by a zoomed transform; a track follows one line from step to step.
//
// Precision: the peaks are found in the step's Hann-windowed spectrum (zero-padded to
// twice its length); a peak's frequency is then where the magnitude of the step's
// transform through a sine window is highest (close to the most likely frequency of one
// tone in white noise, while the window's side lobes, falling by 12 dB per octave, keep
// other lines from pulling it), found by evaluating that transform (a zoomed DFT) at ever
// closer frequencies around the peak until they lie 0.0001 Hz apart; its level is that of
// the Hann-windowed transform there. On a tone standing 20 dB above the floor of a 10 s
// step the RMS error over the steps is within TrackPrecisionHz (it falls with the square
// root of the prominence and with the step's length to the power 1.5); a clean tone is
// found to 0.0005 Hz. Two lines closer than two resolution bins (0.2 Hz at 10 s) are seen
// as one.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Decimator.h"
#include "analysis/PassConsumer.h"
#include "analysis/PeakFinder.h"
#include "analysis/RecordingAnalysis.h"

// The precision the tracks are measured to (see above), in Hz.
constexpr double TrackPrecisionHz = 0.005;

// A step's peak of noise seldom stands this far above the floor (of the bins within half
// a hertz of a line, in about one step of fifty at 10 s), in dB.
constexpr double TrackProminenceDb = 10;

struct TrackSearch {
  double StepSeconds = 10;  // > 0
  double FromHz = 10;
  double ToHz = 250;  // holds the mains harmonics up to 200 Hz
  // The peaks kept (and refined) of each step: at most MaxPeaks, none below
  // MinProminenceDb.
  size_t MaxPeaks = 64;
  double MinProminenceDb = TrackProminenceDb;
  int Channel = 1;  // the one tracked, 1 for the first
};

// The peaks of one step, strongest first; frequencies refined (see above).
struct StepPeaks {
  double StartSeconds = 0;  // from the start of the recording
  double Seconds = 0;       // the step's length (the last one may be shorter)
  std::vector<SpectrumPeak> Peaks;
};

// The steps' peaks as a RecordingPass measures them, one channel of the recording.
class FrequencyTracker : public PassConsumer {
 public:
  // Rate in Hz. Throws AnalysisError naming Name when the recording has no such channel
  // or its rate cannot hold the band (ToHz below half of it), or the band or step
  // is no band or step.
  FrequencyTracker(double Rate, int Channels, const TrackSearch& Search, const std::string& Name);

  void Push(const float* const* Channel, size_t Count) override;
  // The last step is kept when it holds at least half a step.
  void Finish() override;

  const std::vector<StepPeaks>& Steps() const { return Measured; }
  const TrackSearch& Search() const { return Asked; }

 private:
  void MeasureCompleteSteps();
  void MeasureStep(size_t Count);  // the first Count samples of Pending

  TrackSearch Asked;
  size_t Measuring;  // 0-based channel
  Decimator Decimate;
  size_t StepFrames;  // at the decimated rate
  std::vector<float> Pending;
  std::vector<StepPeaks> Measured;
};

// A recording's steps, read in one pass of its own.
struct RecordingSteps {
  std::vector<StepPeaks> Steps;
  std::vector<std::string> Notes;  // samples set to silence
};

// Throws AnalysisError naming the file when it cannot be read, holds too many unusable
// samples or cannot give the band or channel (see FrequencyTracker); AnalysisCancelled
// when Progress answered false.
RecordingSteps TrackRecording(const std::string& Path, const TrackSearch& Search,
                              const AnalysisProgress& Progress = {});

// One step of a track: the line's peak in it, if it was found.
struct TrackPoint {
  double StartSeconds = 0;
  double Seconds = 0;
  std::optional<SpectrumPeak> Peak;
};

using FrequencyTrack = std::vector<TrackPoint>;

// The line that starts near Hz, followed through the steps: in each step the peak
// nearest the frequency it last had, when it lies within ToleranceHz of it and stands at
// least MinProminenceDb above its floor.
FrequencyTrack TrackNear(const std::vector<StepPeaks>& Steps, double Hz, double ToleranceHz = 0.5,
                         double MinProminenceDb = TrackProminenceDb);

// The lines that the steps hold most strongly, strongest first: from the strongest peak
// of any step down, each peak's line is followed through the recording, and kept when it
// is found in at least half the steps and lies more than ToleranceHz from every line kept
// before it; at most Count. Their tracks are TrackNear(Steps, Hz) of each.
std::vector<double> StrongestLines(const std::vector<StepPeaks>& Steps, size_t Count,
                                   double ToleranceHz = 0.5);

// The median of Values (not empty): of an even count, the mean of the middle two.
double MedianOf(std::vector<double> Values);

// The median of the frequencies found, in Hz; none when the line was never found.
std::optional<double> MedianFrequency(const FrequencyTrack& Track);
