#include "analysis/RecordingAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "analysis/AnalysisError.h"
#include "analysis/LossyCoding.h"
#include "analysis/MicrophoneCorrection.h"
#include "analysis/MonoReader.h"
#include "analysis/RecordingReader.h"
#include "analysis/SpectrumAnalyser.h"

namespace {

// Fewer samples of the analysis rate than this give no spectrum worth showing.
constexpr size_t MinimumAnalysedSamples = 64;
constexpr size_t BlockFrames = 1 << 16;

std::string Hz(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%g Hz", Value);
  return Text;
}

std::string Band(const PeakSearch& Search) {
  return "the band " + Hz(Search.FromHz) + " to " + Hz(Search.ToHz);
}

// The band the recording can show: its top is cut at the recording's Nyquist frequency,
// with a note.
PeakSearch CheckedBand(PeakSearch Search, double Rate, double Frames, const std::string& Name,
                       std::vector<std::string>& Notes) {
  if (Frames <= 0) throw AnalysisError(Name + ": the recording holds no sound.");
  if (!(Search.FromHz >= 0) || !(Search.ToHz > Search.FromHz))
    throw AnalysisError(Name + ": " + Band(Search) + " is no range of frequencies.");
  const double Nyquist = Rate / 2;
  if (Search.FromHz >= Nyquist)
    throw AnalysisError(Name + ": " + Band(Search) + " lies outside the recording's range (0 to " +
                        Hz(Nyquist) + ").");
  if (Search.ToHz > Nyquist) {
    Notes.push_back("The band is cut at " + Hz(Nyquist) + ", half the sample rate.");
    Search.ToHz = Nyquist;
  }
  if (Search.ToHz - Search.FromHz < MinBandWidthHz)
    throw AnalysisError(Name + ": " + Band(Search) + " is narrower than " + Hz(MinBandWidthHz) +
                        "; choose a wider band.");
  return Search;
}

// Sets the samples that hold no sound (not numbers, or far beyond full scale) to silence,
// counting them and the first one's position.
class UnusableSamples {
 public:
  void Clean(float* Samples, size_t Count, double Position) {
    // A quick look first, in a loop the compiler vectorises: most recordings have none.
    bool Any = false;
    for (size_t I = 0; I < Count; ++I) Any |= !(std::fabs(Samples[I]) <= MaxSampleMagnitude);
    if (!Any) return;
    for (size_t I = 0; I < Count; ++I) {
      if (std::fabs(Samples[I]) <= MaxSampleMagnitude) continue;  // NaN is not
      if (Found++ == 0) First = Position + static_cast<double>(I);
      Samples[I] = 0;
    }
  }

  // A note on the samples set to silence; throws when they are too many.
  void Report(double Total, double Rate, const std::string& Name,
              std::vector<std::string>& Notes) const {
    if (Found == 0) return;
    const std::string What = std::to_string(Found) +
                             " sample(s) that are not numbers or lie far beyond full scale "
                             "(the first at " + Seconds(First / Rate) + ")";
    if (static_cast<double>(Found) > Total * MaxUnusableSampleFraction)
      throw AnalysisError(Name + ": not a readable recording: " + What + ".");
    Notes.push_back(What + " were set to silence.");
  }

 private:
  static std::string Seconds(double Value) {
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.3f s", Value);
    return Text;
  }

  uint64_t Found = 0;
  double First = 0;
};

// Pushes blocks from Next (which fills a block and answers its length, 0 at the end).
template <typename NextBlock>
RecordingAnalysis Analyse(double Rate, double Frames, const PeakSearch& Search,
                          const std::string& Name, const AnalysisProgress& Progress,
                          NextBlock Next, const MicrophoneResponse* Microphone = nullptr) {
  RecordingAnalysis Result;
  const PeakSearch Band = CheckedBand(Search, Rate, Frames, Name, Result.Notes);
  SpectrumAnalyser Analyser(Rate, Band.ToHz, Frames / Rate, Band.ResolutionHz, Band.AveragedWindows);
  std::vector<float> Block(BlockFrames);
  UnusableSamples Unusable;
  double Done = 0;
  for (size_t Count; (Count = Next(Block)) > 0;) {
    Unusable.Clean(Block.data(), Count, Done);
    Analyser.Push(Block.data(), Count);
    Done += static_cast<double>(Count);
    if (Progress && !Progress(std::min(1.0, Done / Frames))) throw AnalysisCancelled();
  }
  if (Analyser.AnalysedSamples() < MinimumAnalysedSamples)
    throw AnalysisError(Name + ": the recording is too short to analyse (" + Hz(Rate) + ", " +
                        std::to_string(static_cast<int64_t>(Done)) + " samples).");
  Unusable.Report(Done, Rate, Name, Result.Notes);
  Result.SampleRate = Rate;
  Result.Seconds = Done / Rate;
  Result.Spectrum = Analyser.Average();
  if (Microphone) {
    CorrectSpectrum(Result.Spectrum, *Microphone);
    Result.Notes.push_back("levels corrected by the microphone response " + Microphone->Path +
                           " (first line: " + Microphone->FirstLine + ")");
    if (const std::string Outside = SpectrumRangeNote(*Microphone, Band.FromHz, Band.ToHz); !Outside.empty())
      Result.Notes.push_back(Outside);
  }
  Result.Peaks = FindPeaks(Result.Spectrum, Band);
  return Result;
}

}  // namespace

RecordingAnalysis AnalyseFile(const std::string& Path, const PeakSearch& Search,
                              const AnalysisProgress& Progress, const MicrophoneResponse* Microphone) {
  const std::unique_ptr<RecordingReader> Reader = OpenRecording(Path);
  MonoReader Mono(*Reader);
  RecordingAnalysis Result = Analyse(Reader->SampleRate(), static_cast<double>(Reader->Frames()), Search, Path,
                                     Progress, [&Mono](std::vector<float>& Block) { return Mono.Read(Block); }, Microphone);
  if (Reader->Lossy() && !Result.Peaks.empty()) {
    double Strongest = Result.Peaks.front().LevelDbfs;
    for (const SpectrumPeak& Peak : Result.Peaks) Strongest = std::max(Strongest, Peak.LevelDbfs);
    Result.Notes.push_back(LossyRecordingNote(Strongest - LossyReliableRangeDb, "dBFS"));
  }
  return Result;
}

RecordingAnalysis AnalyseSamples(const std::vector<float>& Mono, double SampleRate,
                                 const PeakSearch& Search, const std::string& Name,
                                 const AnalysisProgress& Progress) {
  size_t Position = 0;
  return Analyse(SampleRate, static_cast<double>(Mono.size()), Search, Name, Progress,
                 [&](std::vector<float>& Block) {
                   const size_t Count = std::min(Block.size(), Mono.size() - Position);
                   std::copy_n(Mono.begin() + static_cast<std::ptrdiff_t>(Position), Count, Block.begin());
                   Position += Count;
                   return Count;
                 });
}
