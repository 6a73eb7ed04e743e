#include "synth/Envelope.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "support/MessageBoxes.h"
#include "support/Random.h"
#include "synth/SampleRounding.h"
#include "synth/Wave.h"

namespace {

// Round half to even into a 64-bit index; NaN gives 0 and the range is held to +-2^61,
// so that differences of two indices cannot overflow.
int64_t RoundToIndex(long double X) {
  constexpr long double Limit = 0x1p61L;
  X = std::rint(X);
  if (X != X) return 0;
  return static_cast<int64_t>(std::clamp(X, -Limit, Limit));
}

// Whether S lies within Tolerance of a midpoint between the float nearest to it and one of
// that float's neighbours, where rounding to float could go the other way.
bool NearFloatMidpoint(double S, double Tolerance) {
  const float F = static_cast<float>(S);
  if (!std::isfinite(F)) return true;
  const uint32_t Bits = std::bit_cast<uint32_t>(F);
  const uint32_t Magnitude = Bits & 0x7fffffffu;
  const double Mirrored = (Bits >> 31) ? -S : S;  // as if F were positive
  const double Nearest = std::bit_cast<float>(Magnitude);
  const double Above = std::bit_cast<float>(Magnitude + 1);
  const double Below = Magnitude ? std::bit_cast<float>(Magnitude - 1) : -std::bit_cast<float>(1u);
  return (Nearest + Above) / 2 - Mirrored <= Tolerance || Mirrored - (Nearest + Below) / 2 <= Tolerance;
}

struct Peak {
  long double Level;
  long double Width;
  int64_t Start, End, From, To;
};

// Adds one peak to the gains: its plateau of Level from Start to End, and its flanks
// Level * exp(-(d / Width)^2) at the distance d from the plateau's edges, out to From and To.
// Indices wrap around the end of the gains. Every sum is defined in extended precision and
// stored as a float. Flank terms are computed in double: a double sum rounds to the same float
// unless a float midpoint lies within the bound of its difference to the extended sum, and
// such sums are computed again in extended precision. The bound: the squared distance ratio
// Y2 carries at most 7, exp 2 and the product with Level 2 roundings of 2^-53 relative to the
// flank term, i.e. (7 * Y2 + 4) units of it, and the double sum one unit of itself; the
// tolerance takes at least twice that.
class PeakPainter {
 public:
  PeakPainter(std::vector<float>& Gains, int64_t Count) : Gains(Gains), Count(Count) {}

  void Paint(const Peak& P) {
    Current = &P;
    LevelInDouble = static_cast<double>(P.Level);
    InverseWidth = 1.0 / static_cast<double>(P.Width);
    if (FlanksTouchEverySampleOnce(P))
      PaintMirroredFlanks(P);
    else
      PaintFlanksInOrder(P);
    int64_t K = Wrap(P.Start);
    for (int64_t J = P.Start; J <= P.End; ++J) {
      Gains[K] = static_cast<float>(Gains[K] + P.Level);
      K = K == Count - 1 ? 0 : K + 1;
    }
  }

 private:
  int64_t Wrap(int64_t J) const { return ((J % Count) + Count) % Count; }

  // Then the order of the additions does not matter, and the left and right flank share
  // their distances from the plateau.
  bool FlanksTouchEverySampleOnce(const Peak& P) const {
    return P.From <= P.Start && P.Start <= P.End && P.End <= P.To && P.To - P.From < Count;
  }

  void PaintMirroredFlanks(const Peak& P) {
    const int64_t LeftCount = P.Start - P.From;
    const int64_t RightCount = P.To - P.End;
    int64_t KLeft = Wrap(P.Start - 1);
    int64_t KRight = Wrap(P.End + 1);
    for (int64_t D = 1; D <= std::max(LeftCount, RightCount); ++D) {
      const double Y = static_cast<double>(D) * InverseWidth;
      const double Y2 = Y * Y;
      const double Term = LevelInDouble * std::exp(-Y2);
      if (D <= LeftCount) {
        AddFlank(KLeft, Term, Y2, D);
        KLeft = KLeft == 0 ? Count - 1 : KLeft - 1;
      }
      if (D <= RightCount) {
        AddFlank(KRight, Term, Y2, D);
        KRight = KRight == Count - 1 ? 0 : KRight + 1;
      }
    }
  }

  void PaintFlanksInOrder(const Peak& P) {
    for (int64_t J = P.From; J <= P.To; ++J) {
      if (J < P.Start) AddFlank(Wrap(J), P.Start - J);
      if (J > P.End) AddFlank(Wrap(J), J - P.End);
    }
  }

  void AddFlank(int64_t K, int64_t Distance) {
    const double Y = static_cast<double>(Distance) * InverseWidth;
    const double Y2 = Y * Y;
    AddFlank(K, LevelInDouble * std::exp(-Y2), Y2, Distance);
  }

