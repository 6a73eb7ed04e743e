#include "batch/BatchJob.h"

#include <cmath>
#include <limits>

#include "settings/Options.h"
#include "support/MessageBoxes.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "synth/Envelope.h"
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

void ReportStop() { ErrorBox("Job canceled.", "Stop"); }

// Shapes Wave with the run's envelope; false after the envelope refused.
bool ApplyEnvelope(const TOptions& S, TEnvelope& Envelope, TWave& Wave) {
  int32_t Status = 0;
  Envelope.AdaptToWave(Wave);
  Envelope.GenerateIfChanged(S.EnvPeaksPerSecond, S.EnvMinHeight, S.EnvMaxHeight,
                             S.EnvMinLength, S.EnvMaxLength, S.EnvMinTransition,
                             S.EnvMaxTransition, S.EnvSpeed, Status);
  if (Status == 0) Envelope.DeformWave(Wave, Status);
  return Status == 0;
}

}  // namespace

BatchResult GenerateBatchFiles(const TOptions& Settings, const BatchEvents& Events) {
  // A copy, so that nothing the front end does between files changes the running job.
  const TOptions S = Settings;
  BatchResult Result;
  if (S.EnvOn && !QuestionBox("Envelope is switched on.\r\rProceed?")) {
    Result.End = BatchEnd::Declined;
    return Result;
  }
  if (Events.Starting) Events.Starting();

  TWave Wave;
  TEnvelope Envelope;
  Result.FileCount = BatchFileCount(S.BatchStartFrequency, S.BatchEndFrequency,
                                    S.BatchFrequencyStep);
  const int32_t Width = BatchNumberWidth(Result.FileCount);
  double Frequency = S.BatchStartFrequency;
  for (int32_t Number = 1;; ++Number) {
    int32_t Status = 0;
    Wave.GenerateSinus(Frequency, S.BatchDuration, 0.5, S.BatchTransitionTime, Status);
    if (Status != 0 || (S.EnvOn && !ApplyEnvelope(S, Envelope, Wave))) {
      ReportStop();
      Result.End = BatchEnd::Stopped;
      return Result;
    }

    const std::string Path = S.BatchFolder + PathDelimiter() +
                             BatchFileName(Number, Width, Frequency, S.BatchFilenamePostfix);
    Wave.SaveToFile(Path, Status);
    ++(Status == 0 ? Result.FilesWritten : Result.FilesFailed);

    if (Events.Progress)
      Events.Progress(BatchProgressPercent(Number, Result.FileCount), Number, Result.FileCount);
    if (Events.CancelRequested && Events.CancelRequested()) {
      Result.End = BatchEnd::Canceled;
      return Result;
    }
    Frequency += S.BatchFrequencyStep;
    if (Number >= Result.FileCount) return Result;
  }
}
