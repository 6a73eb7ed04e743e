// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchJob.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "settings/Options.h"
#include "support/MessageBoxes.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "support/ReplacingFile.h"
#include "support/ReplacingFileGroup.h"
#include "support/UsableCores.h"
#include "synth/Envelope.h"
#include "synth/IOError.h"
#include "synth/Wave.h"

int32_t BatchFileCount(double Start, double End, double Step) {
  if (Step == 0) return 1;
  constexpr int32_t MaxCount = std::numeric_limits<int32_t>::max();
  const long double Steps = std::nearbyint(
      std::fabs(static_cast<long double>(End) - static_cast<long double>(Start)) /
      std::fabs(static_cast<long double>(Step)));
  if (!(Steps < MaxCount)) return MaxCount;
  return static_cast<int32_t>(Steps) + 1;
}

int32_t BatchNumberWidth(int32_t Count) {
  return static_cast<int32_t>(std::to_string(Count).size());
}

std::string BatchFileName(int32_t Number, int32_t Width, double Frequency,
                          const std::string& Postfix) {
  return IntToStrPadded(Number, Width) + ". " + FormatFixed(Frequency) + " Hz " + Postfix +
         ".wav";
}

int32_t BatchProgressPercent(int32_t Number, int32_t Count) {
  return static_cast<int32_t>(
      std::nearbyint(static_cast<long double>(Number) / Count * 100));
}

namespace {

// The question before a run whose files the envelope shapes, and the box of a run that
// the generator or the envelope stopped.
const char* const EnvelopeQuestion = "Envelope is switched on.\r\rProceed?";
const Failure JobStopped{"Job canceled.", "Stop"};

// Computes the file's sound into Wave: the sine, shaped by the run's envelope when it is on.
Outcome GenerateSound(const TOptions& S, double Frequency, TEnvelope& Envelope, TWave& Wave) {
  if (Outcome Problem = Wave.GenerateSinus(Frequency, S.BatchDuration, 0.5, S.BatchTransitionTime))
    return Problem;
  if (!S.EnvOn) return {};
  Envelope.AdaptToWave(Wave);
  if (Outcome Problem = Envelope.GenerateIfChanged(S.Envelope)) return Problem;
  Envelope.DeformWave(Wave);
  return {};
}

struct FileOutcome {
  bool Generated = false;
  std::string FileName;
  // Written beside its name, waiting for the commit of its group; none when the write
  // failed.
  std::optional<ReplacingFile> File;
  // What went wrong, shown by the thread that runs the job, in file order.
  Outcome Problem;
};

// Hands out the files in order (with their frequencies summed step by step, as one thread
// would) to a few workers and takes their outcomes back in order. Each worker has its own
// wave and envelope, and runs at most Jobs files ahead of the outcome taken last, which
// bounds the memory and the work done after a cancel.
class ParallelRun {
 public:
  ParallelRun(const TOptions& S, int32_t FileCount, int32_t Jobs)
      : S(S),
        FileCount(FileCount),
        Width(BatchNumberWidth(FileCount)),
        Jobs(Jobs),
        NextFrequency(S.BatchStartFrequency) {
    // As many workers as the system makes, up to Jobs.
    try {
      for (int32_t I = 0; I < Jobs; ++I) Workers.emplace_back([this] { Work(); });
    } catch (const std::system_error& Error) {
      ThreadError = Error.code().message();
    }
  }

  // Why no worker could be started; "" when one or more run.
  std::string StartFailure() const { return Workers.empty() ? ThreadError : ""; }

  ~ParallelRun() { Stop(); }  // the workers end their files in progress and are joined

  // The outcome of file Number (taken in order), waiting for it; Idle runs every 50 ms
  // meanwhile.
  FileOutcome Take(int32_t Number, const std::function<void()>& Idle) {
    std::unique_lock Lock(Mutex);
    while (!Outcomes.contains(Number)) {
      if (Idle) {
        Changed.wait_for(Lock, std::chrono::milliseconds(50));
        Lock.unlock();
        Idle();
        Lock.lock();
      } else {
        Changed.wait(Lock);
      }
    }
    FileOutcome Outcome = std::move(Outcomes[Number]);
    Outcomes.erase(Number);
    Taken = Number;
    Changed.notify_all();
    return Outcome;
  }

  // No further files start; the outcomes of those that were in progress, in order.
  std::vector<FileOutcome> Stop() {
    {
      const std::lock_guard Lock(Mutex);
      Stopping = true;
    }
    Changed.notify_all();
    Workers.clear();
    std::vector<FileOutcome> Rest;
    for (auto& [Number, Outcome] : Outcomes) Rest.push_back(std::move(Outcome));
    Outcomes.clear();
    return Rest;
  }

