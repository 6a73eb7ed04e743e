#include "analysis/RecordingEvidence.h"

#include <algorithm>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/SoundFile.h"

namespace {

constexpr size_t BlockFrames = 1 << 16;

}  // namespace

RecordingEvidence GatherEvidence(const std::string& Path, const EvidenceRequest& Request,
                                 const AnalysisProgress& Progress) {
  RecordingEvidence Result;
  Result.Scale = Request.Scale;
  try {
    SoundFileReader Reader(Path);
    const double Rate = Reader.SampleRate();
    const double Frames = static_cast<double>(Reader.Frames());
    if (Frames <= 0) throw AnalysisError(Path + ": the recording holds no sound.");
    if (Request.WithSpectrogram && Rate < 2 * Spectrogram::HighestHz)
      throw AnalysisError(Path + ": a spectrogram up to 500 Hz needs a sample rate of at least 1000 Hz.");
    Result.SampleRate = Rate;
    Result.Start = RecordingStart(Path);
    // With a spectrogram, one decimation to the spectrogram's rate feeds both.
    std::optional<Decimator> Shared;
    if (Request.WithSpectrogram)
      Shared.emplace(Rate, DecimationFactorFor(Rate, Spectrogram::HighestHz), Spectrogram::HighestHz);
    const double MeasuredRate = Shared ? Shared->OutputRate() : Rate;
    Result.Meter = std::make_unique<BandLevelMeter>(MeasuredRate, Request.IntervalSeconds);
    if (Shared) {
      Shared->Start();
      Result.Picture = std::make_unique<Spectrogram>(MeasuredRate, Request.ColumnSeconds);
    }
    const auto Measure = [&Result](const float* Samples, size_t Count) {
      Result.Meter->Push(Samples, Count);
      if (Result.Picture) Result.Picture->Push(Samples, Count);
    };

    std::vector<float> Block(BlockFrames), Decimated;
    double Done = 0;
    for (size_t Count; (Count = Reader.ReadMono(Block)) > 0;) {
      if (Shared) {
        Decimated.clear();
        Shared->Push(Block.data(), Count, Decimated);
        Measure(Decimated.data(), Decimated.size());
      } else {
        Measure(Block.data(), Count);
      }
      Done += static_cast<double>(Count);
      if (Progress && !Progress(std::min(1.0, Done / Frames))) throw AnalysisCancelled();
    }
    if (Shared) {
      Decimated.clear();
      Shared->Finish(Decimated);
      Measure(Decimated.data(), Decimated.size());
    }
    Result.Meter->Finish();
    if (Result.Picture) Result.Picture->Finish();
    Result.Seconds = Done / Rate;
    Result.Bands = SummariseBands(*Result.Meter, Request.Scale);
  } catch (const AnalysisError& Error) {
    Result.Error = Error.what();
  } catch (const AnalysisCancelled& Cancelled) {
    Result.Error = Cancelled.what();
  }
  return Result;
}
