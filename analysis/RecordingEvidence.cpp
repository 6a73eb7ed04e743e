#include "analysis/RecordingEvidence.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/MicrophoneCorrection.h"
#include "analysis/MonoReader.h"
#include "analysis/RecordingReader.h"

namespace {

constexpr size_t BlockFrames = 1 << 16;
constexpr size_t BlocksAhead = 4;

// Reads a sound file on a thread of its own, up to BlocksAhead blocks ahead of the
// measurement, so that decoding (FLAC, MP3) and measuring run on two cores at once.
class ReadAhead {
 public:
  explicit ReadAhead(MonoReader& Reader) : Thread([this, &Reader] { Read(Reader); }) {}
  ~ReadAhead() {
    {
      const std::lock_guard Guard(Lock);
      Stopping = true;
    }
    Changed.notify_all();
    Thread.join();
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Swaps the next block into Block and answers its length, 0 at the end; throws what the
  // reader threw.
  size_t Next(std::vector<float>& Block) {
    std::unique_lock Guard(Lock);
    Changed.wait(Guard, [this] { return !Ready.empty() || Ended; });
    if (Ready.empty()) {
      if (Failure) std::rethrow_exception(Failure);
      return 0;
    }
    Block.swap(Ready.front().Samples);
    const size_t Count = Ready.front().Count;
    Ready.pop_front();
    Changed.notify_all();
    return Count;
  }

 private:
  struct Filled {
    std::vector<float> Samples;
    size_t Count;
  };

  void Read(MonoReader& Reader) {
    try {
      for (;;) {
        std::vector<float> Block(BlockFrames);
        const size_t Count = Reader.Read(Block);
        std::unique_lock Guard(Lock);
        if (Count == 0 || Stopping) break;
        Ready.push_back({std::move(Block), Count});
        Changed.notify_all();
        Changed.wait(Guard, [this] { return Ready.size() < BlocksAhead || Stopping; });
        if (Stopping) break;
      }
    } catch (...) {
      const std::lock_guard Guard(Lock);
      Failure = std::current_exception();
    }
    const std::lock_guard Guard(Lock);
    Ended = true;
    Changed.notify_all();
  }

  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<Filled> Ready;
  bool Ended = false;
  bool Stopping = false;
  std::exception_ptr Failure;
  std::thread Thread;  // last: it starts once everything above is made
};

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
  if (Request.Microphone) Result.Meter->ScaleBands(BandPowerGains(*Request.Microphone));
  if (Result.Picture) Result.Picture->Finish();
  Result.Seconds = Done / Rate;
  // The phone's traits from the corrected levels, so that a microphone's own roll-off
  // that the file makes up for is none.
  Result.Phone = FindPhoneTraits(*Result.Meter, SummariseBands(*Result.Meter, Request.Scale));
  Result.Bands = EvidenceBands(Result);
}

// Runs Job, turning its exceptions into the result's error.
template <typename Job>
RecordingEvidence Gather(const EvidenceRequest& Request, Job Run) {
  RecordingEvidence Result;
  Result.Scale = Request.Scale;
  Result.Microphone = Request.Microphone;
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

BandTable EvidenceBands(const RecordingEvidence& Evidence) {
  BandTable Bands = SummariseBands(*Evidence.Meter, Evidence.Scale);
  for (size_t Band = 0; Band < Bands.Measured.size(); ++Band)
    if (Evidence.OutsideMicrophoneRange(Band) || Band < Evidence.Phone.RollOffBand.value_or(0))
      Bands.Measured[Band] = false;
  return Bands;
}

RecordingEvidence GatherEvidence(const std::string& Path, const EvidenceRequest& Request,
                                 const AnalysisProgress& Progress) {
  return Gather(Request, [&](RecordingEvidence& Result) {
    const std::unique_ptr<RecordingReader> Reader = OpenRecording(Path);
    Result.Start = RecordingStart(Path);
    Result.Lossy = Reader->Lossy();
    MonoReader Mono(*Reader);
    ReadAhead Blocks(Mono);
    Measure(Result, Path, Reader->SampleRate(), static_cast<double>(Reader->Frames()), Request, Progress,
            [&Blocks](std::vector<float>& Block) { return Blocks.Next(Block); });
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
