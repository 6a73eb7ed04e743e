// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a person asks of an assessment in a command line or a report (the periods file,
// the diary's heard periods, the procedure, the hum's frequency, a control), turned into
// the input of Assess (Assessment.h) for one measured recording.

#include <optional>
#include <string>
#include <vector>

#include "analysis/Assessment.h"
#include "analysis/PeakFinder.h"
#include "analysis/RecordingEvidence.h"
#include "support/Failure.h"

struct AssessmentRequest {
  std::string PeriodsPath;       // "": no periods file
  bool Heard = false;            // the diary's heard periods are assessed
  std::string ProcedureId;       // "": the UK procedure
  std::optional<double> BandHz;  // the hum's frequency as the person gives it
  bool Control = false;          // a control recording

  // Whether any of it was asked.
  bool Wanted() const {
    return !PeriodsPath.empty() || Heard || !ProcedureId.empty() || BandHz || Control;
  }
};

// The periods of the file asked for and, when asked, the diary's heard periods; the
// failure of a periods file that cannot be read.
Result<std::vector<Period>> RequestedPeriods(const AssessmentRequest& Request,
                                             const std::vector<DiaryEntry>& Diary);

// The input for a recording measured as Evidence that started at Start, with its
// Peaks (any order), the median of the blind matches when there are any, and how it
// follows the diary (none without a diary).
AssessmentInput RequestedInput(const AssessmentRequest& Request, const RecordingEvidence& Evidence,
                               DiaryTime Start, std::vector<Period> Periods,
                               const std::vector<SpectrumPeak>& Peaks,
                               std::optional<double> MatchesMedianHz,
                               const DiaryAgreement* Agreement);

// The frequencies of Peaks, strongest first.
std::vector<double> PeakFrequencies(const std::vector<SpectrumPeak>& Peaks);
