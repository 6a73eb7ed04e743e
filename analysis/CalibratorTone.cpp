// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CalibratorTone.h"

#include <algorithm>
#include <cmath>

#include "analysis/AnalysisError.h"
#include "analysis/LevelScale.h"
#include "analysis/PeakReport.h"
#include "analysis/RecordingPass.h"

namespace {

constexpr size_t SettlingSeconds = 1;
constexpr size_t MinimumSeconds = 3;
constexpr double ClipLevel = 0.999;
// The band must hold this much of the broadband power: other sound stays under a fifth.
constexpr double MinimumToneShare = 0.8;
constexpr double MaximumVariationDb = 1;

const ThirdOctaveBand Low = BandNumber(-6, 250);
const ThirdOctaveBand High = BandNumber(0, 1000);

// The band's filter when the rate holds it (four samples per period of its upper edge).
std::optional<BandPassFilter> FilterIfHeld(const ThirdOctaveBand& Band, double Rate) {
  if (Rate < 4 * Band.UpperHz) return std::nullopt;
  return BandPassFilter(Band, Rate);
}

double Db(double PowerRatio) { return 10 * std::log10(PowerRatio); }

CalibrationResult Refused(const std::string& Name, const std::string& Why) {
  CalibrationResult Result;
  Result.Message = Name + ": " + Why;
  return Result;
}

}  // namespace

CalibratorTone::CalibratorTone(double SampleRate)
    : FramesPerSecond(static_cast<size_t>(std::lround(SampleRate))),
      Band250(FilterIfHeld(Low, SampleRate)),
      Band1000(FilterIfHeld(High, SampleRate)) {}

void CalibratorTone::Push(const float* Samples, size_t Count) {
  while (Count > 0) {
    const size_t Take = std::min(Count, FramesPerSecond - CurrentFrames);
    if (Band1000) Current.Tone1000 += Band1000->PushSumOfSquares(Samples, Take);
    if (Band250) Current.Tone250 += Band250->PushSumOfSquares(Samples, Take);
    for (size_t I = 0; I < Take; ++I) {
      Current.Sum += Samples[I];
      Current.Squares += static_cast<double>(Samples[I]) * Samples[I];
      Peak = std::max(Peak, std::abs(Samples[I]));
    }
    Samples += Take;
    Count -= Take;
    CurrentFrames += Take;
    if (CurrentFrames == FramesPerSecond) {
      Seconds.push_back(Current);
      Current = {};
      CurrentFrames = 0;
    }
  }
}

