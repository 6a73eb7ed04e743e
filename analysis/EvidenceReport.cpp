#include "analysis/EvidenceReport.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "analysis/Criteria.h"
#include "analysis/LossyCoding.h"
#include "analysis/PeakReport.h"
#include "support/JsonText.h"

namespace {

std::string Level(double Db) { return std::isfinite(Db) ? FixedPoint(Db, 1) : std::string(); }

std::string JsonLevel(double Db) { return std::isfinite(Db) ? FixedPoint(Db, 1) : "null"; }

std::string JsonLevel(const std::optional<double>& Db) { return Db ? JsonLevel(*Db) : "null"; }

std::string Level(const std::optional<double>& Db) { return Db ? Level(*Db) : std::string(); }

std::string JsonCorrelation(const std::optional<double>& R) { return R ? FixedPoint(*R, 3) : "null"; }

// "diary: 12 entries inside the recording; follows the diary best: 40 Hz, r = 0.82"
std::string DiaryLine(const DiaryAgreement& Agreement) {
  std::string Line = "diary: " + std::to_string(Agreement.EntriesInside) + " entries inside the recording";
  if (Agreement.BestBand)
    Line += "; follows the diary best: " + HumBands()[*Agreement.BestBand].Label() + " Hz, " +
            CorrelationText(*Agreement.Bands[*Agreement.BestBand].R);
  else
    Line += "; no band rises and falls with the diary";
  return Line + "\n";
}

// Seconds in their shortest form: "0", "2.5", "3600".
std::string Seconds(double Value) {
  char Text[32];
  const auto End = std::to_chars(Text, Text + sizeof Text, Value);
  return std::string(Text, End.ptr);
}

std::string Padded(const std::string& Text, size_t Width) {
  return Text.size() >= Width ? Text : std::string(Width - Text.size(), ' ') + Text;
}

// The criterion's level at a band, when the evidence is calibrated and the curve has one.
std::optional<double> CriterionAt(const Criterion& Curve, const RecordingEvidence& Evidence,
                                  const ThirdOctaveBand& Band) {
  if (!Evidence.Scale.Calibrated()) return std::nullopt;
  return Curve.LevelAt(Band.NominalHz);
}

std::optional<double> Excess(const std::optional<double>& Reference, double Leq) {
  if (!Reference) return std::nullopt;
  return Leq - *Reference;
}

size_t IntervalCount(const RecordingEvidence& Evidence) {
  return Evidence.Meter->IntervalMeanSquares().size() / BandLevelMeter::BandCount();
}

std::string UnitLine(const RecordingEvidence& Evidence) {
  if (!Evidence.Scale.Calibrated()) return "levels in dBFS (not calibrated)";
  return "levels in dB SPL (a 0 dBFS sine is " + FixedPoint(*Evidence.Scale.OffsetDb, 1) + " dB SPL)";
}

std::string FileLine(const std::string& File, const RecordingEvidence& Evidence) {
  std::string Line = File + ": " + FixedPoint(Evidence.Seconds, 1) + " s at " +
                     FixedPoint(Evidence.SampleRate, 0) + " Hz";
  if (Evidence.Start) Line += ", started " + Evidence.Start->Text();
  Line += ", " + UnitLine(Evidence) + "\n";
  if (Evidence.Microphone)
    Line += "microphone response " + Evidence.Microphone->Path + " (first line: " + Evidence.Microphone->FirstLine +
            "), corrected at each band's mid frequency from " + FixedPoint(Evidence.Microphone->LowestHz(), 1) +
            " to " + FixedPoint(Evidence.Microphone->HighestHz(), 1) + " Hz\n";
  for (const std::string& Note : EvidenceNotes(Evidence)) Line += Note + "\n";
  return Line;
}

std::string JsonHead(const std::string& File, const RecordingEvidence& Evidence) {
  return "{\"file\": " + JsonString(File) + ", \"sample_rate_hz\": " + FixedPoint(Evidence.SampleRate, 0) +
         ", \"seconds\": " + FixedPoint(Evidence.Seconds, 3) + ", \"unit\": " +
         JsonString(Evidence.Scale.Unit()) + ", \"calibration_db\": " + JsonLevel(Evidence.Scale.OffsetDb) +
         ", \"start\": " + (Evidence.Start ? JsonString(Evidence.Start->Text()) : std::string("null"));
}

// What the object closes with: the lossy note, the microphone's file and the bands outside
// its range.
std::string JsonTail(const RecordingEvidence& Evidence) {
  std::string Notes;
  for (const std::string& Note : EvidenceNotes(Evidence)) Notes += (Notes.empty() ? "" : ", ") + JsonString(Note);
  std::string Outside;
  for (size_t Band = 0; Band < HumBands().size(); ++Band)
    if (Evidence.OutsideMicrophoneRange(Band)) Outside += (Outside.empty() ? "" : ", ") + HumBands()[Band].Label();
  return ", \"notes\": [" + Notes + "]" +
         ", \"microphone_file\": " + (Evidence.Microphone ? JsonString(Evidence.Microphone->Path) : "null") +
         ", \"microphone_first_line\": " +
         (Evidence.Microphone ? JsonString(Evidence.Microphone->FirstLine) : "null") +
         ", \"outside_calibrated_range_hz\": [" + Outside + "]}";
}

}  // namespace

