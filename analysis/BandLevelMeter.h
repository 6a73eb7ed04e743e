#pragma once
// Third-octave band levels of a stream, fed block by block (a file being read or a
// microphone): the samples are decimated to about 1 kHz, each band of HumBands() is
// filtered (ThirdOctaveBands.h), and the filtered mean squares are integrated over every
// second ("1 s Leq": plain averages over whole seconds, no exponential time weighting),
// over every interval of a chosen length and over the whole stream. Memory grows by one
// value per band and second (and per interval), about 200 kB for an eight-hour night.
//
// Mean squares are those of the samples (full scale 1): a sine of peak amplitude A in
// the band gives A^2 / 2. LevelScale turns them into levels.

#include <cstddef>
#include <vector>

#include "analysis/Decimator.h"
#include "analysis/ThirdOctaveBands.h"

class BandLevelMeter {
 public:
  // IntervalSeconds > 0: the length of the values of IntervalMeanSquares().
  BandLevelMeter(double InputRate, double IntervalSeconds = 1);

  void Push(const float* Samples, size_t Count);
  // After the last Push: takes in the last samples still in the decimation filter and
  // closes the last interval when it holds samples (it then covers less than
  // IntervalSeconds). A second that is not complete is left out of SecondMeanSquares().
  void Finish();
  // After Finish: multiplies every mean square of each band (seconds, intervals, the
  // total) by Gains[Band], one per band: a microphone's correction.
  void ScaleBands(const std::vector<double>& Gains);

  static size_t BandCount() { return HumBands().size(); }
  // False for a band the input rate cannot hold (its upper edge above a quarter of the
  // analysis rate); its values are then 0.
  bool Measured(size_t Band) const { return Band < Filters.size(); }

  // Per complete second, band after band: [Second * BandCount() + Band].
  const std::vector<float>& SecondMeanSquares() const { return Seconds.Values; }
  // Per interval, band after band: [Interval * BandCount() + Band].
  const std::vector<float>& IntervalMeanSquares() const { return Intervals.Values; }
  double IntervalSeconds() const { return IntervalLength; }
  // Over everything pushed, per band.
  std::vector<double> TotalMeanSquares() const;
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
  void IntegrateDecimated();  // the samples in Decimated
  void Integrate(const float* Samples, size_t Count);

  Decimator Decimate;
  double IntervalLength;
  std::vector<BandPassFilter> Filters;  // of the measured bands
  Integrator Seconds, Intervals;
  std::vector<double> Totals;
  size_t TotalFrames = 0;
  size_t InputFrames = 0;
  std::vector<float> Decimated;
};
