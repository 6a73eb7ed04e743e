#pragma once
// A recording measured as evidence: third-octave band levels over the whole recording and
// over time, and (when asked) its spectrogram; read from a file as a stream, so that a
// night's recording never lies in memory whole.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/BandLevelMeter.h"
#include "analysis/BandStatistics.h"
#include "analysis/LevelScale.h"
#include "analysis/MicrophoneResponse.h"
#include "analysis/PhoneRecording.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingClock.h"
#include "analysis/Spectrogram.h"

struct EvidenceRequest {
  LevelScale Scale;
  double IntervalSeconds = 1;  // of the band levels over time
  bool WithSpectrogram = false;
  double ColumnSeconds = 1;    // of the spectrogram
  // When given, its response corrects the band levels (MicrophoneCorrection.h).
  std::shared_ptr<const MicrophoneResponse> Microphone;
};

struct RecordingEvidence {
  std::string Error;  // empty when the recording was measured; else the reason, naming the file
  double SampleRate = 0;
  double Seconds = 0;
  std::shared_ptr<const MicrophoneResponse> Microphone;  // the correction applied, if any
  PhoneTraits Phone;  // bands below its roll-off count as not measured
  bool Lossy = false;  // of a lossy coding (AAC, MP3, ...): see LossyRecordingNote
  std::optional<ClockTime> Start;  // from the file, when it tells
  LevelScale Scale;
  BandTable Bands;  // EvidenceBands: the measured bands of the meter
  std::unique_ptr<BandLevelMeter> Meter;  // the levels over time
  std::unique_ptr<Spectrogram> Picture;   // when asked for

  bool Ok() const { return Error.empty(); }
  // True for a band of HumBands() whose mid frequency lies outside the range of the
  // microphone's file: its levels are left uncorrected and are not shown as measured.
  bool OutsideMicrophoneRange(size_t Band) const {
    return Microphone && !Microphone->Covers(HumBands()[Band].MidHz);
  }
};

// The band table of Evidence's meter at its scale, the bands outside the microphone's
// range and below the recording's roll-off left out (not measured).
BandTable EvidenceBands(const RecordingEvidence& Evidence);

// Progress as for the peaks; when it answers false the result carries "cancelled".
RecordingEvidence GatherEvidence(const std::string& Path, const EvidenceRequest& Request,
                                 const AnalysisProgress& Progress = {});

// The same for a mono recording in memory; Name stands for the file in messages.
RecordingEvidence GatherEvidence(const std::vector<float>& Mono, double SampleRate,
                                 const EvidenceRequest& Request, const std::string& Name,
                                 const AnalysisProgress& Progress = {});