std::vector<std::string> EvidenceNotes(const RecordingEvidence& Evidence) {
  std::vector<std::string> Notes;
  for (std::string Note : {LossyRecordingNote(Evidence), Evidence.Phone.RollOffNote(), Evidence.Phone.LevelControlNote()})
    if (!Note.empty()) Notes.push_back(std::move(Note));
  return Notes;
}

std::string BandsTsvHeader(bool WithDiary) {
  return std::string("file\tband_hz\tleq_db\tlmax_db\tl90_db\treference_db\texcess_db") +
         (WithDiary ? "\tr\tleq_heard_db\tleq_not_heard_db" : "") + "\n";
}

std::string CorrelationText(double R) { return "r = " + FixedPoint(R, 2); }

std::string BandsAsTsv(const std::string& File, const RecordingEvidence& Evidence,
                       const DiaryAgreement* Agreement) {
  std::string Text;
  for (size_t I = 0; I < HumBands().size(); ++I) {
    const ThirdOctaveBand& Band = HumBands()[I];
    Text += File + '\t' + Band.Label();
    if (!Evidence.Bands.Measured[I]) {
      Text += "\t\t\t\t\t";
    } else {
      const BandFigures& Figures = Evidence.Bands.Bands[I];
      const std::optional<double> Reference = CriterionAt(DefraReferenceCurve(), Evidence, Band);
      const std::optional<double> Over = Excess(Reference, Figures.LeqDb);
      Text += '\t' + Level(Figures.LeqDb) + '\t' + Level(Figures.LmaxDb) + '\t' + Level(Figures.L90Db) +
              '\t' + (Reference ? Level(*Reference) : "") + '\t' + (Over ? Level(*Over) : "");
    }
    if (Agreement) {
      const BandAgreement& Diary = Agreement->Bands[I];
      Text += '\t' + (Diary.R ? FixedPoint(*Diary.R, 2) : "") + '\t' + Level(Diary.LeqHeardDb) + '\t' +
              Level(Diary.LeqNotHeardDb);
    }
    Text += '\n';
  }
  return Text;
}

std::string BandsAsText(const std::string& File, const RecordingEvidence& Evidence,
                        const DiaryAgreement* Agreement) {
  std::string Text = FileLine(File, Evidence);
  Text += "   band Hz     Leq    Lmax     L90";
  if (Evidence.Scale.Calibrated()) Text += "   UK curve   above   threshold   above";
  if (Agreement) Text += "      r   heard   not heard";
  Text += '\n';
  for (size_t I = 0; I < HumBands().size(); ++I) {
    const ThirdOctaveBand& Band = HumBands()[I];
    Text += Padded(Band.Label(), 10);
    if (!Evidence.Bands.Measured[I]) {
      Text += Evidence.OutsideMicrophoneRange(I) ? "   outside the microphone's calibrated range\n"
              : I < Evidence.Phone.RollOffBand.value_or(0)
                  ? "   not measured (the recording falls off below " +
                        HumBands()[*Evidence.Phone.RollOffBand].Label() + " Hz)\n"
                  : "   not measured (the sample rate is too low)\n";
      continue;
    }
    const BandFigures& Figures = Evidence.Bands.Bands[I];
    Text += Padded(Level(Figures.LeqDb), 8) + Padded(Level(Figures.LmaxDb), 8) +
            Padded(Level(Figures.L90Db), 8);
    if (Evidence.Scale.Calibrated()) {
      for (const Criterion* Curve : AllCriteria()) {
        const std::optional<double> Reference = CriterionAt(*Curve, Evidence, Band);
        const std::optional<double> Over = Excess(Reference, Figures.LeqDb);
        const size_t Width = Curve == AllCriteria().front() ? 11 : 12;
        Text += Padded(Reference ? Level(*Reference) : "-", Width) +
                Padded(Over && *Over > 0 ? std::string(1, '+').append(Level(*Over)) : "", 8);
      }
    }
    if (Agreement) {
      const BandAgreement& Diary = Agreement->Bands[I];
      Text += Padded(Diary.R ? FixedPoint(*Diary.R, 2) : "-", 7) + Padded(Level(Diary.LeqHeardDb), 8) +
              Padded(Level(Diary.LeqNotHeardDb), 12);
    }
    while (Text.back() == ' ') Text.pop_back();
    Text += '\n';
  }
  if (Agreement) Text += DiaryLine(*Agreement);
  return Text;
}

