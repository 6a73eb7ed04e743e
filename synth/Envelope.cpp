// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/Envelope.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>

#include "support/Numbers.h"
#include "support/Random.h"
#include "synth/FlankTerms.h"
#include "synth/GainSums.h"
#include "synth/SampleRounding.h"
#include "synth/SimdTargets.h"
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

struct Peak {
  long double Level;
  long double Width;
  int64_t Start, End, From, To;
};

// Adds one peak to the gains: its plateau of Level from Start to End, and its flanks
// Level * exp(-(d / Width)^2) at the distance d from the plateau's edges, out to From and To.
// Indices wrap around the end of the gains. Every sum is defined in extended precision and
// stored as a float. The sums are computed in double instead: a double sum rounds to the same
// float unless a float midpoint lies within the bound of its difference to the extended sum,
// and such sums are computed again in extended precision.
// The bound for a flank term is that of synth/FlankTerms.h; the double sum adds one unit of
// itself. For the plateau: Level in double one unit of Level, the sum one unit of itself.
// The tolerances take at least twice the bounds.
class PeakPainter {
 public:
  // Floor: a level that no gain is below nor will fall below (0 when there is none).
  // Rising: no peak lowers a gain (every level is at least 0), so that a gain that has
  // reached 1 ends clipped at 1 whatever is added to it later.
  PeakPainter(std::vector<float>& Gains, int64_t Count, float Floor, bool Rising)
      : Gains(Gains),
        Count(Count),
        FloorSpacing(std::nextafter(Floor, INFINITY) - Floor),
        Rising(Rising) {
    if (!(Floor > 0)) FloorSpacing = 0;
  }

  void Paint(const Peak& P) {
    // Adding 0 leaves every gain as it is.
    if (AllSaturated || P.Level == 0) return;
    Current = &P;
    LevelInDouble = static_cast<double>(P.Level);
    // A width of 0 has no flank samples (From = Start, To = End): nothing divides by it.
    InverseWidth = P.Width != 0 ? 1.0 / static_cast<double>(P.Width) : 0;
    if (FlanksTouchEverySampleOnce(P))
      PaintMirroredFlanks(P);
    else if (P.To - P.From < Count)
      PaintFlanksInOrder(P);
    else
      PaintWrappedFlanks(P);
    if (P.End - P.Start < Count)
      PaintPlateau(P);
    else
      PaintWrappedPlateau(P);
    NoteWork(std::min(P.To - P.From, Count));
  }

 private:
  static constexpr double Unit = 0x1p-53;
  static constexpr int64_t Block = 1024;  // distances whose terms are computed together
  static_assert(Block % FlankRowLanes == 0, "whole rows of flank terms");
  static constexpr int64_t Chunk = 64;    // sums checked together

  int64_t Wrap(int64_t J) const { return ((J % Count) + Count) % Count; }

  // Then the order of the additions does not matter, and the left and right flank share
  // their distances from the plateau.
  bool FlanksTouchEverySampleOnce(const Peak& P) const {
    return P.From <= P.Start && P.Start <= P.End && P.End <= P.To && P.To - P.From < Count;
  }

  // The distance's sign does not matter: (-D / Width)^2 equals (D / Width)^2 exactly.
  float ExactFlank(float Gain, int64_t Distance) const {
    const long double X = static_cast<long double>(Distance) / Current->Width;
    return static_cast<float>(Gain + Current->Level * std::exp(-(X * X)));
  }

  // From this distance on, flank terms stay below an eighth of the spacing of floats at the
  // floor, so that adding one leaves any gain as it is: the next float above a gain lies at
  // least that spacing away.
  int64_t NegligibleDistance(const Peak& P) const {
    constexpr int64_t Never = int64_t{1} << 61;
    if (!(FloorSpacing > 0) || !(P.Level >= 0)) return Never;
    const long double Exponent = std::log(8 * P.Level / FloorSpacing);
    if (!(Exponent > 0)) return 1;
    return static_cast<int64_t>(std::min<long double>(P.Width * std::sqrt(Exponent), Never)) + 2;
  }

