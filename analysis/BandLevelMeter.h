// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Third-octave band levels of one channel of a stream, fed block by block (a file being
// read or a microphone): the samples are decimated to about 1 kHz, each band of
// HumBands() is filtered (ThirdOctaveBands.h), and the squared filtered samples are
// - integrated over every second ("1 s Leq": plain averages over whole seconds) and
//   over every interval of a chosen length, for the levels over time;
// - time weighted Fast and Slow (TimeWeighting.h) and, from the statistics' start on,
//   counted into each band's LevelStatistics (Leq, Lmax of the 1 s Leq, LZFmax, LZSmax,
//   percentile levels of the Fast level).
//
// The statistics start with the first whole second after the filters have settled
// (StatisticsStartSecond()); the Fast and Slow averages then start from the 1 s Leq of
// the second before, so that a recording that begins during a steady hum shows no
// start-up. A second in which a sample reaches full scale is overloaded
// (OverloadSeconds.h) and left out of the statistics unless they keep overloaded seconds;
// the filters then ring as after a start, so the statistics start again after it as
// they start at the beginning (the StatisticsStartSecond() seconds after it are left out
// too).
//
// Memory grows by one value per band and second (and per interval), about 200 kB for an
// eight-hour night, and by the ten Fast samples per band and second of FastLevels(), 4 MB
// for the night; the statistics stay at about 30 kB a band.
//
// Mean squares are those of the samples (full scale 1): a sine of peak amplitude A in
// the band gives A^2 / 2. LevelScale turns them into levels.

#include <cstddef>
#include <functional>
#include <vector>

#include "analysis/Decimator.h"
#include "analysis/FastLevelRecord.h"
#include "analysis/LevelStatistics.h"
#include "analysis/OverloadSeconds.h"
#include "analysis/ThirdOctaveBands.h"
#include "analysis/TimeWeighting.h"

struct MeterSettings {
  double IntervalSeconds = 1;  // above 0: the length of the values of IntervalMeanSquares()
  float FullScale = 1;         // the magnitude of a sample at full scale (OverloadSeconds.h)
  bool KeepOverloaded = false; // count overloaded seconds into the statistics too
  // Empty, or one power gain per band of HumBands() by which every filtered square of the
  // band is multiplied before it is counted: a microphone's correction (MicrophoneCorrection.h).
  std::vector<double> BandGains;
};

class BandLevelMeter {
 public:
  BandLevelMeter(double InputRate, const MeterSettings& Settings = {});

  // Samples of the measured channel, at InputRate.
  void Push(const float* Samples, size_t Count);
  // After the last Push: takes in the last samples still in the decimation filter and
  // closes the last interval when it holds samples (it then covers less than
  // IntervalSeconds). A second that is not complete is left out of SecondMeanSquares()
  // and of the statistics.
  void Finish();

  static size_t BandCount() { return HumBands().size(); }
  // The first second counted into the statistics: the first that starts once
  // FilterSettlingSeconds() have passed (second 3). A stream shorter than this and one
  // second more has no statistics.
  static size_t StatisticsStartSecond();
  // False for a band the input rate cannot hold (its upper edge above a quarter of the
  // analysis rate); its values are then 0.
  bool Measured(size_t Band) const { return Band < Filters.size(); }

  // Per complete second, band after band: [Second * BandCount() + Band].
  const std::vector<float>& SecondMeanSquares() const { return Seconds.Values; }
  // Per interval, band after band: [Interval * BandCount() + Band]; empty while the
  // intervals are streamed.
  const std::vector<float>& IntervalMeanSquares() const { return Intervals.Values; }
  double IntervalSeconds() const { return Settings.IntervalSeconds; }
  // Of the seconds counted, per band of HumBands() (empty for a band not measured).
  const LevelStatistics& Statistics(size_t Band) const { return BandStatistics[Band]; }
  const OverloadSeconds& Overloads() const { return Overload; }
  // The Fast level of every band in every complete second (FastLevelRecord.h), for
  // statistics over chosen seconds.
  const FastLevelRecord& FastLevels() const { return FastRecord; }
  // Per complete second: whether it is counted into the statistics (settled, and not left
  // out for an overload).
  const std::vector<bool>& SecondsCounted() const { return CountedSeconds; }
  bool KeepsOverloaded() const { return Settings.KeepOverloaded; }
  // The factor on the band's mean squares (MeterSettings::BandGains), 1 without one.
  double BandGain(size_t Band) const { return Settings.BandGains.empty() ? 1 : Settings.BandGains[Band]; }
  double InputRate() const { return Decimate.OutputRate() * static_cast<double>(Decimate.Factor()); }

  // Told an interval's number (from 0) and its BandCount() mean squares as it closes.
  using IntervalSink = std::function<void(const BandLevelMeter& Meter, size_t Interval, const float* MeanSquares)>;
  // From now on each interval closed goes to Sink and is not kept, so that the memory of
  // short intervals over a long recording stays small.
  void StreamIntervals(IntervalSink Sink);
  // The duration pushed, in seconds of the input.
  double SecondsPushed() const;

 private:
  // Sums of squares per band over runs of Length analysis frames. Length need not be
  // whole: value k ends at frame round((k + 1) * Length), so that the values keep in step
  // with the clock over a whole night.
  struct Integrator {
    double Length = 1;
    size_t Closed = 0;  // values made
    size_t First = 0;   // the first frame of the value being summed
    size_t Frames = 0;  // frames summed into it
    std::vector<double> Sums;
    std::vector<float> Values;
    size_t Room() const;  // frames until the value being summed is complete
    void Close(size_t BandCount);
  };
  void IntegrateDecimated();  // the samples in Decimated, up to the input's length
  void Integrate(const float* Samples, size_t Count);
  void CloseSecond();
  void CloseInterval();  // and hands it to the sink, when there is one

  Decimator Decimate;
  MeterSettings Settings;
  std::vector<BandPassFilter> Filters;  // of the measured bands
  std::vector<TimeWeightedBand> Weighted;  // of the measured bands
  std::vector<LevelStatistics> BandStatistics;
  FastLevelRecord FastRecord;
  std::vector<bool> CountedSeconds;
  OverloadSeconds Overload;
  size_t CountedFrom;  // the first second counted after the start or the last overload left out
  Integrator Seconds, Intervals;
  double TenthLength;       // analysis frames: the Fast level is sampled at the end of each
  size_t TenthsSampled = 0;
  size_t TenthRoom() const;  // frames until the next Fast sample
  size_t InputFrames = 0;
  size_t DecimatedFrames = 0;  // integrated
  std::vector<float> Decimated;
  std::vector<double> Squares;
  IntervalSink Streamed;
};
