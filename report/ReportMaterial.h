// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a report is made of: what the user chose (who and where as typed, the protocols,
// recordings, the start time, the calibration, the equipment) and what was read and
// measured from it, by the same code as the windows: the protocols as the results window
// reads them, each recording's spectrum and peaks as the spectrum window finds them, and
// its evidence (band levels) as the evidence view measures it, and how they follow the
// hum diary.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Assessment.h"
#include "analysis/AssessmentRequest.h"
#include "analysis/DiaryAgreement.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingEvidence.h"
#include "diary/DiaryFile.h"
#include "results/ResultsTable.h"
#include "support/Failure.h"

struct ReportRequest {
  std::string Name;       // who, as typed; may be empty
  std::string Address;    // where, as typed; may be empty
  std::string Equipment;  // the microphone and recorder, as typed; may be empty
  std::vector<std::string> Protocols;
  std::vector<std::string> Recordings;
  std::optional<std::string> Diary;  // the hum diary
  // When the recordings started; in place of what their files tell.
  std::optional<ClockTime> Start;
  std::optional<double> CalibrationDb;  // dB SPL of a 0 dBFS sine; none: levels in dBFS
  // When asked, each recording is assessed by a procedure and the report leads with the
  // verdicts.
  AssessmentRequest Assessment;
  // The measurement microphone's response file: corrects the spectra and bands; its
  // sensitivity calibrates where CalibrationDb is none.
  std::optional<std::string> MicrophoneFile;
};

// The microphone's response file as read for the report, with the SHA-256 of its bytes.
struct MicrophoneMaterial {
  std::shared_ptr<const MicrophoneResponse> Response;
  std::string Sha256;
};

struct RecordingMaterial {
  std::string Path;
  RecordingAnalysis Analysis;
  RecordingEvidence Evidence;
  // How its levels follow the diary; none without a diary or a known start. Its BestBand
  // is chosen among the bands that hold a peak (BestDiaryBandAmongPeaks).
  std::optional<DiaryAgreement> Agreement;
  double StartUtcSeconds = 0;  // of the recording, when Agreement is there
  std::optional<Assessment> Assessed;  // when an assessment was asked
  std::string InputDevice;     // the one its tags name (RecordedInputDevice); may be empty
};

struct ReportMaterial {
  ReportRequest Request;
  std::vector<NamedProtocol> Protocols;
  std::vector<RecordingMaterial> Recordings;
  std::optional<DiaryContents> Diary;
  std::optional<MicrophoneMaterial> Microphone;
  // The calibration the levels are in: Request's, else the microphone file's sensitivity.
  std::optional<double> CalibrationDb;
};

// Reads and measures everything Request names, telling the fraction done. A protocol or
// recording that cannot be read fails the whole (a report must not leave out silently
// what the user chose), naming the file and the reason; "cancelled" when Progress
// answered false. An assessment needs each recording's start.
Result<ReportMaterial> GatherReportMaterial(const ReportRequest& Request, const AnalysisProgress& Progress = {});
