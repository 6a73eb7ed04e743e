// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportMaterial.h"

#include "analysis/AnalysisError.h"
#include "analysis/RecordingPass.h"
#include "analysis/RecordingWriter.h"
#include "pack/Sha256.h"
#include "report/SpectrumFigure.h"

namespace {

Failure MaterialFailure(const std::string& Text) { return {Text, "Report"}; }

}  // namespace

Result<ReportMaterial> GatherReportMaterial(const ReportRequest& Request, const AnalysisProgress& Progress) {
  ReportMaterial Material;
  Material.Request = Request;
  for (const std::string& Path : Request.Protocols) {
    std::string Error;
    std::optional<ProtocolContent> Content = ReadProtocolFile(Path, Error);
    if (!Content) return MaterialFailure("Could not read the protocol " + Path + ": " + Error + ".");
    Material.Protocols.push_back({Path, std::move(*Content)});
  }
  if (Request.Diary) {
    Result<DiaryContents> Diary = ReadDiary(*Request.Diary);
    if (!Diary.Ok()) return Diary.Problem();
    Material.Diary = std::move(Diary.Value());
  }
  std::vector<Period> Periods;
  if (Request.Assessment.Wanted()) {
    Result<std::vector<Period>> Read =
        RequestedPeriods(Request.Assessment, Material.Diary ? Material.Diary->Entries : std::vector<DiaryEntry>{});
    if (!Read.Ok()) return Read.Problem();
    Periods = std::move(Read.Value());
  }
  std::optional<double> MatchesMedianHz;
  if (!Material.Protocols.empty()) {
    const MatchStatistics Matches = MakeResultsTable(Material.Protocols).back().Statistics;
    if (Matches.Count > 0) MatchesMedianHz = Matches.Median;
  }
  Material.CalibrationDb = Request.CalibrationDb;
  if (Request.MicrophoneFile) {
    Result<MicrophoneResponse> Response = ReadMicrophoneResponse(*Request.MicrophoneFile);
    if (!Response.Ok()) return MaterialFailure(Response.Problem().Text);
    Result<std::string> Digest = Sha256OfFile(*Request.MicrophoneFile);
    if (!Digest.Ok()) return MaterialFailure(Digest.Problem().Text);
    Material.Microphone = MicrophoneMaterial{std::make_shared<const MicrophoneResponse>(std::move(Response.Value())),
                                            Digest.Value()};
    if (!Material.CalibrationDb) Material.CalibrationDb = Material.Microphone->Response->CalibrationOffsetDb();
  }
  const MicrophoneResponse* Microphone = Material.Microphone ? Material.Microphone->Response.get() : nullptr;
  const double Count = static_cast<double>(Request.Recordings.size());
  for (size_t I = 0; I < Request.Recordings.size(); ++I) {
    const std::string& Path = Request.Recordings[I];
    // Each recording is read once, for its spectrum and its band levels together.
    const AnalysisProgress Part = [&](double F) { return !Progress || Progress((static_cast<double>(I) + F) / Count); };
    try {
      EvidenceRequest Measure;
      Measure.Scale.OffsetDb = Material.CalibrationDb;
      if (Material.Microphone) Measure.Microphone = Material.Microphone->Response;
      PassRequest Asked{SpectrumFigure::HumBandSearch(), Measure};
      Asked.PeaksMicrophone = Microphone;
      RecordingMeasures Measured = MeasureRecording(Path, Asked, Part);
      RecordingAnalysis Analysis = std::move(*Measured.Analysis);
      RecordingEvidence Evidence = std::move(*Measured.Evidence);
      if (!Evidence.Ok()) return MaterialFailure(Evidence.Error);
      if (Request.Start) Evidence.Start = Request.Start;
      std::optional<DiaryAgreement> Agreement;
      double StartUtc = 0;
      if (Material.Diary && Evidence.Start) {
        StartUtc = static_cast<double>(MomentOf(*Evidence.Start).UtcSeconds);
        Agreement = AgreeWithDiary(*Evidence.Meter, StartUtc, Material.Diary->Entries, Evidence.Scale);
        // A band next to a tone follows the diary through the tone's skirt; only the
        // bands that hold a peak of the recording are named.
        Agreement->BestBand = BestDiaryBandAmongPeaks(*Agreement, PeakFrequencies(Analysis.Peaks));
      }
      std::optional<Assessment> Assessed;
      if (Request.Assessment.Wanted()) {
        if (!Evidence.Start)
          return MaterialFailure("The recording " + Path + " does not tell when it started; give its start.");
        Assessed = Assess(*Evidence.Meter, RequestedInput(Request.Assessment, Evidence, MomentOf(*Evidence.Start), Periods,
                                                          Analysis.Peaks, MatchesMedianHz, Agreement ? &*Agreement : nullptr));
      }
      Material.Recordings.push_back({Path, std::move(Analysis), std::move(Evidence), std::move(Agreement), StartUtc,
                                     std::move(Assessed), RecordedInputDevice(Path)});
    } catch (const AnalysisCancelled&) {
      return MaterialFailure("cancelled");
    } catch (const std::exception& Error) {
      return MaterialFailure(Error.what());
    }
  }
  return Material;
}
