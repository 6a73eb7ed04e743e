// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportSummary.h"

#include "analysis/Criteria.h"
#include "analysis/PeakReport.h"
#include "support/Paths.h"

namespace {

bool AnyCalibrated(const ReportMaterial& Material) {
  for (const RecordingMaterial& Recording : Material.Recordings)
    if (Recording.Evidence.Scale.Calibrated()) return true;
  return false;
}

std::string Plural(int Count, const std::string& One, const std::string& Many) {
  return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

std::string ProtocolSentence(const ReportMaterial& Material) {
  const ResultsRow All = MakeResultsTable(Material.Protocols).back();
  const MatchStatistics& S = All.Statistics;
  std::string Text = Plural(S.Count, "match", "matches") + " by ear in " +
                     Plural(static_cast<int>(Material.Protocols.size()), "protocol", "protocols");
  if (S.Count == 0) return Text + " were saved.";
  Text += " have a median of " + FixedPoint(S.Median, 2) + " Hz; " + std::to_string(S.Octave.InOctave) +
          " of them lie in the median's octave.";
  if (All.Checks.Checks > 0)
    Text += " In " + Plural(All.Checks.Checks, "octave check", "octave checks") + " the middle tone was chosen " +
            Plural(All.Checks.Middle, "time", "times") + ".";
  return Text;
}

// From this r on, levels are said to rise and fall with the diary (a strong correlation
// by the usual convention).
constexpr double StrongCorrelation = 0.5;

std::string Correlation(double R) { return "r = " + FixedPoint(R, 2); }

// How the levels of Recording follow the diary.
std::string DiarySentence(const RecordingMaterial& Recording) {
  const std::string Name = ExtractName(Recording.Path);
  if (!Recording.Evidence.Start) return "The start of " + Name + " is not known, so it is not compared with the diary.";
  const DiaryAgreement& Agreement = *Recording.Agreement;
  if (Agreement.EntriesInside == 0) return "No diary entry falls within " + Name + ".";
  if (!Agreement.BestBand) {
    for (const BandAgreement& Band : Agreement.Bands)
      if (Band.R) return "No band that holds a peak of " + Name + " rises and falls with the diary.";
    return "The diary holds too few minutes within " + Name + " to compare it with the levels.";
  }
  const size_t Best = *Agreement.BestBand;
  return "Of the bands that hold a peak of " + Name + ", the " + HumBands()[Best].Label() +
         " Hz band follows the diary best (its level rises most while the hum is noted), " +
         Correlation(*Agreement.Bands[Best].R) + ".";
}

std::string PeakSentence(const RecordingMaterial& Recording) {
  const std::string Name = ExtractName(Recording.Path);
  if (Recording.Analysis.Peaks.empty()) return "The spectrum of " + Name + " shows no clear peak.";
  return "The strongest peak in the spectrum of " + Name + " lies at " +
         FixedPoint(Recording.Analysis.Peaks.front().FrequencyHz, 2) + " Hz.";
}

}  // namespace

std::optional<BandExcess> LargestExcess(const ReportMaterial& Material) {
  std::optional<BandExcess> Largest;
  for (size_t R = 0; R < Material.Recordings.size(); ++R) {
    const RecordingEvidence& Evidence = Material.Recordings[R].Evidence;
    if (!Evidence.Scale.Calibrated()) continue;
    for (size_t B = 0; B < HumBands().size(); ++B) {
      const std::optional<double> Curve = DefraReferenceCurve().LevelAt(HumBands()[B].NominalHz);
      if (!Evidence.Bands.Measured[B] || !Curve) continue;
      const double Excess = Evidence.Bands.Bands[B].LeqDb - *Curve;
      if (Excess > 0 && (!Largest || Excess > Largest->ExcessDb)) Largest = BandExcess{R, B, Excess};
    }
  }
  return Largest;
}

std::vector<std::string> SummarySentences(const ReportMaterial& Material) {
  std::vector<std::string> Sentences;
  // An assessment's verdict leads: it, not the level over a whole recording, is compared.
  bool Assessed = false;
  for (const RecordingMaterial& Recording : Material.Recordings)
    if (Recording.Assessed) {
      Sentences.push_back(ExtractName(Recording.Path) + ": " + Recording.Assessed->Verdict);
      Assessed = true;
    }
  if (!Material.Protocols.empty()) Sentences.push_back(ProtocolSentence(Material));
  for (const RecordingMaterial& Recording : Material.Recordings) Sentences.push_back(PeakSentence(Recording));
  if (Material.Recordings.empty() || Assessed) return Sentences;
  const std::optional<BandExcess> Excess = LargestExcess(Material);
  // How the band above the curve follows the diary joins its sentence; the band that
  // follows best is named after it when it is another.
  std::optional<std::string> Follows;
  if (!AnyCalibrated(Material)) {
    Sentences.push_back("The recordings are not calibrated, so their levels are not compared with the reference curve.");
  } else if (Excess) {
    const RecordingMaterial& Recording = Material.Recordings[Excess->Recording];
    std::string Sentence = "The levels in the " + HumBands()[Excess->Band].Label() + " Hz band exceed the reference curve by " +
                           FixedPoint(Excess->ExcessDb, 1) + " dB (" + ExtractName(Recording.Path) + ")";
    if (Recording.Agreement && Recording.Agreement->Bands[Excess->Band].R) {
      const double R = *Recording.Agreement->Bands[Excess->Band].R;
      const std::size_t Minutes = MinutesWithDiary(*Recording.Agreement);
      if (R < StrongCorrelation)
        Sentence += "; they follow the diary only weakly, " + Correlation(R);
      else if (!BeyondChance(R, Minutes))
        Sentence += "; over " + std::to_string(Minutes) + " minutes their agreement with the diary, " +
                    Correlation(R) + ", may still be chance";
      else
        Sentence += " and rise and fall with the diary, " + Correlation(R);
      if (Recording.Agreement->BestBand == Excess->Band) Follows = Recording.Path;
    }
    Sentences.push_back(Sentence + ".");
  } else {
    Sentences.push_back("In no band do the levels exceed the reference curve.");
  }
  if (!Material.Diary) return Sentences;
  for (const RecordingMaterial& Recording : Material.Recordings)
    if (Recording.Path != Follows) Sentences.push_back(DiarySentence(Recording));
  return Sentences;
}

std::vector<std::string> LimitSentences(const ReportMaterial& Material) {
  std::vector<std::string> Sentences{
      "The matches by ear show the frequency a person hears, as they judged it against a tone; they do not "
      "show that a sound of that frequency is present in the air.",
      "A consumer microphone and sound card lose sensitivity below about 20 Hz, often steeply; levels in the "
      "bands below 20 Hz may therefore read too low, and a sound there may be missed altogether.",
      "The recordings contain every sound at the place: traffic, wind, household appliances and the "
      "recording equipment's own noise raise the band levels as much as the hum does. The L90 column "
      "(the level exceeded 90 % of the time) is less affected by short noises than the Leq."};
  if (!AnyCalibrated(Material))
    Sentences.push_back("No calibration was given: the levels are relative to the recorder's full scale (dBFS) "
                        "and say nothing about the sound pressure; they are not compared with any criterion.");
  else
    Sentences.push_back("The levels in dB SPL rest on the calibration (" +
                        FixedPoint(*Material.CalibrationDb, 2) +
                        " dB SPL for a full-scale sine); an error in it shifts every level by the same amount. "
                        "A measurement with a class 1 sound level meter settles the absolute levels.");
  return Sentences;
}
