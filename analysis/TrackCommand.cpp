// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TrackCommand.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "analysis/AnalysisError.h"
#include "analysis/HumPresence.h"
#include "analysis/MainsComparison.h"
#include "analysis/OrderedWork.h"
#include "analysis/PeakReport.h"
#include "analysis/SoundFile.h"
#include "support/UsableCores.h"

namespace {

// The band tracked holds the mains harmonics and the hum.
constexpr double MainsTopHz = 250;
// The strongest lines named beside the track, other hums to follow.
constexpr size_t HeldLinesShown = 5;

std::string Seconds(double Value) { return FixedPoint(Value, 1); }

// "1:02:03" of Seconds from the start.
std::string Elapsed(double Seconds) {
  const long Whole = std::lround(Seconds);
  const std::string Minutes = std::to_string(Whole / 60 % 60), Rest = std::to_string(Whole % 60);
  return std::to_string(Whole / 3600) + ":" + (Minutes.size() < 2 ? "0" : "") + Minutes + ":" +
         (Rest.size() < 2 ? "0" : "") + Rest;
}

void PrintSteps(const std::string& File, const FrequencyTrack& Hum,
                const std::optional<MainsLine>& Mains, double OffsetDb, const std::string& Format) {
  if (Format == "text") std::cout << "  time_s  frequency_hz  level_db  mains_hz\n";
  for (size_t Step = 0; Step < Hum.size(); ++Step) {
    const std::optional<SpectrumPeak>& Peak = Hum[Step].Peak;
    const std::optional<double> Grid = Mains ? Mains->GridFrequency(Step) : std::nullopt;
    const std::string Hz = Peak ? FixedPoint(Peak->FrequencyHz, 4) : "";
    const std::string Level = Peak ? FixedPoint(Peak->LevelDbfs + OffsetDb, 1) : "";
    const std::string GridHz = Grid ? FixedPoint(*Grid, 4) : "";
    if (Format == "tsv")
      std::cout << File << "\t" << Seconds(Hum[Step].StartSeconds) << "\t" << Hz << "\t" << Level
                << "\t" << GridHz << "\n";
    else
      std::cout << "  " << Seconds(Hum[Step].StartSeconds) << "  " << (Peak ? Hz : "-") << "  "
                << (Peak ? Level : "-") << "  " << (Grid ? GridHz : "-") << "\n";
  }
}

void PrintPresence(const std::string& File, const HumPresence& Presence,
                   const std::string& Format) {
  if (Format == "tsv") {
    for (const PresencePeriod& Period : Presence.Periods)
      std::cout << File << "\t" << Seconds(Period.StartSeconds) << "\t"
                << Seconds(Period.StopSeconds) << "\n";
    return;
  }
  std::cout << "  present " << FixedPoint(Presence.PresentSeconds / 3600, 2) << " h";
  if (Presence.Periods.empty()) std::cout << ", never";
  for (const PresencePeriod& Period : Presence.Periods)
    std::cout << (&Period == &Presence.Periods.front() ? ": " : ", ")
              << Elapsed(Period.StartSeconds) << " to " << Elapsed(Period.StopSeconds);
  std::cout << " (from the start of the recording)\n";
}

}  // namespace

bool PrintTracks(const std::vector<std::string>& Files, const TrackOptions& Options,
                 const EvidenceProgress& Progress) {
  TrackSearch Search;
  Search.StepSeconds = Options.StepSeconds;
  Search.ToHz = std::max(MainsTopHz, Options.HumHz + 10);
  const double OffsetDb = Options.CalibrationDb.value_or(0);
  if (Options.Format == "tsv")
    std::cout << (Options.Presence ? "file\tstart_s\tstop_s\n"
                                   : "file\ttime\tfrequency_hz\tlevel_db\tmains_hz\n");
  RecordingsSideBySide<RecordingSteps> Work(
      Files, UsableCores(),
      [&Search](const std::string& File, const AnalysisProgress& Told) {
        return TrackRecording(File, Search, Told);
      },
      Progress.Show, Progress.Clear);
  bool AllDone = true;
  for (const std::string& File : Files) {
    try {
      const RecordingSteps Measured = Work.Take();
      for (const std::string& Note : Measured.Notes)
        SayOnStandardError("veltrone-analyse: " + File + ": " + Note + "\n");
      if (Measured.Steps.empty())
        throw AnalysisError(File + ": the recording is shorter than half a step of " +
                            Seconds(Options.StepSeconds) + " s");
      const FrequencyTrack Hum = TrackNear(Measured.Steps, Options.HumHz);
      const std::optional<double> Median = MedianFrequency(Hum);
      const std::optional<MainsLine> Mains =
          FindMainsLine(Measured.Steps, Search, Median, Options.GridHz);
      if (Options.Format == "text") {
        size_t Found = 0;
        for (const TrackPoint& Point : Hum) Found += Point.Peak ? 1 : 0;
        std::cout << File << ": the line near " << FixedPoint(Options.HumHz, 2) << " Hz found in "
                  << Found << " of " << Hum.size() << " steps of " << Seconds(Options.StepSeconds)
                  << " s";
        if (Median) std::cout << ", median " << FixedPoint(*Median, 3) << " Hz";
        std::cout << "\n";
        const MainsComparison Compared = CompareWithMains(Hum, Mains);
        std::cout << "  " << Compared.Sentence();
        if (Compared.Ratio > 0)
          std::cout << "; " << FixedPoint(Compared.Ratio, 2) << " × the grid frequency";
        if (Mains)
          std::cout << " (mains line at " << FixedPoint(Mains->Harmonic * Mains->GridHz, 0)
                    << " Hz)";
        std::cout << "\n  lines held through the recording:";
        const std::vector<double> Lines = StrongestLines(Measured.Steps, HeldLinesShown);
        for (size_t Line = 0; Line < Lines.size(); ++Line)
          std::cout << (Line == 0 ? " " : ", ") << FixedPoint(Lines[Line], 2);
        std::cout << (Lines.empty() ? " none\n" : " Hz\n");
      }
      if (Options.Presence)
        PrintPresence(File, PresenceOf(Hum, Options.PresenceProminenceDb), Options.Format);
      else
        PrintSteps(File, Hum, Mains, OffsetDb, Options.Format);
      std::cout << std::flush;
    } catch (const AnalysisError& Error) {
      SayOnStandardError(std::string("veltrone-analyse: ") + Error.what() + "\n");
      AllDone = false;
    }
  }
  return AllDone;
}
