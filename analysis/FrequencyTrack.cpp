// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/FrequencyTrack.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "analysis/AnalysisError.h"
#include "analysis/PeakReport.h"
#include "analysis/RecordingPass.h"
#include "analysis/WelchSpectrum.h"

namespace {

// The refinement stops when its three frequencies lie this close, in Hz.
constexpr double FinestStepHz = 1e-4;
// A step shorter than this many samples at the analysis rate holds no useful spectrum.
constexpr size_t MinStepFrames = 64;

// The magnitude of the transform of Windowed at Hz (a DFT at any frequency). The phasor
// turns sample by sample and is set anew from the exact angle every 1024 samples.
double MagnitudeAt(const std::vector<double>& Windowed, double Rate, double Hz) {
  const double Omega = -2 * std::numbers::pi * Hz / Rate;
  const std::complex<double> Turn = std::polar(1.0, Omega);
  std::complex<double> Sum = 0, Phasor = 1;
  for (size_t N = 0; N < Windowed.size(); ++N) {
    if (N % 1024 == 0) Phasor = std::polar(1.0, Omega * static_cast<double>(N));
    Sum += Windowed[N] * Phasor;
    Phasor *= Turn;
  }
  return std::abs(Sum);
}

double Decibels(double Magnitude) { return 20 * std::log10(std::max(Magnitude, 1e-15)); }

// The frequency near Hz where the magnitude of the windowed transform is highest: a
// parabola through the dB magnitudes at three frequencies Delta apart moves to its top,
// and Delta shrinks, until it is below FinestStepHz. Stays within Reach of Hz.
double RefinedFrequency(const std::vector<double>& Windowed, double Rate, double Hz, double Reach) {
  double Centre = Hz;
  double Delta = 0.25 * Reach;
  for (int Round = 0; Round < 60 && Delta >= FinestStepHz; ++Round) {
    const double Left = Decibels(MagnitudeAt(Windowed, Rate, Centre - Delta));
    const double Middle = Decibels(MagnitudeAt(Windowed, Rate, Centre));
    const double Right = Decibels(MagnitudeAt(Windowed, Rate, Centre + Delta));
    if (Middle >= Left && Middle >= Right) {
      const double Curvature = Left - 2 * Middle + Right;
      if (Curvature < 0) Centre += 0.5 * (Left - Right) / Curvature * Delta;
      Delta *= 0.2;
    } else {
      Centre += Right > Left ? Delta : -Delta;
    }
    Centre = std::clamp(Centre, Hz - Reach, Hz + Reach);
  }
  return Centre;
}

}  // namespace

FrequencyTracker::FrequencyTracker(double Rate, int Channels, const TrackSearch& Search,
                                   const std::string& Name)
    : Asked(Search),
      Measuring(static_cast<size_t>(std::max(0, Search.Channel - 1))),
      Decimate(Rate, DecimationFactorFor(Rate, Search.ToHz), Search.ToHz),
      StepFrames(static_cast<size_t>(std::llround(Search.StepSeconds * Decimate.OutputRate()))) {
  if (Search.Channel < 1 || Search.Channel > Channels)
    throw AnalysisError(Name + ": the recording has no channel " + std::to_string(Search.Channel) +
                        " (it has " + std::to_string(Channels) + ")");
  if (!(Search.FromHz >= 0 && Search.ToHz > Search.FromHz))
    throw AnalysisError(Name + ": the lines are tracked in no band (" +
                        FixedPoint(Search.FromHz, 2) + " to " + FixedPoint(Search.ToHz, 2) +
                        " Hz)");
  if (Search.ToHz >= Rate / 2)
    throw AnalysisError(Name + ": its sample rate of " + FixedPoint(Rate, 0) +
                        " Hz cannot hold lines up to " + FixedPoint(Search.ToHz, 0) + " Hz");
  if (!(Search.StepSeconds > 0) || StepFrames < MinStepFrames)
    throw AnalysisError(Name + ": a step of " + FixedPoint(Search.StepSeconds, 3) +
                        " s is too short to track in");
  Decimate.Start();
}

void FrequencyTracker::Push(const float* const* Channel, size_t Count) {
  Decimate.Push(Channel[Measuring], Count, Pending);
  MeasureCompleteSteps();
}

void FrequencyTracker::Finish() {
  Decimate.Finish(Pending);
  MeasureCompleteSteps();
  if (Pending.size() >= std::max(MinStepFrames, StepFrames / 2)) MeasureStep(Pending.size());
  Pending.clear();
}

void FrequencyTracker::MeasureCompleteSteps() {
  while (Pending.size() >= StepFrames) {
    MeasureStep(StepFrames);
    Pending.erase(Pending.begin(), Pending.begin() + static_cast<std::ptrdiff_t>(StepFrames));
  }
}

