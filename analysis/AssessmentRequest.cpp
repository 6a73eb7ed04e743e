// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AssessmentRequest.h"

#include <algorithm>

Result<std::vector<Period>> RequestedPeriods(const AssessmentRequest& Request,
                                             const std::vector<DiaryEntry>& Diary) {
  std::vector<Period> Periods;
  if (!Request.PeriodsPath.empty()) {
    Result<std::vector<Period>> Read = ReadPeriods(Request.PeriodsPath);
    if (!Read.Ok()) return Read.Problem();
    Periods = std::move(Read.Value());
  }
  if (Request.Heard)
    for (Period& Heard : HeardPeriods(Diary)) Periods.push_back(std::move(Heard));
  return Periods;
}

std::vector<double> PeakFrequencies(const std::vector<SpectrumPeak>& Peaks) {
  std::vector<SpectrumPeak> Sorted = Peaks;
  std::stable_sort(Sorted.begin(), Sorted.end(), [](const SpectrumPeak& A, const SpectrumPeak& B) {
    return A.LevelDbfs > B.LevelDbfs;
  });
  std::vector<double> Hz;
  for (const SpectrumPeak& Peak : Sorted) Hz.push_back(Peak.FrequencyHz);
  return Hz;
}

AssessmentInput RequestedInput(const AssessmentRequest& Request, const RecordingEvidence& Evidence,
                               DiaryTime Start, std::vector<Period> Periods,
                               const std::vector<SpectrumPeak>& Peaks,
                               std::optional<double> MatchesMedianHz,
                               const DiaryAgreement* Agreement) {
  AssessmentInput Input;
  Input.StartUtc = static_cast<double>(Start.UtcSeconds);
  Input.UtcOffsetMinutes = Start.UtcOffsetMinutes;
  Input.Periods = std::move(Periods);
  Input.Rules =
      ProcedureById(Request.ProcedureId.empty() ? AllProcedures().front().Id : Request.ProcedureId);
  Input.Scale = Evidence.Scale;
  Input.Control = Request.Control;
  Input.Diary = Agreement;
  Input.Hum.ChosenPeakHz = Request.BandHz;
  Input.Hum.MatchesMedianHz = MatchesMedianHz;
  const std::vector<double> Hz = PeakFrequencies(Peaks);
  if (!Hz.empty()) Input.Hum.StrongestPeakHz = Hz.front();
  return Input;
}
