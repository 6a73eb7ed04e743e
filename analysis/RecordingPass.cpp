// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RecordingPass.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "analysis/AnalysisError.h"
#include "analysis/RecordingClock.h"

namespace {

// Frames read at once, and the blocks read ahead of the measurements.
constexpr size_t BlockFrames = 1 << 16;
constexpr size_t BlocksAhead = 4;

// Reads a recording on a thread of its own, up to BlocksAhead blocks ahead of the
// measurements, so that decoding (FLAC, MP3) and measuring run on two cores at once.
class ReadAhead {
 public:
  explicit ReadAhead(RecordingReader& Reader) : Thread([this, &Reader] { Read(Reader); }) {}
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

  // Swaps the next block of interleaved frames into Block and answers its frames, 0 at
  // the end; throws what the reader threw.
  size_t Next(std::vector<float>& Block) {
    std::unique_lock Guard(Lock);
    Changed.wait(Guard, [this] { return !Ready.empty() || Ended; });
    if (Ready.empty()) {
      if (Failure) std::rethrow_exception(Failure);
      return 0;
    }
    Block.swap(Ready.front().Samples);
    const size_t Count = Ready.front().Count;
    if (!Ready.front().Samples.empty()) Spare.push_back(std::move(Ready.front().Samples));  // the block taken back
    Ready.pop_front();
    Changed.notify_all();
    return Count;
  }

 private:
  struct Filled {
    std::vector<float> Samples;
    size_t Count;
  };

  void Read(RecordingReader& Reader) {
    try {
      const size_t Channels = static_cast<size_t>(Reader.Channels());
      for (;;) {
        std::vector<float> Block = TakeSpare();
        Block.resize(BlockFrames * Channels);
        const size_t Count = Reader.Read(Block.data(), BlockFrames);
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

  // A block the measurements are done with, to be filled again; an empty one when none is.
  std::vector<float> TakeSpare() {
    const std::lock_guard Guard(Lock);
    if (Spare.empty()) return {};
    std::vector<float> Block = std::move(Spare.back());
    Spare.pop_back();
    return Block;
  }

  std::mutex Lock;
  std::condition_variable Changed;
  std::deque<Filled> Ready;
  std::vector<std::vector<float>> Spare;
  bool Ended = false;
  bool Stopping = false;
  std::exception_ptr Failure;
  std::thread Thread;  // last: it starts once everything above is made
};

// Count interleaved frames of Channels.size() channels, each channel into its own.
void Deinterleave(const float* Frames, size_t Count, std::vector<std::vector<float>>& Channels) {
  const size_t Width = Channels.size();
  for (size_t Channel = 0; Channel < Width; ++Channel) {
    std::vector<float>& Own = Channels[Channel];
    Own.resize(Count);
    for (size_t I = 0; I < Count; ++I) Own[I] = Frames[I * Width + Channel];
  }
}

}  // namespace

RecordingPass::RecordingPass(RecordingReader& Reader, std::string Name) : Reader(Reader), Name(std::move(Name)) {}

void RecordingPass::Add(PassConsumer& Consumer) { Consumers.push_back(&Consumer); }

void RecordingPass::Run(const AnalysisProgress& Progress) {
  const int Channels = Reader.Channels();
  const double Announced = static_cast<double>(Reader.Frames());
  std::vector<std::vector<float>> Split(Channels > 1 ? static_cast<size_t>(Channels) : 0);
  std::vector<const float*> Starts(static_cast<size_t>(Channels));
  std::vector<float> Block;
  ReadAhead Blocks(Reader);
  for (size_t Count; (Count = Blocks.Next(Block)) > 0;) {
    Cleaner.Clean(Block.data(), Count * static_cast<size_t>(Channels), Channels, Done);
    if (Channels == 1) {
      Starts[0] = Block.data();
    } else {
      Deinterleave(Block.data(), Count, Split);
      for (size_t Channel = 0; Channel < Split.size(); ++Channel) Starts[Channel] = Split[Channel].data();
    }
    for (PassConsumer* Consumer : Consumers) Consumer->Push(Starts.data(), Count);
    Done += static_cast<double>(Count);
    if (Progress && !Progress(Announced > 0 ? std::min(1.0, Done / Announced) : 0)) throw AnalysisCancelled();
  }
  for (PassConsumer* Consumer : Consumers) Consumer->Finish();
}

std::vector<std::string> RecordingPass::CleanerNotes() const {
  return Cleaner.Notes(Done * Reader.Channels(), Reader.SampleRate(), Name);
}

RecordingMeasures MeasureRecording(RecordingReader& Reader, const std::string& Name, const PassRequest& Request,
                                   const AnalysisProgress& Progress) {
  const double Rate = Reader.SampleRate();
  const int Channels = Reader.Channels();
  const double Frames = static_cast<double>(Reader.Frames());
  RecordingPass Pass(Reader, Name);
  std::optional<PeakMeasure> Peaks;
  if (Request.Peaks) {
    Peaks.emplace(Rate, Channels, Frames, *Request.Peaks, Name, Request.PeaksMicrophone);
    Pass.Add(*Peaks);
  }
  // Evidence the recording cannot give leaves the peaks to be measured.
  std::optional<EvidenceMeasure> Evidence;
  RecordingMeasures Result;
  if (Request.Evidence) {
    try {
      Evidence.emplace(Rate, Channels, Frames, Reader.FullScale(), *Request.Evidence, Name);
      Pass.Add(*Evidence);
    } catch (const AnalysisError& Error) {
      if (!Peaks) throw;
      Result.Evidence.emplace();
      Result.Evidence->Scale = Request.Evidence->Scale;
      Result.Evidence->Error = Error.what();
    }
  }
  Pass.Run(Progress);
  if (Peaks) {
    Result.Analysis = Peaks->Result(Pass);
    if (Reader.Lossy()) NoteLossyPeaks(*Result.Analysis);
  }
  if (Evidence) {
    Result.Evidence = Evidence->Take(Pass);
    Result.Evidence->Lossy = Reader.Lossy();
  }
  return Result;
}

RecordingMeasures MeasureRecording(const std::string& Path, const PassRequest& Request,
                                   const AnalysisProgress& Progress) {
  const std::unique_ptr<RecordingReader> Reader = OpenRecording(Path);
  RecordingMeasures Result = MeasureRecording(*Reader, Path, Request, Progress);
  if (Result.Evidence && Result.Evidence->Ok()) Result.Evidence->Start = RecordingStart(Path);
  return Result;
}
