#pragma once
// A random amplitude envelope: a base level with randomly placed, randomly high and long
// peaks whose bell-shaped flanks wrap around the end of the sound, so that the looped
// sound has no seam. One 32-bit gain per sample.

#include <cstdint>
#include <vector>

class TWave;

class TEnvelope {
 public:
  std::vector<float> Left;
  std::vector<float> Right;
  int32_t SampleCount = 0;
  int32_t SampleRate = 0;
  double Duration = 0;
  double LastDuration = 0;
  int32_t PeakCount = 0;
  double PeaksPerSecond = 0;
  double MinHeight = 0;
  double MaxHeight = 0;
  double MinLength = 0;
  double MaxLength = 0;
  double MinTransition = 0;
  double MaxTransition = 0;
  double Speed = 0;
  bool Generated = false;

  void AdaptToWave(const TWave& Wave);
  void GenerateIfChanged(double PeaksPerSecond, double MinHeight, double MaxHeight,
                         double MinLength, double MaxLength, double MinTransition,
                         double MaxTransition, double Speed, int32_t& Status);
  void Generate(double PeaksPerSecond, double MinHeight, double MaxHeight, double MinLength,
                double MaxLength, double MinTransition, double MaxTransition, double Speed,
                int32_t& Status);
  void DeformWave(TWave& Wave, int32_t& Status) const;
};
