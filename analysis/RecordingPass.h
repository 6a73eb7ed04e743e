// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One read of a recording for all that is measured of it, as an effects chain pushes a
// buffer: a reader (on a thread of its own, a few blocks ahead), one cleaner of unusable
// samples, then each block handed once to every measurement asked for (spectrum and
// peaks, band levels with their level plot and spectrogram, the calibrator's tone).

#include <optional>
#include <string>
#include <vector>

#include "analysis/PassConsumer.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingEvidence.h"
#include "analysis/RecordingReader.h"
#include "analysis/UnusableSamples.h"

class RecordingPass {
 public:
  // Reader and the consumers added stay the caller's; Name stands for the recording in
  // messages.
  RecordingPass(RecordingReader& Reader, std::string Name);

  // Told every block, in the order added.
  void Add(PassConsumer& Consumer);
  // Reads the recording to its end, then finishes every consumer. Throws AnalysisError
  // naming the recording on a read error, AnalysisCancelled when Progress (told the
  // fraction of the announced frames read) answers false.
  void Run(const AnalysisProgress& Progress = {});

  double FramesRead() const { return Done; }
  // After Run: the note on the samples set to silence, if any; throws AnalysisError when
  // they are too many to measure the recording.
  std::vector<std::string> CleanerNotes() const;

 private:
  RecordingReader& Reader;
  std::string Name;
  std::vector<PassConsumer*> Consumers;
  UnusableSamples Cleaner;
  double Done = 0;
};

// What one pass measures: the spectrum and peaks, the evidence, or both.
struct PassRequest {
  std::optional<PeakSearch> Peaks;
  std::optional<EvidenceRequest> Evidence;
  // When set (kept by the caller), its response corrects the peaks' spectrum; the band
  // levels take EvidenceRequest::Microphone.
  const MicrophoneResponse* PeaksMicrophone = nullptr;
};

struct RecordingMeasures {
  std::optional<RecordingAnalysis> Analysis;  // when the peaks were asked for
  // When asked for; an evidence the recording cannot give carries the reason (a
  // spectrogram of a recording below 1 kHz) while the peaks are still measured.
  std::optional<RecordingEvidence> Evidence;
};

// Reads the recording once for everything Request asks. Throws AnalysisError naming the
// recording when it cannot be read, holds no sound or too many unusable samples, or when
// the peaks cannot be measured (see AnalyseFile); AnalysisCancelled when Progress
// answered false.
RecordingMeasures MeasureRecording(RecordingReader& Reader, const std::string& Name, const PassRequest& Request,
                                   const AnalysisProgress& Progress = {});
// The same for a file, opened with OpenRecording; its evidence carries the start the
// file tells.
RecordingMeasures MeasureRecording(const std::string& Path, const PassRequest& Request,
                                   const AnalysisProgress& Progress = {});