 private:
  void Work() {
    TWave Wave;
    TEnvelope Envelope;
    for (;;) {
      int32_t Number;
      double Frequency;
      {
        std::unique_lock Lock(Mutex);
        Changed.wait(Lock, [this] { return Stopping || Next > FileCount || Next - Taken <= Jobs; });
        if (Stopping || Next > FileCount) break;
        Number = Next++;
        Frequency = NextFrequency;
        NextFrequency += S.BatchFrequencyStep;
      }
      FileOutcome Outcome;
      try {
        Outcome.Problem = GenerateSound(S, Frequency, Envelope, Wave);
        Outcome.Generated = !Outcome.Problem;
        if (Outcome.Generated) {
          Outcome.FileName = S.BatchFolder + PathDelimiter() +
                             BatchFileName(Number, Width, Frequency, S.BatchFilenamePostfix);
          Result<ReplacingFile> File = Wave.WriteReplacement(Outcome.FileName);
          if (File.Ok())
            Outcome.File = std::move(File.Value());
          else
            Outcome.Problem = File.Problem();
        }
      } catch (const std::bad_alloc&) {
        Outcome.Problem =
            Failure{"There is not enough memory for file " + std::to_string(Number) + ".", "Error"};
      }
      {
        const std::lock_guard Lock(Mutex);
        Outcomes.emplace(Number, std::move(Outcome));
      }
      Changed.notify_all();
    }
  }

  const TOptions& S;
  const int32_t FileCount;
  const int32_t Width;
  const int32_t Jobs;
  std::mutex Mutex;
  std::condition_variable Changed;
  int32_t Next = 1;
  int32_t Taken = 0;
  double NextFrequency;
  bool Stopping = false;
  std::map<int32_t, FileOutcome> Outcomes;
  std::vector<std::jthread> Workers;
  std::string ThreadError;
};

// The files taken from the workers, in file order, in groups. Those written wait in their
// group and reach the disk and their names together when it commits; their boxes and
// counts follow the commit, so that the boxes stay in file order. A group commits on a
// thread of its own while the next one fills, so the workers go on generating while the
// disk flushes: at most one group is on its way and one filling. Where the system makes
// no thread for a commit, the group commits on the calling thread.
class GroupCommit {
 public:
  void Add(FileOutcome Outcome) {
    Filling->Taken.push_back({Outcome.Generated, Outcome.File.has_value(),
                              std::move(Outcome.FileName), std::move(Outcome.Problem)});
    if (Outcome.File) Filling->Files.Add(std::move(*Outcome.File));
  }

  bool Full() const { return Filling->Files.Full(); }

  // Waits for the group on its way (running Idle every 50 ms meanwhile) and shows its
  // boxes, then starts the files taken since on their way.
  void Commit(const std::function<void()>& Idle, const BatchEvents& Events, BatchResult& Result) {
    Reap(Idle, Events, Result);
    OnItsWay = std::move(Filling);
    Filling = std::make_unique<FileGroup>();
    try {
      Committing = std::async(std::launch::async, [Group = OnItsWay.get()] { return Group->Files.Commit(); });
    } catch (const std::system_error&) {
      std::promise<std::vector<int>> Done;
      Done.set_value(OnItsWay->Files.Commit());
      Committing = Done.get_future();
    }
  }

  // Commits the files taken since the last commit and waits until all files are on the
  // disk and their boxes shown.
  void CommitAll(const std::function<void()>& Idle, const BatchEvents& Events, BatchResult& Result) {
    Commit(Idle, Events, Result);
    Reap(Idle, Events, Result);
  }

 private:
  struct TakenFile {
    bool Generated;
    bool InGroup;
    std::string FileName;
    Outcome Problem;
  };
  struct FileGroup {
    ReplacingFileGroup Files;
    std::vector<TakenFile> Taken;
  };