void FrequencyTracker::MeasureStep(size_t Count) {
  const double Rate = Decimate.OutputRate();
  WelchSpectrum Spectrum(Rate, Count);
  Spectrum.Push(Pending.data(), Count);
  const PowerSpectrum Levels = Spectrum.Average();
  PeakSearch Search;
  Search.FromHz = Asked.FromHz;
  Search.ToHz = Asked.ToHz;
  Search.MaxCount = Asked.MaxPeaks;
  Search.MinProminenceDb = Asked.MinProminenceDb;
  StepPeaks Step;
  Step.StartSeconds = Measured.empty() ? 0 : Measured.back().StartSeconds + Measured.back().Seconds;
  Step.Seconds = static_cast<double>(Count) / Rate;
  Step.Peaks = FindPeaks(Levels, Search);
  // The Hann window the spectrum used, and the samples through it, for the level.
  std::vector<double> Windowed(Count);
  double WindowSum = 0;
  for (size_t N = 0; N < Count; ++N) {
    const double Weight = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(N) /
                                               static_cast<double>(Count));
    Windowed[N] = Weight * Pending[N];
    WindowSum += Weight;
  }
  // The sine window, for the frequency (see the header).
  std::vector<double> Sine(Count);
  for (size_t N = 0; N < Count; ++N)
    Sine[N] = Pending[N] * std::sin(std::numbers::pi * (static_cast<double>(N) + 0.5) /
                                    static_cast<double>(Count));
  for (SpectrumPeak& Peak : Step.Peaks) {
    Peak.FrequencyHz = RefinedFrequency(Sine, Rate, Peak.FrequencyHz, Levels.ResolutionHz);
    // A sine of amplitude A gives a magnitude of A * WindowSum / 2 at its frequency.
    const double Level = Decibels(2 * MagnitudeAt(Windowed, Rate, Peak.FrequencyHz) / WindowSum);
    Peak.ProminenceDb += Level - Peak.LevelDbfs;
    Peak.LevelDbfs = Level;
  }
  Measured.push_back(std::move(Step));
}

FrequencyTrack TrackNear(const std::vector<StepPeaks>& Steps, double Hz, double ToleranceHz,
                         double MinProminenceDb) {
  FrequencyTrack Track;
  double Last = Hz;
  for (const StepPeaks& Step : Steps) {
    TrackPoint Point{Step.StartSeconds, Step.Seconds, std::nullopt};
    for (const SpectrumPeak& Peak : Step.Peaks)
      if (std::abs(Peak.FrequencyHz - Last) <= ToleranceHz &&
          Peak.ProminenceDb >= MinProminenceDb &&
          (!Point.Peak ||
           std::abs(Peak.FrequencyHz - Last) < std::abs(Point.Peak->FrequencyHz - Last)))
        Point.Peak = Peak;
    if (Point.Peak) Last = Point.Peak->FrequencyHz;
    Track.push_back(Point);
  }
  return Track;
}

std::optional<double> MedianFrequency(const FrequencyTrack& Track) {
  std::vector<double> Found;
  for (const TrackPoint& Point : Track)
    if (Point.Peak) Found.push_back(Point.Peak->FrequencyHz);
  if (Found.empty()) return std::nullopt;
  return MedianOf(std::move(Found));
}

double MedianOf(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const size_t Half = Values.size() / 2;
  return Values.size() % 2 == 1 ? Values[Half] : 0.5 * (Values[Half - 1] + Values[Half]);
}

RecordingSteps TrackRecording(const std::string& Path, const TrackSearch& Search,
                              const AnalysisProgress& Progress) {
  const std::unique_ptr<RecordingReader> Reader = OpenRecording(Path);
  FrequencyTracker Tracker(Reader->SampleRate(), Reader->Channels(), Search, Path);
  RecordingPass Pass(*Reader, Path);
  Pass.Add(Tracker);
  Pass.Run(Progress);
  return {Tracker.Steps(), Pass.CleanerNotes()};
}

std::vector<double> StrongestLines(const std::vector<StepPeaks>& Steps, size_t Count,
                                   double ToleranceHz) {
  std::vector<SpectrumPeak> Candidates;
  for (const StepPeaks& Step : Steps)
    Candidates.insert(Candidates.end(), Step.Peaks.begin(), Step.Peaks.end());
  std::stable_sort(
      Candidates.begin(), Candidates.end(),
      [](const SpectrumPeak& A, const SpectrumPeak& B) { return A.LevelDbfs > B.LevelDbfs; });
  std::vector<double> Lines;
  std::vector<double> Tried;  // lines followed and found too seldom
  const auto Near = [ToleranceHz](const std::vector<double>& Known, double Hz) {
    return std::any_of(Known.begin(), Known.end(),
                       [&](double Each) { return std::abs(Each - Hz) <= ToleranceHz; });
  };
  for (const SpectrumPeak& Peak : Candidates) {
    if (Lines.size() == Count) break;
    if (Near(Lines, Peak.FrequencyHz) || Near(Tried, Peak.FrequencyHz)) continue;
    const FrequencyTrack Track = TrackNear(Steps, Peak.FrequencyHz, ToleranceHz);
    const size_t Found =
        static_cast<size_t>(std::count_if(Track.begin(), Track.end(), [](const TrackPoint& Point) {
          return Point.Peak.has_value();
        }));
    const std::optional<double> Median = MedianFrequency(Track);
    if (2 * Found >= Steps.size() && Median && !Near(Lines, *Median))
      Lines.push_back(*Median);
    else
      Tried.push_back(Peak.FrequencyHz);
  }
  return Lines;
}
