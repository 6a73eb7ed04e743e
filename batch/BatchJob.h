// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch job: one WAV file per frequency step, from the start frequency towards the
// end frequency, into the batch folder. Plain C++; the front ends (the batch dialog and
// veltrone-batch) follow it through callbacks.

#include <cstdint>
#include <functional>
#include <string>

#include "support/Failure.h"

class TOptions;

// The number of files for a range and step: |End - Start| / |Step| rounded to the
// nearest whole number (ties to even), plus 1; 1 when Step is 0. Capped at the largest
// 32-bit count, so that an absurd step cannot overflow.
int32_t BatchFileCount(double Start, double End, double Step);
// The number of digits of Count (98 gives 2, 100 gives 3).
int32_t BatchNumberWidth(int32_t Count);
// "01. 1.00 Hz Test.wav": the zero-padded number, the frequency with two decimals and
// the locale's decimal separator, the postfix.
std::string BatchFileName(int32_t Number, int32_t Width, double Frequency,
                          const std::string& Postfix);
// Percent of Count done after Number files, rounded to the nearest (ties to even).
int32_t BatchProgressPercent(int32_t Number, int32_t Count);

struct BatchEvents {
  // A question the job asks (Yes/No, Yes first); true for Yes.
  std::function<bool(const std::string& Question)> Confirm;
  // What went wrong with a file, or the stop of the run, in file order.
  std::function<void(const Failure& Problem)> Failed;
  // After the envelope question was answered Yes (or not needed), before the first file.
  std::function<void()> Starting;
  // After each file: the percent done, the number of files done so far and of all files.
  std::function<void(int32_t Percent, int32_t FilesDone, int32_t FileCount)> Progress;
  // After each file's progress, and every 50 ms while the job waits for a file or for the
  // disk: lets pending events through; true stops the job after the files in progress.
  std::function<bool()> CancelRequested;
};

enum class BatchEnd {
  Finished,  // every file was tried (some may have failed to be written)
  Declined,  // the envelope question was answered No: nothing written
  Stopped,   // the generator or the envelope refused ("Job canceled."), or no worker
             // thread could be started
  Refused,   // the folder takes no files: nothing written
  Canceled,  // CancelRequested said so after a file
};

struct BatchResult {
  BatchEnd End = BatchEnd::Finished;
  int32_t FileCount = 0;
  int32_t FilesWritten = 0;
  int32_t FilesFailed = 0;
};

// Events whose questions and failures go to the installed user dialogs (QuestionBox,
// ErrorBox), as both front ends show them.
BatchEvents EventsOnUserDialogs();

// One worker per core the process may use (UsableCores).
int32_t DefaultBatchJobs();

// The workers a job of FileCount files on Settings runs for Requested jobs (0:
// DefaultBatchJobs): at least 1, at most one per core, one per file, and no more than the
// files whose samples fit into a quarter of the machine's memory at once.
int32_t BatchWorkerCount(int32_t Requested, const TOptions& Settings, int32_t FileCount);

// Runs the job on the batch and envelope fields of Settings (taken as they are when it
// starts): refuses a folder that takes no new files (Failed, nothing written; files are
// never written in place), asks (Confirm, required) when the envelope is on, then computes
// and writes the files on BatchWorkerCount(Jobs) worker threads (fewer when the system
// makes no more, Failed when it makes none), each with its own wave buffer and envelope;
// the files are the same for any number of jobs. Failures (Failed, required), the progress
// and the cancel check stay on the calling thread and follow the file order; while it
// waits for a file or for the disk, the cancel check runs every 50 ms. The files reach the
// disk in groups of about 64 MiB (ReplacingFileGroup) and get their names when their group
// is there; a file's failures come then too. A file that cannot be written or cannot
// replace its target gets the writer's failure and is skipped; after a stop or cancel, the
// files in progress are finished and committed.
BatchResult GenerateBatchFiles(const TOptions& Settings, const BatchEvents& Events,
                               int32_t Jobs = 0);
