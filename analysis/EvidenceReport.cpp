// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/EvidenceReport.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "analysis/Criteria.h"
#include "analysis/LossyCoding.h"
#include "analysis/PeakReport.h"
#include "support/JsonText.h"
#include "support/TsvText.h"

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

// Seconds in their shortest form, to the millisecond: "0", "2.5", "59.7", "3600".
std::string Seconds(double Value) {
  char Text[32];
  const auto End = std::to_chars(Text, Text + sizeof Text, std::round(Value * 1000) / 1000);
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

// A band's levels in the order of the table's columns, each with its TSV and JSON name
// and its text heading.
struct FigureColumn {
  const char* Name;
  const char* Heading;
  double BandFigures::*Figure;
};

constexpr FigureColumn FigureColumns[] = {
    {"leq_db", "Leq", &BandFigures::LeqDb},        {"lmax_db", "Lmax", &BandFigures::LmaxDb},
    {"lfmax_db", "LZFmax", &BandFigures::LfmaxDb}, {"lsmax_db", "LZSmax", &BandFigures::LsmaxDb},
    {"l10_db", "L10", &BandFigures::L10Db},        {"l50_db", "L50", &BandFigures::L50Db},
    {"l90_db", "L90", &BandFigures::L90Db},        {"l95_db", "L95", &BandFigures::L95Db}};

// "12 s overloaded, left out" (or "kept"); empty when no second is overloaded.
std::string OverloadText(const BandTable& Bands) {
  if (Bands.OverloadedSeconds == 0) return {};
  return std::to_string(Bands.OverloadedSeconds) + " s overloaded, " + (Bands.OverloadKept ? "kept" : "left out");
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
  if (Evidence.Start) Line += ", started " + StartText(*Evidence.Start);
  Line += ", " + UnitLine(Evidence);
  if (const std::string Overload = OverloadText(Evidence.Bands); !Overload.empty()) Line += ", " + Overload;
  Line += "\n";
  if (Evidence.Microphone)
    Line += "microphone response " + Evidence.Microphone->Path + " (first line: " + Evidence.Microphone->FirstLine +
            "), corrected at each band's mid frequency from " + FixedPoint(Evidence.Microphone->LowestHz(), 1) +
            " to " + FixedPoint(Evidence.Microphone->HighestHz(), 1) + " Hz\n";
  for (const std::string& Note : EvidenceNotes(Evidence)) Line += Note + "\n";
  return Line;
}

// ", \"leq_db\": -20.0, \"lmax_db\": ...": the band's levels, null where it is not measured.
std::string FigureFields(const BandFigures& Figures, bool Measured) {
  std::string Fields;
  for (const FigureColumn& Column : FigureColumns)
    Fields += std::string(", \"") + Column.Name + "\": " + (Measured ? JsonLevel(Figures.*Column.Figure) : "null");
  return Fields;
}

std::string JsonHead(const std::string& File, const RecordingEvidence& Evidence) {
  return "{\"file\": " + JsonString(File) + ", \"sample_rate_hz\": " + FixedPoint(Evidence.SampleRate, 0) +
         ", \"seconds\": " + FixedPoint(Evidence.Seconds, 3) + ", \"unit\": " +
         JsonString(Evidence.Scale.Unit()) + ", \"calibration_db\": " + JsonLevel(Evidence.Scale.OffsetDb) +
         ", \"start\": " + (Evidence.Start ? JsonString(WithOffset(*Evidence.Start).IsoText()) : std::string("null")) +
         ", \"overload_s\": " + std::to_string(Evidence.Bands.OverloadedSeconds) +
         ", \"overload_kept\": " + (Evidence.Bands.OverloadKept ? "true" : "false");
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
  std::string Header = "file\tband_hz";
  for (const FigureColumn& Column : FigureColumns) Header += std::string("\t") + Column.Name;
  return Header + "\tunder_range\toverload_s\treference_db\texcess_db" +
         (WithDiary ? "\tr\tleq_heard_db\tleq_not_heard_db" : "") + "\n";
}

std::string CorrelationText(double R) { return "r = " + FixedPoint(R, 2); }

std::string BandsAsTsv(const std::string& File, const RecordingEvidence& Evidence,
                       const DiaryAgreement* Agreement) {
  std::string Text;
  for (size_t I = 0; I < HumBands().size(); ++I) {
    const ThirdOctaveBand& Band = HumBands()[I];
    Text += TsvField(File) + '\t' + Band.Label();
    if (!Evidence.Bands.Measured[I]) {
      Text += std::string(std::size(FigureColumns) + 4, '\t');
    } else {
      const BandFigures& Figures = Evidence.Bands.Bands[I];
      const std::optional<double> Reference = CriterionAt(DefraReferenceCurve(), Evidence, Band);
      const std::optional<double> Over = Excess(Reference, Figures.LeqDb);
      for (const FigureColumn& Column : FigureColumns) Text += '\t' + Level(Figures.*Column.Figure);
      Text += std::string("\t") + (Figures.UnderRange ? "1" : "0") + '\t' +
              std::to_string(Evidence.Bands.OverloadedSeconds) + '\t' + (Reference ? Level(*Reference) : "") +
              '\t' + (Over ? Level(*Over) : "");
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
  if (!Evidence.Bands.Reason.empty()) Text += "no band figures: " + Evidence.Bands.Reason + "\n";
  Text += "   band Hz";
  for (const FigureColumn& Column : FigureColumns) Text += Padded(Column.Heading, 8);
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
    for (const FigureColumn& Column : FigureColumns) Text += Padded(Level(Figures.*Column.Figure), 8);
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
    if (Figures.UnderRange) Text += "   under range";
    while (Text.back() == ' ') Text.pop_back();
    Text += '\n';
  }
  if (std::ranges::any_of(Evidence.Bands.Bands, &BandFigures::UnderRange))
    Text += "under range: the Leq lies within " + FixedPoint(UnderRangeDb, 0) +
            " dB of the recording's own quantisation noise in the band\n";
  if (Agreement) Text += DiaryLine(*Agreement);
  return Text;
}

std::string BandsAsJson(const std::string& File, const RecordingEvidence& Evidence,
                        const DiaryAgreement* Agreement) {
  std::string Text = JsonHead(File, Evidence);
  if (Agreement)
    Text += ", \"diary_entries\": " + std::to_string(Agreement->EntriesInside) + ", \"best_band_hz\": " +
            (Agreement->BestBand ? HumBands()[*Agreement->BestBand].Label() : std::string("null"));
  Text += ", \"no_figures_reason\": " +
          (Evidence.Bands.Reason.empty() ? std::string("null") : JsonString(Evidence.Bands.Reason)) +
          ", \"bands\": [";
  for (size_t I = 0; I < HumBands().size(); ++I) {
    const ThirdOctaveBand& Band = HumBands()[I];
    const bool Measured = Evidence.Bands.Measured[I];
    const BandFigures& Figures = Evidence.Bands.Bands[I];
    const std::optional<double> Reference = CriterionAt(DefraReferenceCurve(), Evidence, Band);
    const std::optional<double> Threshold = CriterionAt(HearingThreshold(), Evidence, Band);
    Text += std::string(I == 0 ? "" : ", ") + "{\"band_hz\": " + Band.Label() +
            FigureFields(Figures, Measured) + ", \"under_range\": " + (Figures.UnderRange ? "true" : "false") +
            ", \"reference_db\": " + JsonLevel(Reference) +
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
  for (size_t Interval = 0; Interval < IntervalCount(Evidence); ++Interval)
    Text += IntervalAsTsv(File, *Evidence.Meter, Interval, &Values[Interval * BandLevelMeter::BandCount()],
                          Evidence.Scale);
  return Text;
}

std::string IntervalAsTsv(const std::string& File, const BandLevelMeter& Meter, size_t Interval,
                          const float* MeanSquares, const LevelScale& Scale) {
  std::string Text;
  const std::string Start = Seconds(static_cast<double>(Interval) * Meter.IntervalSeconds());
  for (size_t Band = 0; Band < BandLevelMeter::BandCount(); ++Band)
    if (Meter.Measured(Band))
      Text += TsvField(File) + '\t' + Start + '\t' + HumBands()[Band].Label() + '\t' +
              Level(Scale.Level(MeanSquares[Band])) + '\n';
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
  std::string Text = JsonHead(File, Evidence) + ", \"interval_s\": " + Seconds(Evidence.Meter->IntervalSeconds()) +
                     ", \"intervals\": [";
  const std::vector<float>& Values = Evidence.Meter->IntervalMeanSquares();
  const size_t Bands = BandLevelMeter::BandCount();
  for (size_t Interval = 0; Interval < IntervalCount(Evidence); ++Interval) {
    Text += std::string(Interval == 0 ? "" : ", ") + "{\"start_s\": " +
            Seconds(static_cast<double>(Interval) * Evidence.Meter->IntervalSeconds()) + ", \"bands\": [";
    // Each band as under --bands: its own object with its figures.
    for (size_t Band = 0; Band < Bands; ++Band)
      Text += std::string(Band == 0 ? "" : ", ") + "{\"band_hz\": " + HumBands()[Band].Label() + ", \"leq_db\": " +
              (Evidence.Bands.Measured[Band] ? JsonLevel(Evidence.Scale.Level(Values[Interval * Bands + Band]))
                                             : "null") +
              "}";
    Text += "]}";
  }
  return Text + "]" + JsonTail(Evidence);
}