CalibrationResult CalibratorTone::Result(double CalibratorDb, const std::string& Name) const {
  if (!Band250)
    return Refused(Name, "the sample rate is too low for a calibrator's tone (at least " +
                             FixedPoint(4 * Low.UpperHz, 0) + " Hz needed).");
  if (Seconds.size() < MinimumSeconds)
    return Refused(Name, "the recording is too short for a calibration (at least " +
                             std::to_string(MinimumSeconds) + " seconds of the calibrator's tone).");
  if (Peak >= ClipLevel)
    return Refused(Name, "the recording clips: turn the input level down and record the "
                         "calibrator again.");
  const std::vector<Second> Used(Seconds.begin() + SettlingSeconds, Seconds.end());
  const double Frames = static_cast<double>(FramesPerSecond);
  const auto SoundOf = [Frames](const Second& Each) { return Each.Squares - Each.Sum * Each.Sum / Frames; };
  double Tone250 = 0, Tone1000 = 0, Broadband = 0;
  for (const Second& Each : Used) {
    Tone250 += Each.Tone250;
    Tone1000 += Each.Tone1000;
    Broadband += SoundOf(Each);  // without a DC offset
  }
  const bool At1000 = Tone1000 > Tone250;
  const double Tone = At1000 ? Tone1000 : Tone250;
  if (Broadband <= 0 || Tone < MinimumToneShare * Broadband)
    return Refused(Name, "no clear calibrator tone at 250 Hz or 1 kHz: the tone's band holds " +
                             FixedPoint(Broadband > 0 ? 100 * Tone / Broadband : 0, 0) +
                             " % of the sound (at least " + FixedPoint(100 * MinimumToneShare, 0) +
                             " % needed). Record only while the calibrator sits on the "
                             "microphone, in a quiet room.");
  // A second of (nearly) no sound at all, or none in the tone's band, holds no tone: its
  // spread would say nothing.
  double Loudest = 0;
  for (const Second& Each : Used) Loudest = std::max(Loudest, SoundOf(Each));
  for (size_t Index = 0; Index < Used.size(); ++Index) {
    const bool Silent = SoundOf(Used[Index]) <= Loudest * 1e-6;
    if (Silent || (At1000 ? Used[Index].Tone1000 : Used[Index].Tone250) <= 0)
      return Refused(Name, "the calibrator's tone stops: second " + std::to_string(Index + SettlingSeconds + 1) +
                               " of the recording " + (Silent ? "is silent" : "holds none of it") +
                               ". Record only while the calibrator sits on the microphone.");
  }
  double Lowest = HUGE_VAL, Highest = 0;
  for (const Second& Each : Used) {
    const double Power = At1000 ? Each.Tone1000 : Each.Tone250;
    Lowest = std::min(Lowest, Power);
    Highest = std::max(Highest, Power);
  }
  if (Db(Highest / Lowest) > MaximumVariationDb)
    return Refused(Name, "the calibrator's tone is not steady (its level varies by " +
                             FixedPoint(Db(Highest / Lowest), 1) +
                             " dB): record only while the calibrator sits on the microphone.");
  CalibrationResult Result;
  Result.Ok = true;
  Result.ToneHz = At1000 ? 1000 : 250;
  Result.ToneLevelDbfs = LevelScale{}.Level(Tone / (Frames * static_cast<double>(Used.size())));
  Result.OffsetDb = CalibratorDb - Result.ToneLevelDbfs;
  Result.Message = Name + ": a " + FixedPoint(CalibratorDb, 1) + " dB tone at " +
                   (At1000 ? std::string("1 kHz") : std::string("250 Hz")) + " reads " +
                   FixedPoint(Result.ToneLevelDbfs, 2) + " dBFS: a 0 dBFS sine is " +
                   FixedPoint(Result.OffsetDb, 2) + " dB SPL.";
  return Result;
}

namespace {

// The calibrator's tone in one channel of a recording read by a RecordingPass.
class ToneInChannel : public PassConsumer {
 public:
  ToneInChannel(CalibratorTone& Tone, size_t Channel) : Tone(Tone), Channel(Channel) {}
  void Push(const float* const* Channels, size_t Count) override { Tone.Push(Channels[Channel], Count); }
  void Finish() override {}

 private:
  CalibratorTone& Tone;
  size_t Channel;
};

}  // namespace

CalibrationResult CalibrateFromFile(const std::string& Path, double CalibratorDb, int Channel) {
  try {
    const std::unique_ptr<RecordingReader> Reader = OpenRecording(Path);
    if (Channel < 1 || Channel > Reader->Channels())
      throw AnalysisError(Path + ": there is no channel " + std::to_string(Channel) + "; the recording has " +
                          std::to_string(Reader->Channels()) + ".");
    CalibratorTone Tone(Reader->SampleRate());
    ToneInChannel Listener(Tone, static_cast<size_t>(Channel - 1));
    RecordingPass Pass(*Reader, Path);
    Pass.Add(Listener);
    Pass.Run();
    Pass.CleanerNotes();  // throws when too much of it is unusable
    return Tone.Result(CalibratorDb, Path);
  } catch (const AnalysisError& Error) {
    CalibrationResult Result;
    Result.Message = Error.what();
    return Result;
  }
}
