#include "analysis/RecordingEvidence.h"

#include <algorithm>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/SoundFile.h"

namespace {

constexpr size_t BlockFrames = 1 << 16;

// Pushes the blocks from Next (which fills a block and answers its length, 0 at the end)
// through the measurements; throws AnalysisError or AnalysisCancelled.
template <typename NextBlock>
void Measure(RecordingEvidence& Result, const std::string& Name, double Rate, double Frames,
             const EvidenceRequest& Request, const AnalysisProgress& Progress, NextBlock Next) {
  if (Frames <= 0) throw AnalysisError(Name + ": the recording holds no sound.");
  if (Request.WithSpectrogram && Rate < 2 * Spectrogram::HighestHz)
    throw AnalysisError(Name + ": a spectrogram up to 500 Hz needs a sample rate of at least 1000 Hz.");
  Result.SampleRate = Rate;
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
  const auto Take = [&Result](const float* Samples, size_t Count) {
    Result.Meter->Push(Samples, Count);
    if (Result.Picture) Result.Picture->Push(Samples, Count);
  };
  std::vector<float> Block(BlockFrames), Decimated;
  double Done = 0;
  for (size_t Count; (Count = Next(Block)) > 0;) {
    if (Shared) {
      Decimated.clear();
      Shared->Push(Block.data(), Count, Decimated);
      Take(Decimated.data(), Decimated.size());
    } else {
      Take(Block.data(), Count);
    }
    Done += static_cast<double>(Count);
    if (Progress && !Progress(std::min(1.0, Done / Frames))) throw AnalysisCancelled();
  }
  if (Shared) {
    Decimated.clear();
    Shared->Finish(Decimated);
    Take(Decimated.data(), Decimated.size());
  }
  Result.Meter->Finish();
  if (Result.Picture) Result.Picture->Finish();
  Result.Seconds = Done / Rate;
  Result.Bands = SummariseBands(*Result.Meter, Request.Scale);
}

// Runs Job, turning its exceptions into the result's error.
template <typename Job>
RecordingEvidence Gather(const EvidenceRequest& Request, Job Run) {
  RecordingEvidence Result;
  Result.Scale = Request.Scale;
  try {
    Run(Result);
  } catch (const AnalysisError& Error) {
    Result.Error = Error.what();
  } catch (const AnalysisCancelled& Cancelled) {
    Result.Error = Cancelled.what();
  }
  return Result;
}

}  // namespace

RecordingEvidence GatherEvidence(const std::string& Path, const EvidenceRequest& Request,
                                 const AnalysisProgress& Progress) {
  return Gather(Request, [&](RecordingEvidence& Result) {
    SoundFileReader Reader(Path);
    Result.Start = RecordingStart(Path);
    Measure(Result, Path, Reader.SampleRate(), static_cast<double>(Reader.Frames()), Request, Progress,
            [&Reader](std::vector<float>& Block) { return Reader.ReadMono(Block); });
  });
}

RecordingEvidence GatherEvidence(const std::vector<float>& Mono, double SampleRate,
                                 const EvidenceRequest& Request, const std::string& Name,
                                 const AnalysisProgress& Progress) {
  return Gather(Request, [&](RecordingEvidence& Result) {
    size_t Position = 0;
    Measure(Result, Name, SampleRate, static_cast<double>(Mono.size()), Request, Progress,
            [&](std::vector<float>& Block) {
              const size_t Count = std::min(Block.size(), Mono.size() - Position);
              std::copy_n(Mono.begin() + static_cast<std::ptrdiff_t>(Position), Count, Block.begin());
              Position += Count;
              return Count;
            });
  });
}