  void PaintMirroredFlanks(const Peak& P) {
    const int64_t Reach = NegligibleDistance(P) - 1;
    const int64_t LeftCount = std::min(P.Start - P.From, Reach);
    const int64_t RightCount = std::min(P.To - P.End, Reach);
    for (int64_t First = 1; First <= std::max(LeftCount, RightCount); First += Block) {
      const int64_t Last = std::min(First + Block, std::max(LeftCount, RightCount) + 1);
      FlankTermsOnActivePath(LevelInDouble, InverseWidth, First,
                             static_cast<int32_t>(Last - First), Terms, Slacks);
      const auto Exact = [&](float Gain, int64_t I) { return ExactFlank(Gain, First + I); };
      AddAlong<-1, false>(P.Start - First, std::min(Last, LeftCount + 1) - First, Terms, Slacks,
                          Exact);
      AddAlong<1, false>(P.End + First, std::min(Last, RightCount + 1) - First, Terms, Slacks,
                         Exact);
    }
  }

  void AddFlank(float& Gain, int64_t Distance) const {
    double Slack;
    const double Term = FlankTerm(LevelInDouble, InverseWidth, Distance, Slack);
    const double Sum = Gain + Term;
    Gain = NearFloatMidpoint(Sum, Slack) ? ExactFlank(Gain, Distance) : static_cast<float>(Sum);
  }

  void PaintFlanksInOrder(const Peak& P) {
    for (int64_t J = P.From; J <= P.To; ++J) {
      if (J < P.Start) AddFlank(Gains[Wrap(J)], P.Start - J);
      if (J > P.End) AddFlank(Gains[Wrap(J)], J - P.End);
    }
  }

  // Flanks that wrap around the gains more than once: each gain takes its terms in the
  // order of the indices, sample by sample, leaving out the terms too small to change it
  // and stopping once it has saturated.
  void PaintWrappedFlanks(const Peak& P) {
    const int64_t Reach = NegligibleDistance(P) - 1;
    const int64_t First = std::max(P.From, P.Start - Reach);
    const int64_t Last = std::min(P.To, P.End + Reach);
    for (int64_t K = 0; K < Count; ++K) {
      float& Gain = Gains[K];
      for (int64_t J = First + Wrap(K - First); J <= Last; J += Count) {
        if (Rising && Gain >= 1) break;
        if (J < P.Start) AddFlank(Gain, P.Start - J);
        if (J > P.End) AddFlank(Gain, J - P.End);
        // The plateau has no flank terms: on to this gain's first index past its end.
        if (P.Start <= J && J <= P.End) J += (P.End - J) / Count * Count;
      }
    }
  }

  // A plateau longer than the gains: each gain takes Level a whole number of times in a row.
  void PaintWrappedPlateau(const Peak& P) {
    const int64_t Length = P.End - P.Start + 1;
    const int64_t Rounds = Length / Count;
    const int64_t FirstOfRest = Wrap(P.Start);
    const int64_t Rest = Length % Count;  // gains from Start on that take one more
    for (int64_t K = 0; K < Count; ++K)
      Gains[K] = AddRepeatedly(Gains[K], Rounds + (Wrap(K - FirstOfRest) < Rest ? 1 : 0));
  }

  // Gain with the current level added Times times, each sum rounded to float, without doing
  // every addition: within one binade of floats the step Sum(G) - G is the same for every
  // G once two steps in a row were the same (the long double sum rounds on a grid that G
  // lies on, and a tie to even leaves every later sum on an even multiple of the spacing),
  // so the steps up to near the binade's edge are taken at once.
  float AddRepeatedly(float Gain, int64_t Times) const {
    const auto Sum = [this](float G) { return static_cast<float>(G + Current->Level); };
    float Before = Gain;
    bool Stepped = false;
    while (Times > 0) {
      float Next = Sum(Gain);
      --Times;
      if (Next == Gain) break;               // no later addition changes it either
      if (Rising && Next >= 1) return Next;  // clipped at 1 at the end
      const double Step = static_cast<double>(Next) - Gain;
      if (Stepped && Next - Gain == Gain - Before && InOneBinade(Before, Next)) {
        int Exponent;
        std::frexp(Next, &Exponent);  // |Next| in [2^(Exponent-1), 2^Exponent)
        const double Low = std::ldexp(1.0, Exponent - 1), High = 2 * Low;
        const double Spacing = std::ldexp(1.0, Exponent - 24);  // of floats in the binade
        const double Outward = Next > 0 ? Step : -Step;         // the change of |Next|
        const double Magnitude = std::fabs(Next);
        // The steps whose results stay a spacing inside the binade, all of size Step.
        const double Room = Outward > 0 ? (High - Spacing - Magnitude) / Outward
                                        : (Magnitude - Low - Spacing) / -Outward;
        const auto Jump = static_cast<int64_t>(
            std::min(std::max(std::floor(Room), 0.0), static_cast<double>(Times)));
        Next = static_cast<float>(Next + static_cast<double>(Jump) * Step);
        Times -= Jump;
      }
      Before = static_cast<float>(Next - Step);
      Gain = Next;
      Stepped = true;
    }
    return Gain;
  }