  // Shows each file's boxes of the group on its way, with the box of a file that could not
  // replace its target, and counts the files into Result.
  void Reap(const std::function<void()>& Idle, const BatchEvents& Events, BatchResult& Result) {
    if (!OnItsWay) return;
    while (Committing.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
      if (Idle) Idle();
    const std::vector<int> Errors = Committing.get();
    auto Error = Errors.begin();
    for (const TakenFile& File : OnItsWay->Taken) {
      if (File.Problem) Events.Failed(*File.Problem);
      if (!File.Generated) continue;
      bool Written = File.InGroup;
      if (Written)
        if (Outcome Problem = WriteFailure(*Error++, File.FileName)) {
          Events.Failed(*Problem);
          Written = false;
        }
      ++(Written ? Result.FilesWritten : Result.FilesFailed);
    }
    OnItsWay.reset();
  }

  std::unique_ptr<FileGroup> Filling = std::make_unique<FileGroup>();
  std::unique_ptr<FileGroup> OnItsWay;
  std::future<std::vector<int>> Committing;
};

}  // namespace

BatchEvents EventsOnUserDialogs() {
  BatchEvents Events;
  Events.Confirm = [](const std::string& Question) { return QuestionBox(Question); };
  Events.Failed = [](const Failure& Problem) { ErrorBox(Problem.Text, Problem.Caption); };
  return Events;
}

int32_t DefaultBatchJobs() { return UsableCores(); }

int32_t BatchWorkerCount(int32_t Requested, const TOptions& Settings, int32_t FileCount) {
  // A worker holds one file's wave and, with the envelope on, its envelope; each keeps a
  // left and a right buffer, a mono file's right one a copy of the left.
  const TWave Format;
  constexpr int ChannelBuffers = 2;
  const long double BytesPerFile =
      (static_cast<long double>(Settings.BatchDuration) * Format.SampleRate + 1) *
      ChannelBuffers * (sizeof(int16_t) + (Settings.EnvOn ? sizeof(float) : 0));
  const long double Memory =
      static_cast<long double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  const long double Fitting = std::floor(Memory / 4 / BytesPerFile);
  int32_t Count = std::min(Requested > 0 ? Requested : DefaultBatchJobs(), DefaultBatchJobs());
  Count = std::min(Count, FileCount);
  if (Fitting < Count) Count = static_cast<int32_t>(Fitting);
  return std::max(Count, 1);
}

BatchResult GenerateBatchFiles(const TOptions& Settings, const BatchEvents& Events, int32_t Jobs) {
  // A copy, so that nothing the front end does between files changes the running job.
  const TOptions S = Settings;
  BatchResult Result;
  if (const int Error = CheckFolderTakesFiles(S.BatchFolder)) {
    Events.Failed({"No file can be written into the batch folder\r\r" + S.BatchFolder + "\r\r(" +
                       std::strerror(Error) + ").\r\rChoose a folder you may write to.",
                   "Error"});
    Result.End = BatchEnd::Refused;
    return Result;
  }
  if (S.EnvOn && !Events.Confirm(EnvelopeQuestion)) {
    Result.End = BatchEnd::Declined;
    return Result;
  }
  if (Events.Starting) Events.Starting();

  Result.FileCount = BatchFileCount(S.BatchStartFrequency, S.BatchEndFrequency,
                                    S.BatchFrequencyStep);
  ParallelRun Run(S, Result.FileCount, BatchWorkerCount(Jobs, S, Result.FileCount));
  if (const std::string Why = Run.StartFailure(); !Why.empty()) {
    Events.Failed({"The batch could not start: the system made no thread for it (" + Why +
                       ").\r\rEnd some programs and try again.",
                   "Error"});
    Result.End = BatchEnd::Stopped;
    return Result;
  }
  GroupCommit Files;
  // While waiting for a file or a commit, the front end stays responsive and may cancel.
  bool CancelSeen = false;
  const std::function<void()> Idle = [&] {
    if (Events.CancelRequested && Events.CancelRequested()) CancelSeen = true;
  };
  // The files in progress are finished, and all reach their names.
  const auto Finish = [&](BatchEnd End) {
    for (FileOutcome& Outcome : Run.Stop()) Files.Add(std::move(Outcome));
    Files.CommitAll(Idle, Events, Result);
    Result.End = End;
    return Result;
  };
  for (int32_t Number = 1;; ++Number) {
    FileOutcome Outcome = Run.Take(Number, Idle);
    if (!Outcome.Generated) {
      // Its boxes come after those of the files before it, and the stop after them.
      Files.Add(std::move(Outcome));
      Files.CommitAll(Idle, Events, Result);
      Events.Failed(JobStopped);
      return Finish(BatchEnd::Stopped);
    }
    Files.Add(std::move(Outcome));

    if (Events.Progress)
      Events.Progress(BatchProgressPercent(Number, Result.FileCount), Number, Result.FileCount);
    if (Files.Full()) Files.Commit(Idle, Events, Result);
    if (CancelSeen || (Events.CancelRequested && Events.CancelRequested()))
      return Finish(BatchEnd::Canceled);
    if (Number >= Result.FileCount) return Finish(BatchEnd::Finished);
  }
}
