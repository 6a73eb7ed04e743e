// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Items measured side by side on several threads and taken in their order: the files
// given to a command at once, each read by a pass of its own, printed as they were given.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

template <typename Result>
class OrderedWork {
 public:
  // Runs Measure(I) for I = 0 to Count - 1 on up to Workers threads (at least 1). An item
  // starts only while fewer than twice Workers are started and not yet taken, so that a
  // slow first item holds at most that many results in memory.
  OrderedWork(size_t Count, int Workers, std::function<Result(size_t)> Measure)
      : Count(Count), Measure(std::move(Measure)) {
    const size_t Threads = std::min(Count, static_cast<size_t>(std::max(1, Workers)));
    Limit = Threads;
    for (size_t Each = 0; Each < Threads; ++Each) Pool.emplace_back([this] { Work(); });
  }
  ~OrderedWork() {
    {
      const std::lock_guard Guard(Lock);
      Stopping = true;
    }
    Changed.notify_all();
    for (std::thread& Each : Pool) Each.join();
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // The next item's result in order, waiting for it; rethrows what Measure threw for it.
  // Called at most Count times.
  Result Take() {
    std::unique_lock Guard(Lock);
    Changed.wait(Guard, [this] { return Done.contains(Taken); });
    Outcome Finished = std::move(Done.at(Taken));
    Done.erase(Taken);
    ++Taken;
    Changed.notify_all();
    Guard.unlock();
    if (Finished.Failure) std::rethrow_exception(Finished.Failure);
    return std::move(*Finished.Value);
  }

 private:
  struct Outcome {
    std::optional<Result> Value;
    std::exception_ptr Failure;
  };

  void Work() {
    for (;;) {
      size_t Item;
      {
        std::unique_lock Guard(Lock);
        Changed.wait(Guard, [this] { return Stopping || (Next < Count && Next < Taken + 2 * Limit); });
        if (Stopping) return;
        Item = Next++;
      }
      Outcome Finished;
      try {
        Finished.Value.emplace(Measure(Item));
      } catch (...) {
        Finished.Failure = std::current_exception();
      }
      const std::lock_guard Guard(Lock);
      Done.emplace(Item, std::move(Finished));
      Changed.notify_all();
      if (Next >= Count) return;
    }
  }

  const size_t Count;
  const std::function<Result(size_t)> Measure;
  size_t Limit = 1;
  std::mutex Lock;
  std::condition_variable Changed;
  std::map<size_t, Outcome> Done;
  size_t Next = 0;   // the next item to start
  size_t Taken = 0;  // the items taken
  bool Stopping = false;
  std::vector<std::thread> Pool;  // last: its threads start once everything above is made
};

// Recordings measured side by side, taken in their order, with one progress line: that
// of the recording to be taken next.
template <typename Result>
class RecordingsSideBySide {
 public:
  // Told a recording and the progress callback its measurement is to tell.
  using Measurement = std::function<Result(const std::string& File, const std::function<bool(double)>& Progress)>;
  // Show: the progress line, told a file and the fraction done; Clear takes it away.
  // Both are called under a lock, one at a time.
  RecordingsSideBySide(const std::vector<std::string>& Files, int Workers, const Measurement& Measure,
                       std::function<void(const std::string&, double)> Show, std::function<void()> Clear)
      : Show(std::move(Show)),
        Clear(std::move(Clear)),
        Work(Files.size(), Workers, [this, &Files, Measure](size_t Item) {
          return Measure(Files[Item], [this, &Files, Item](double Fraction) {
            const std::lock_guard Guard(Lock);
            if (Item == Taken) this->Show(Files[Item], Fraction);
            return true;
          });
        }) {}

  // The next recording's result in order, the progress line cleared; rethrows what its
  // measurement threw.
  Result Take() {
    const auto Cleared = [this] {
      const std::lock_guard Guard(Lock);
      ++Taken;
      Clear();
    };
    try {
      Result Next = Work.Take();
      Cleared();
      return Next;
    } catch (...) {
      Cleared();
      throw;
    }
  }

 private:
  std::function<void(const std::string&, double)> Show;
  std::function<void()> Clear;
  std::mutex Lock;
  size_t Taken = 0;
  OrderedWork<Result> Work;  // last: its threads start once everything above is made
};
