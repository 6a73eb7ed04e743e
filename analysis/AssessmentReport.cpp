// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AssessmentReport.h"

#include "analysis/PeakReport.h"

namespace {

std::string Figure(const std::optional<double>& Value, int Decimals = 1) {
  return Value ? FixedPoint(*Value, Decimals) : "";
}

std::string Flag(bool Value) { return Value ? "1" : "0"; }

std::string Padded(std::string Text, size_t Width) {
  if (Text.size() < Width) Text.insert(0, Width - Text.size(), ' ');
  return Text;
}

}  // namespace

std::string AssessmentTsvHeader() {
  return "file\tband_hz\tleq_db\tassessed_s\tperiod\tcriterion_db\texcess_db\tl10_db\tl90_db\trate_"
         "db_s\t"
         "fluctuating\ttonal\n";
}

std::string AssessmentAsTsv(const std::string& File, const Assessment& Result) {
  const std::string Seconds = std::to_string(Result.Chosen.Seconds);
  const std::string When = TimeOfDayName(Result.When);
  std::string Text;
  for (size_t Band = 0; Band < Result.Bands.size(); ++Band) {
    const BandAssessment& Each = Result.Bands[Band];
    if (!Each.Measured) continue;
    Text += File + "\t" + HumBands()[Band].Label() + "\t" + FixedPoint(Each.LeqDb, 1) + "\t" +
            Seconds + "\t" + When + "\t" + Figure(Each.CriterionDb) + "\t" + Figure(Each.ExcessDb) +
            "\t" +
            (Each.Fast ? FixedPoint(Each.Fast->L10Db, 1) + "\t" + FixedPoint(Each.Fast->L90Db, 1) +
                             "\t" + FixedPoint(Each.Fast->RateDbPerSecond, 1)
                       : std::string("\t\t")) +
            "\t" + Flag(Each.Fluctuating) + "\t" + (Each.Tonal ? Flag(*Each.Tonal) : "") + "\n";
  }
  for (const TotalAssessment& Total : Result.Totals)
    Text += File + "\t" + Total.Name + "\t" + FixedPoint(Total.LevelDb, 1) + "\t" + Seconds + "\t" +
            When + "\t" + FixedPoint(Total.LimitDb, 1) + "\t" + FixedPoint(Total.ExcessDb, 1) +
            "\t\t\t\t\t\n";
  return Text;
}

std::string AssessmentAsText(const std::string& File, const Assessment& Result,
                             std::optional<size_t> DiaryBand) {
  std::string Text = File + ": assessed by " + Result.Rules->Name + " (" +
                     TimeOfDayName(Result.When) + ") " +
                     CoverageText(Result.Chosen.Seconds, Result.Chosen.Stretches) + "\n";
  Text += "  source: " + Result.Rules->Source + "\n";
  if (Result.Chosen.Overloaded > 0)
    Text += "  " + std::to_string(Result.Chosen.Overloaded) +
            " s of the periods left out as overloaded\n";
  Text += "   band Hz    Leq dB  limit dB  excess dB  L10-L90 dB  fluctuating  tonal\n";
  for (size_t Band = 0; Band < Result.Bands.size(); ++Band) {
    const BandAssessment& Each = Result.Bands[Band];
    if (!Each.Measured) continue;
    Text += Padded(HumBands()[Band].Label(), 10) + Padded(FixedPoint(Each.LeqDb, 1), 10) +
            Padded(Figure(Each.CriterionDb), 10) + Padded(Figure(Each.ExcessDb), 11) +
            Padded(Each.Fast ? FixedPoint(Each.Fast->SpreadDb(), 1) : "", 12) +
            Padded(Each.Fluctuating ? "yes" : "no", 13) +
            Padded(Each.Tonal ? (*Each.Tonal ? "yes" : "no") : "", 7) +
            (Result.HumBand == Band ? "  <- the hum" : "") + "\n";
  }
  for (const TotalAssessment& Total : Result.Totals)
    Text += "  " + Total.Name + " " + FixedPoint(Total.LevelDb, 1) + " dB against " +
            FixedPoint(Total.LimitDb, 1) + " dB (" + FixedPoint(Total.ExcessDb, 1) + " dB)" +
            (Total.Note.empty() ? "" : ", " + Total.Note) + "\n";
  if (DiaryBand)
    Text += "  follows the diary best: the " + HumBands()[*DiaryBand].Label() +
            " Hz band (of the bands holding a peak, the one whose level rises most while the hum "
            "is heard)\n";
  return Text + "  " + Result.Verdict + "\n";
}