  // Whether A and B are normal floats of the same sign and binade.
  static bool InOneBinade(float A, float B) {
    if (!std::isnormal(A) || !std::isnormal(B) || (A < 0) != (B < 0)) return false;
    int ExponentA, ExponentB;
    std::frexp(A, &ExponentA);
    std::frexp(B, &ExponentB);
    return ExponentA == ExponentB;
  }

  // After painting about as many gains as there are, looks whether all have saturated.
  void NoteWork(int64_t Painted) {
    if (!Rising) return;
    Work += Painted + 1;
    if (Work < Count) return;
    Work = 0;
    AllSaturated = std::all_of(Gains.begin(), Gains.end(), [](float G) { return G >= 1; });
  }

  void PaintPlateau(const Peak& P) {
    const double Slack = 2 * std::fabs(LevelInDouble) * Unit;
    AddAlong<1, true>(P.Start, P.End - P.Start + 1, &LevelInDouble, &Slack,
                      [&](float Gain, int64_t) { return static_cast<float>(Gain + P.Level); });
  }

  // Adds Terms[I] (Terms[0] for every I when Constant) to the gain at J + Step * I for I from
  // 0 to Length - 1, in this order, wrapping around the end; Exact(Gain, I) gives the sum
  // where double precision may not do.
  template <int Step, bool Constant, class ExactOf>
  void AddAlong(int64_t J, int64_t Length, const double* Terms, const double* Slacks,
                ExactOf Exact) {
    int64_t Done = 0;
    while (Done < Length) {
      const int64_t K = Wrap(J + Step * Done);
      const int64_t Run = std::min(Length - Done, Step > 0 ? Count - K : K + 1);
      for (int64_t Begin = 0; Begin < Run; Begin += Chunk) {
        const int64_t First = Done + Begin;  // of the terms
        const auto Size = static_cast<int32_t>(std::min(Run - Begin, Chunk));
        float* Chunk0 = Gains.data() + K + Step * Begin;
        const double* ChunkTerms = Constant ? Terms : Terms + First;
        const double* ChunkSlacks = Constant ? Slacks : Slacks + First;
        float Before[Chunk];
        if (!AddTermsOnActivePath<Step, Constant>(Chunk0, ChunkTerms, ChunkSlacks, Size, Before))
          continue;
        for (int32_t I = 0; I < Size; ++I) {
          const int32_t T = Constant ? 0 : I;
          if (NearFloatMidpoint(Before[I] + ChunkTerms[T], ChunkSlacks[T]))
            Chunk0[Step * I] = Exact(Before[I], First + I);
        }
      }
      Done += Run;
    }
  }

  std::vector<float>& Gains;
  int64_t Count;
  const Peak* Current = nullptr;
  double LevelInDouble = 0;
  double InverseWidth = 0;
  long double FloorSpacing;
  bool Rising;
  bool AllSaturated = false;
  int64_t Work = 0;
  double Terms[Block];
  double Slacks[Block];
};

}  // namespace

void TEnvelope::AdaptToWave(const TWave& Wave) {
  SampleRate = Wave.SampleRate;
  SampleCount = Wave.SampleCount;
  // A length that does not fit in memory leaves no gains; Generate then refuses it.
  try {
    Left.resize(SampleCount);
    Right.resize(SampleCount);
  } catch (const std::bad_alloc&) {
    Left = {};
    Right = {};
  }
  Duration = static_cast<double>(static_cast<long double>(SampleCount) / SampleRate);
}

Outcome TEnvelope::GenerateIfChanged(const EnvelopeParams& Wanted) {
  if (LastDuration == Duration && Wanted == Params && Generated) return {};
  return Generate(Wanted);
}

