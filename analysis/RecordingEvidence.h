// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording measured as evidence: third-octave band levels over the whole recording and
// over time, and (when asked) its spectrogram; read from a file as a stream, so that a
// night's recording never lies in memory whole. They are those of one channel of the
// recording (a meter measures one microphone); a note tells when another channel's band
// levels differ from it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/BandLevelMeter.h"
#include "analysis/BandStatistics.h"
#include "analysis/LevelScale.h"
#include "analysis/PassConsumer.h"
#include "analysis/MicrophoneResponse.h"
#include "analysis/PhoneRecording.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingClock.h"
#include "analysis/Spectrogram.h"

struct EvidenceRequest {
  LevelScale Scale;
  double IntervalSeconds = 1;  // of the band levels over time
  bool KeepOverloaded = false; // count overloaded seconds into the band figures
  bool WithSpectrogram = false;
  // With a spectrogram: true leaves it out of a recording whose rate cannot hold it (below
  // 1 kHz) rather than refusing the evidence.
  bool SpectrogramWhenHeld = false;
  double ColumnSeconds = 1;    // of the spectrogram
  int Channel = 1;             // the channel measured, 1 for the first
  // When set, the measured channel's intervals go here as they are measured, and are not
  // kept in the meter (see BandLevelMeter::StreamIntervals).
  BandLevelMeter::IntervalSink Intervals;
  // When given, its response corrects the band levels (MicrophoneCorrection.h).
  std::shared_ptr<const MicrophoneResponse> Microphone;
};

struct RecordingEvidence {
  std::string Error;  // empty when the recording was measured; else the reason, naming the file
  double SampleRate = 0;
  double Seconds = 0;
  int Channels = 1;  // of the recording
  int Channel = 1;   // the one measured, 1 for the first
  std::shared_ptr<const MicrophoneResponse> Microphone;  // the correction applied, if any
  PhoneTraits Phone;  // bands below its roll-off count as not measured
  bool Lossy = false;  // of a lossy coding (AAC, MP3, ...): see LossyRecordingNote
  std::optional<ClockTime> Start;  // from the file, when it tells
  LevelScale Scale;
  BandTable Bands;  // EvidenceBands: the measured bands of the meter
  std::unique_ptr<BandLevelMeter> Meter;  // the levels over time
  std::unique_ptr<Spectrogram> Picture;   // when asked for
  // What was changed to measure it, or should be known of it, as sentences: samples set
  // to silence, another channel that differs.
  std::vector<std::string> Notes;

  bool Ok() const { return Error.empty(); }
  // True for a band of HumBands() whose mid frequency lies outside the range of the
  // microphone's file: its levels are left uncorrected and are not shown as measured.
  bool OutsideMicrophoneRange(size_t Band) const {
    return Microphone && !Microphone->Covers(HumBands()[Band].MidHz);
  }
};

class RecordingPass;

// Another channel whose band levels differ from the measured one's by more than this, in
// any band, is named in a note.
constexpr double MaxChannelDifferenceDb = 1;

// The evidence as a RecordingPass measures it: the band levels (and the spectrogram) of
// the chosen channel, and the band levels of the others for the note on how they differ.

class EvidenceMeasure : public PassConsumer {
 public:
  // Rate in Hz; Frames: those the recording announces; FullScale: the reader's (the
  // magnitude of a sample at full scale). Throws AnalysisError naming Name when the
  // recording holds no frames, has no such channel, or its rate cannot hold the
  // spectrogram asked for.
  EvidenceMeasure(double Rate, int Channels, double Frames, float FullScale, const EvidenceRequest& Asked,
                  const std::string& Name);
  ~EvidenceMeasure() override;

  void Push(const float* const* Channel, size_t Count) override;
  void Finish() override;

  // Once, after Pass has run. Throws AnalysisError when the recording held too many
  // unusable samples.
  RecordingEvidence Take(const RecordingPass& Pass);

 private:
  class ChannelLevels;
  // How the other channels' band levels differ from the measured one's, where by more than
  // MaxChannelDifferenceDb.
  std::vector<std::string> ChannelNotes() const;

  double Rate;
  EvidenceRequest Request;
  size_t Measured;  // 0-based
  std::vector<std::unique_ptr<ChannelLevels>> Levels;  // per channel
};
// The band table of Evidence's meter at its scale, the bands outside the microphone's
// range and below the recording's roll-off left out (not measured).
BandTable EvidenceBands(const RecordingEvidence& Evidence);

// Progress as for the peaks; when it answers false the result carries "cancelled".
RecordingEvidence GatherEvidence(const std::string& Path, const EvidenceRequest& Request,
                                 const AnalysisProgress& Progress = {});

// The evidence of a file and its peaks (those Search asks for), from one read; when the
// recording cannot be measured its evidence carries the reason and the peaks are none.
struct EvidenceWithPeaks {
  RecordingEvidence Evidence;
  std::vector<SpectrumPeak> Peaks;
};
EvidenceWithPeaks GatherEvidenceAndPeaks(const std::string& Path, const EvidenceRequest& Request,
                                         const PeakSearch& Search, const AnalysisProgress& Progress = {});

// The same as GatherEvidence for a mono recording in memory (float samples: full scale at 1); Name stands
// for the file in messages.
RecordingEvidence GatherEvidence(const std::vector<float>& Mono, double SampleRate,
                                 const EvidenceRequest& Request, const std::string& Name,
                                 const AnalysisProgress& Progress = {});