std::string BandsAsJson(const std::string& File, const RecordingEvidence& Evidence,
                        const DiaryAgreement* Agreement) {
  std::string Text = JsonHead(File, Evidence);
  if (Agreement)
    Text += ", \"diary_entries\": " + std::to_string(Agreement->EntriesInside) + ", \"best_band_hz\": " +
            (Agreement->BestBand ? HumBands()[*Agreement->BestBand].Label() : std::string("null"));
  Text += ", \"bands\": [";
  for (size_t I = 0; I < HumBands().size(); ++I) {
    const ThirdOctaveBand& Band = HumBands()[I];
    const bool Measured = Evidence.Bands.Measured[I];
    const BandFigures& Figures = Evidence.Bands.Bands[I];
    const std::optional<double> Reference = CriterionAt(DefraReferenceCurve(), Evidence, Band);
    const std::optional<double> Threshold = CriterionAt(HearingThreshold(), Evidence, Band);
    const auto Value = [Measured](double Db) { return Measured ? JsonLevel(Db) : "null"; };
    Text += std::string(I == 0 ? "" : ", ") + "{\"band_hz\": " + Band.Label() +
            ", \"leq_db\": " + Value(Figures.LeqDb) + ", \"lmax_db\": " + Value(Figures.LmaxDb) +
            ", \"l90_db\": " + Value(Figures.L90Db) + ", \"reference_db\": " + JsonLevel(Reference) +
            ", \"excess_db\": " + (Measured ? JsonLevel(Excess(Reference, Figures.LeqDb)) : "null") +
            ", \"threshold_db\": " + JsonLevel(Threshold) + ", \"above_threshold_db\": " +
            (Measured ? JsonLevel(Excess(Threshold, Figures.LeqDb)) : "null");
    if (Agreement) {
      const BandAgreement& Diary = Agreement->Bands[I];
      Text += ", \"r\": " + JsonCorrelation(Diary.R) + ", \"point_biserial_r\": " +
              JsonCorrelation(Diary.PointBiserial) + ", \"leq_heard_db\": " + JsonLevel(Diary.LeqHeardDb) +
              ", \"leq_not_heard_db\": " + JsonLevel(Diary.LeqNotHeardDb);
    }
    Text += "}";
  }
  return Text + "]" + JsonTail(Evidence);
}

std::string IntervalsTsvHeader() { return "file\tstart_s\tband_hz\tleq_db\n"; }

std::string IntervalsAsTsv(const std::string& File, const RecordingEvidence& Evidence) {
  std::string Text;
  const std::vector<float>& Values = Evidence.Meter->IntervalMeanSquares();
  const size_t Bands = BandLevelMeter::BandCount();
  for (size_t Interval = 0; Interval < IntervalCount(Evidence); ++Interval) {
    const std::string Start = Seconds(static_cast<double>(Interval) * Evidence.Meter->IntervalSeconds());
    for (size_t Band = 0; Band < Bands; ++Band) {
      if (!Evidence.Bands.Measured[Band]) continue;
      Text += File + '\t' + Start + '\t' + HumBands()[Band].Label() + '\t' +
              Level(Evidence.Scale.Level(Values[Interval * Bands + Band])) + '\n';
    }
  }
  return Text;
}

std::string IntervalsAsText(const std::string& File, const RecordingEvidence& Evidence) {
  std::string Text = FileLine(File, Evidence) + "  start s";
  const size_t Bands = BandLevelMeter::BandCount();
  for (size_t Band = 0; Band < Bands; ++Band)
    if (Evidence.Bands.Measured[Band]) Text += Padded(HumBands()[Band].Label(), 7);
  Text += '\n';
  const std::vector<float>& Values = Evidence.Meter->IntervalMeanSquares();
  for (size_t Interval = 0; Interval < IntervalCount(Evidence); ++Interval) {
    Text += Padded(Seconds(static_cast<double>(Interval) * Evidence.Meter->IntervalSeconds()), 9);
    for (size_t Band = 0; Band < Bands; ++Band)
      if (Evidence.Bands.Measured[Band])
        Text += Padded(Level(Evidence.Scale.Level(Values[Interval * Bands + Band])), 7);
    Text += '\n';
  }
  return Text;
}

std::string IntervalsAsJson(const std::string& File, const RecordingEvidence& Evidence) {
  std::string Text = JsonHead(File, Evidence) +
                     ", \"interval_s\": " + Seconds(Evidence.Meter->IntervalSeconds()) + ", \"bands_hz\": [";
  const size_t Bands = BandLevelMeter::BandCount();
  for (size_t Band = 0; Band < Bands; ++Band)
    Text += std::string(Band == 0 ? "" : ", ") + HumBands()[Band].Label();
  Text += "], \"intervals\": [";
  const std::vector<float>& Values = Evidence.Meter->IntervalMeanSquares();
  for (size_t Interval = 0; Interval < IntervalCount(Evidence); ++Interval) {
    Text += std::string(Interval == 0 ? "" : ", ") + "{\"start_s\": " +
            Seconds(static_cast<double>(Interval) * Evidence.Meter->IntervalSeconds()) + ", \"leq_db\": [";
    for (size_t Band = 0; Band < Bands; ++Band)
      Text += std::string(Band == 0 ? "" : ", ") +
              (Evidence.Bands.Measured[Band] ? JsonLevel(Evidence.Scale.Level(Values[Interval * Bands + Band]))
                                             : "null");
    Text += "]}";
  }
  return Text + "]" + JsonTail(Evidence);
}