Outcome TEnvelope::Generate(const EnvelopeParams& Wanted) {
  if (SampleCount < 1)
    return Failure{"Call of TEnvelope.Generate, but samples=" + std::to_string(SampleCount),
                   "Error"};
  Params = Wanted;
  const auto [PeaksPerSecond, MinHeight, MaxHeight, MinLength, MaxLength, MinTransition,
              MaxTransition, Speed] = Wanted;

  try {
    Left.assign(SampleCount, static_cast<float>(MinHeight));
    Right.resize(SampleCount);
  } catch (const std::bad_alloc&) {
    Left = {};
    Right = {};
    return Failure{
        "There is not enough memory for an envelope of " + DisplayGeneral(Duration) + " seconds.",
        "Error"};
  }
  const long double Peaks = std::rint(static_cast<long double>(Duration) * PeaksPerSecond * Speed);
  PeakCount = Peaks != Peaks
                  ? 0
                  : static_cast<int32_t>(std::clamp<long double>(Peaks, INT32_MIN, INT32_MAX));
  if (PeakCount < 1) return {};

  // Four draws per peak, from a stream of its own so that envelopes can be made on
  // several threads at once.
  std::mt19937_64 Stream = RandomizedStream(4 * static_cast<uint64_t>(PeakCount));
  const auto Random = [&Stream] { return RandomFrom(Stream); };
  // Peaks only raise the gains from MinHeight when MaxHeight is not below it.
  const bool Rising = MaxHeight >= MinHeight;
  PeakPainter Painter(Left, SampleCount, Rising ? Left[0] : 0.0f, Rising);
  for (int32_t I = 0; I < PeakCount; ++I) {
    Peak P;
    const int64_t Center = RoundToIndex(Random() * static_cast<long double>(SampleCount));
    P.Level = Random() * (static_cast<long double>(MaxHeight) - MinHeight);
    const long double Plateau =
        (MinLength + Random() * (static_cast<long double>(MaxLength) - MinLength)) * SampleRate /
        Speed;
    P.Width =
        (MinTransition + Random() * (static_cast<long double>(MaxTransition) - MinTransition)) *
        SampleRate / Speed;
    P.Start = RoundToIndex(Center - Plateau / 2);
    P.End = RoundToIndex(Center + Plateau / 2);
    P.From = RoundToIndex(P.Start - 6 * P.Width);
    P.To = RoundToIndex(P.End + 6 * P.Width);
    Painter.Paint(P);  // the draws go on when painting no longer changes anything
  }
  for (float& Gain : Left) Gain = std::min(Gain, 1.0f);  // above 1 becomes 1
  std::copy(Left.begin(), Left.end(), Right.begin());
  LastDuration = Duration;
  Generated = true;
  return {};
}

namespace {

// The product of a 16-bit sample and a float gain is exact in double.
VELTRONE_ALWAYS_INLINE void DeformSamples(int16_t* Samples, const float* Gains, size_t Count) {
  for (size_t I = 0; I < Count; ++I)
    Samples[I] = RoundToSample(static_cast<double>(Samples[I]) * Gains[I]);
}

void DeformSamplesSse2(int16_t* Samples, const float* Gains, size_t Count) {
  DeformSamples(Samples, Gains, Count);
}
VELTRONE_TARGET_AVX2 void DeformSamplesAvx2(int16_t* Samples, const float* Gains, size_t Count) {
  DeformSamples(Samples, Gains, Count);
}
VELTRONE_TARGET_AVX512 void DeformSamplesAvx512(int16_t* Samples, const float* Gains,
                                                size_t Count) {
  DeformSamples(Samples, Gains, Count);
}

void DeformSamplesOnActivePath(int16_t* Samples, const float* Gains, size_t Count) {
  ActiveClone(DeformSamplesSse2, DeformSamplesAvx2, DeformSamplesAvx512)(Samples, Gains, Count);
}

}  // namespace

void TEnvelope::DeformWave(TWave& Wave) const {
  const size_t Count = std::min({static_cast<size_t>(std::max(SampleCount, 0)), Left.size(),
                                 Right.size(), Wave.Left.size(), Wave.Right.size()});
  DeformSamplesOnActivePath(Wave.Left.data(), Left.data(), Count);
  DeformSamplesOnActivePath(Wave.Right.data(), Right.data(), Count);
}
