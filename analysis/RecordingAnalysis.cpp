#include "analysis/RecordingAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "analysis/AnalysisError.h"
#include "analysis/SoundFile.h"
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

// The band the recording can show: its top is cut at the recording's Nyquist frequency.
PeakSearch CheckedBand(PeakSearch Search, double Rate, double Frames, const std::string& Name) {
  if (Frames <= 0) throw AnalysisError(Name + ": the recording holds no sound.");
  const double Nyquist = Rate / 2;
  if (Search.FromHz >= Nyquist)
    throw AnalysisError(Name + ": the band " + Hz(Search.FromHz) + " to " + Hz(Search.ToHz) +
                        " lies outside the recording's range (0 to " + Hz(Nyquist) + ").");
  Search.ToHz = std::min(Search.ToHz, Nyquist);
  return Search;
}

// Pushes blocks from Next (which fills a block and answers its length, 0 at the end).
template <typename NextBlock>
RecordingAnalysis Analyse(double Rate, double Frames, const PeakSearch& Search,
                          const std::string& Name, const AnalysisProgress& Progress,
                          NextBlock Next) {
  const PeakSearch Band = CheckedBand(Search, Rate, Frames, Name);
  SpectrumAnalyser Analyser(Rate, Band.ToHz, Frames / Rate);
  std::vector<float> Block(BlockFrames);
  double Done = 0;
  for (size_t Count; (Count = Next(Block)) > 0;) {
    Analyser.Push(Block.data(), Count);
    Done += static_cast<double>(Count);
    if (Progress && !Progress(std::min(1.0, Done / Frames))) throw AnalysisCancelled();
  }
  if (Analyser.AnalysedSamples() < MinimumAnalysedSamples)
    throw AnalysisError(Name + ": the recording is too short to analyse (" + Hz(Rate) + ", " +
                        std::to_string(static_cast<int64_t>(Done)) + " samples).");
  RecordingAnalysis Result;
  Result.SampleRate = Rate;
  Result.Seconds = Done / Rate;
  Result.Spectrum = Analyser.Average();
  Result.Peaks = FindPeaks(Result.Spectrum, Band);
  return Result;
}

}  // namespace

RecordingAnalysis AnalyseFile(const std::string& Path, const PeakSearch& Search,
                              const AnalysisProgress& Progress) {
  SoundFileReader Reader(Path);
  return Analyse(Reader.SampleRate(), static_cast<double>(Reader.Frames()), Search, Path,
                 Progress, [&Reader](std::vector<float>& Block) { return Reader.ReadMono(Block); });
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