  void AddFlank(int64_t K, double Term, double Y2, int64_t Distance) {
    const double Sum = Gains[K] + Term;
    const double Tolerance = (std::fabs(Term) * (16 * Y2 + 16) + 2 * std::fabs(Sum)) * 0x1p-53;
    Gains[K] = NearFloatMidpoint(Sum, Tolerance) ? ExactFlank(K, Distance) : static_cast<float>(Sum);
  }

  // The distance's sign does not matter: (-D / Width)^2 equals (D / Width)^2 exactly.
  float ExactFlank(int64_t K, int64_t Distance) const {
    const long double X = static_cast<long double>(Distance) / Current->Width;
    return static_cast<float>(Gains[K] + Current->Level * std::exp(-(X * X)));
  }

  std::vector<float>& Gains;
  int64_t Count;
  const Peak* Current = nullptr;
  double LevelInDouble = 0;
  double InverseWidth = 0;
};

}  // namespace

void TEnvelope::AdaptToWave(const TWave& Wave) {
  SampleRate = Wave.SampleRate;
  SampleCount = Wave.SampleCount;
  Left.resize(SampleCount);
  Right.resize(SampleCount);
  Duration = static_cast<double>(static_cast<long double>(SampleCount) / SampleRate);
}

void TEnvelope::GenerateIfChanged(double PeaksPerSecond, double MinHeight, double MaxHeight,
                                  double MinLength, double MaxLength, double MinTransition,
                                  double MaxTransition, double Speed, int32_t& Status) {
  if (LastDuration == Duration && PeaksPerSecond == this->PeaksPerSecond &&
      MinHeight == this->MinHeight && MaxHeight == this->MaxHeight &&
      MinLength == this->MinLength && MaxLength == this->MaxLength &&
      MinTransition == this->MinTransition && MaxTransition == this->MaxTransition &&
      Speed == this->Speed && Generated)
    return;
  Generate(PeaksPerSecond, MinHeight, MaxHeight, MinLength, MaxLength, MinTransition,
           MaxTransition, Speed, Status);
}

void TEnvelope::Generate(double PeaksPerSecond, double MinHeight, double MaxHeight,
                         double MinLength, double MaxLength, double MinTransition,
                         double MaxTransition, double Speed, int32_t& Status) {
  if (SampleCount < 1) {
    ErrorBox("Call of TEnvelope.Generate, but samples=" + std::to_string(SampleCount), "Error");
    Status = -1;
    return;
  }
  this->PeaksPerSecond = PeaksPerSecond;
  this->MinHeight = MinHeight;
  this->MaxHeight = MaxHeight;
  this->MinLength = MinLength;
  this->MaxLength = MaxLength;
  this->MinTransition = MinTransition;
  this->MaxTransition = MaxTransition;
  this->Speed = Speed;

  Left.assign(SampleCount, static_cast<float>(MinHeight));
  const long double Peaks =
      std::rint(static_cast<long double>(Duration) * PeaksPerSecond * Speed);
  PeakCount = Peaks != Peaks ? 0 : static_cast<int32_t>(std::clamp<long double>(Peaks, INT32_MIN, INT32_MAX));
  if (PeakCount < 1) return;

  Randomize();
  PeakPainter Painter(Left, SampleCount);
  for (int32_t I = 0; I < PeakCount; ++I) {
    Peak P;
    const int64_t Center = RoundToIndex(Random() * static_cast<long double>(SampleCount));
    P.Level = Random() * (static_cast<long double>(MaxHeight) - MinHeight);
    const long double Plateau =
        (MinLength + Random() * (static_cast<long double>(MaxLength) - MinLength)) * SampleRate / Speed;
    P.Width = (MinTransition + Random() * (static_cast<long double>(MaxTransition) - MinTransition)) *
              SampleRate / Speed;
    P.Start = RoundToIndex(Center - Plateau / 2);
    P.End = RoundToIndex(Center + Plateau / 2);
    P.From = RoundToIndex(P.Start - 6 * P.Width);
    P.To = RoundToIndex(P.End + 6 * P.Width);
    Painter.Paint(P);
  }
  for (float& Gain : Left)
    if (Gain > 1) Gain = 1;
  Right = Left;
  LastDuration = Duration;
  Generated = true;
  Status = 0;
}

void TEnvelope::DeformWave(TWave& Wave, int32_t& Status) const {
  // The product of a 16-bit sample and a float gain is exact in double.
  const size_t Count = std::min({static_cast<size_t>(std::max(SampleCount, 0)), Left.size(),
                                 Right.size(), Wave.Left.size(), Wave.Right.size()});
  for (size_t I = 0; I < Count; ++I) {
    Wave.Left[I] = RoundToSample(static_cast<double>(Wave.Left[I]) * Left[I]);
    Wave.Right[I] = RoundToSample(static_cast<double>(Wave.Right[I]) * Right[I]);
  }
  Status = 0;
}
