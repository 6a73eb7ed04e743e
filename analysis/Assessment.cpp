// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Assessment.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "analysis/FluctuationRule.h"
#include "analysis/PeakReport.h"
#include "analysis/Tonality.h"

std::string TimeOfDayName(TimeOfDay When) {
  return When == TimeOfDay::Night ? "night" : When == TimeOfDay::Day ? "day" : "mixed";
}

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TimeOfDay TimeOfCounted(const Procedure& Rules, double StartUtc, int UtcOffsetMinutes,
                        const ChosenSeconds& Chosen) {
  bool Night = false, Day = false;
  for (size_t Second = 0; Second < Chosen.Counted.size(); ++Second) {
    if (!Chosen.Counted[Second]) continue;
    const auto Local = static_cast<long long>(std::floor(StartUtc)) +
                       static_cast<long long>(Second) + UtcOffsetMinutes * 60LL;
    (Rules.IsNight(static_cast<int>(((Local % 86400) + 86400) % 86400)) ? Night : Day) = true;
  }
  return Night && Day ? TimeOfDay::Mixed : Day ? TimeOfDay::Day : TimeOfDay::Night;
}

void ChooseHumBand(const HumFrequency& Hum, Assessment& Result) {
  const std::pair<std::optional<double>, const char*> Sources[] = {
      {Hum.ChosenPeakHz, "the peak you chose"},
      {Hum.MatchesMedianHz, "the median of the blind matches"},
      {Hum.StrongestPeakHz, "the strongest peak"}};
  for (const auto& [Hz, Name] : Sources) {
    if (!Hz) continue;
    Result.HumBand = HumBandOf(*Hz);
    Result.HumHz = *Hz;
    Result.HumSource = Name;
    return;
  }
}

void AssessBands(const BandLevelMeter& Meter, const AssessmentInput& Input, Assessment& Result) {
  const std::vector<float>& MeanSquares = Meter.SecondMeanSquares();
  const size_t BandCount = BandLevelMeter::BandCount();
  const size_t Seconds = Result.Chosen.Counted.size();
  const bool AtNight = Result.When != TimeOfDay::Day;
  Result.Bands.assign(BandCount, {});
  std::vector<double> Nominal, Levels;
  for (size_t Band = 0; Band < BandCount; ++Band) {
    BandAssessment& Each = Result.Bands[Band];
    Nominal.push_back(HumBands()[Band].NominalHz);
    Levels.push_back(NaN);
    if (!Meter.Measured(Band) || Result.Chosen.Seconds == 0) continue;
    double Sum = 0;
    std::vector<double> SecondDb(Seconds);
    for (size_t Second = 0; Second < Seconds; ++Second) {
      const double MeanSquare = MeanSquares[Second * BandCount + Band];
      SecondDb[Second] = Input.Scale.Level(MeanSquare);
      if (Result.Chosen.Counted[Second]) Sum += MeanSquare;
    }
    Each.Measured = true;
    Each.LeqDb = Input.Scale.Level(Sum / static_cast<double>(Result.Chosen.Seconds));
    Levels.back() = Each.LeqDb;
    Each.Fast = Meter.FastLevels().Spread(Band, Result.Chosen.Counted, SecondDb);
    Each.Fluctuating = Each.Fast && Fluctuates(*Each.Fast);
    if (!Input.Scale.Calibrated()) continue;
    if (const std::optional<double> Limit =
            Result.Rules->BandLimit(HumBands()[Band].NominalHz, AtNight)) {
      Each.CriterionDb = *Limit - (Each.Fluctuating ? Result.Rules->FluctuationAdjustmentDb : 0);
      Each.ExcessDb = Each.LeqDb - *Each.CriterionDb;
    }
  }
  const std::vector<std::optional<bool>> Tonal = ScreenTones(Nominal, Levels);
  for (size_t Band = 0; Band < BandCount; ++Band) Result.Bands[Band].Tonal = Tonal[Band];
}

void AssessTotals(const LevelScale& Scale, Assessment& Result) {
  if (!Scale.Calibrated() || Result.Chosen.Seconds == 0) return;
  for (const WeightedLimit& Limit : Result.Rules->Totals) {
    double Sum = 0;
    for (size_t Band = 0; Band < HumBands().size(); ++Band) {
      const ThirdOctaveBand& Each = HumBands()[Band];
      if (!Result.Bands[Band].Measured || Each.NominalHz < Limit.FromHz ||
          Each.NominalHz > Limit.ToHz)
        continue;
      const double Weight =
          Limit.Weighting == 'G' ? GWeightingDb(Each.MidHz) : AWeightingDb(Each.MidHz);
      Sum += std::pow(10, (Result.Bands[Band].LeqDb + Weight) / 10);
    }
    TotalAssessment Total;
    Total.Name = Limit.Name;
    Total.LevelDb = 10 * std::log10(Sum);
    Total.LimitDb = Result.When == TimeOfDay::Day ? Limit.DayDb : Limit.NightDb;
    Total.ExcessDb = Total.LevelDb - Total.LimitDb;
    if (Limit.Weighting == 'G')
      Total.Note =
          "of the bands from 10 Hz up only: the infrasound below 10 Hz is not measured, and most "
          "microphones cannot take it";
    Result.Totals.push_back(Total);
  }
}

std::string Capitalised(std::string Text) {
  if (!Text.empty()) Text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Text[0])));
  return Text;
}

std::string Db(double Value) { return FixedPoint(Value, 1) + " dB"; }

std::string LimitName(const Assessment& Result) {
  const std::string When = Result.When == TimeOfDay::Day ? "daytime" : "night-time";
  return "the " + When + " limit of " + Result.Rules->Name;
}

void WriteVerdict(const AssessmentInput& Input, Assessment& Result) {
  if (!Result.NoVerdict.empty()) {
    Result.Verdict = "No verdict: " + Result.NoVerdict + ".";
    return;
  }
  if (!Result.HumBand) {
    Result.Verdict =
        "No verdict: the hum's frequency is not known, or lies outside the bands from 10 to 200 "
        "Hz.";
    return;
  }
  const ThirdOctaveBand& Band = HumBands()[*Result.HumBand];
  const BandAssessment& Each = Result.Bands[*Result.HumBand];
  std::string Text = "In the " + Band.Label() + " Hz band, which holds the hum at " +
                     FixedPoint(Result.HumHz, 2) + " Hz (" + Result.HumSource + "), the Leq " +
                     CoverageText(Result.Chosen.Seconds, Result.Chosen.Stretches) + " (" +
                     StretchesText(Input.StartUtc, Result.Chosen, Input.UtcOffsetMinutes) +
                     ") is " + Db(Each.LeqDb) + (Input.Scale.Calibrated() ? " SPL" : "FS");
  if (!Input.Scale.Calibrated())
    Text += ". The recording is not calibrated, so it is not compared with the limits of " +
            Result.Rules->Name + ".";
  else if (!Each.ExcessDb)
    Text += ". " + Capitalised(Result.Rules->Name) + " sets no limit in this band.";
  else
    Text += ": " + Db(std::abs(*Each.ExcessDb)) + (*Each.ExcessDb > 0 ? " above " : " below ") +
            LimitName(Result) + " (" + Db(*Each.CriterionDb) + ").";
  if (Result.When == TimeOfDay::Mixed)
    Text += " The periods reach into day and night; the night's limits apply.";
  if (Each.Fast) {
    const std::string Spread = "L10 \u2212 L90 = " + Db(Each.Fast->SpreadDb());
    if (Each.Fluctuating)
      Text += " The sound fluctuates (" + Spread + ", changing at " +
              FixedPoint(Each.Fast->RateDbPerSecond, 0) + " dB/s)" +
              (Result.Rules->FluctuationAdjustmentDb > 0
                   ? ", so the limit is " + FixedPoint(Result.Rules->FluctuationAdjustmentDb, 0) +
                         " dB lower."
                   : ".");
    else
      Text += " The sound is steady (" + Spread + ").";
  }
  if (Each.Tonal && *Each.Tonal)
    Text += " The band stands out as a tone (ISO 1996-2:2017, Annex K).";
  if (Input.Diary && *Result.HumBand < Input.Diary->Bands.size()) {
    if (const std::optional<double> R = Input.Diary->Bands[*Result.HumBand].R)
      Text += *R > 0 && BeyondChance(*R, MinutesWithDiary(*Input.Diary))
                  ? " Its level rises and falls with the diary (r = " + FixedPoint(*R, 2) + ")."
                  : " Its level does not follow the diary (r = " + FixedPoint(*R, 2) + ").";
  }
  if (Result.Control) Text += " This is a control recording.";
  if (!Result.Caution.empty()) Text += " " + Result.Caution;
  Result.Verdict = Text;
}

}  // namespace

Assessment Assess(const BandLevelMeter& Meter, const AssessmentInput& Input) {
  Assessment Result;
  Result.Rules = Input.Rules ? Input.Rules : &AllProcedures().front();
  Result.Control = Input.Control;
  Result.Chosen = ChooseSeconds(Input.StartUtc, Meter.SecondsCounted(), Meter.Overloads().Marks(),
                                Input.Periods);
  Result.When = TimeOfCounted(*Result.Rules, Input.StartUtc, Input.UtcOffsetMinutes, Result.Chosen);
  ChooseHumBand(Input.Hum, Result);
  AssessBands(Meter, Input, Result);
  AssessTotals(Input.Scale, Result);
  const double Minimum = Result.Rules->MinimumPeriodSeconds.value_or(DefaultMinimumPeriodSeconds);
  if (Meter.SecondsPushed() < MinimumRecordingSeconds)
    Result.NoVerdict =
        "the recording is shorter than " + FixedPoint(MinimumRecordingSeconds, 0) + " s";
  else if (Result.Chosen.Seconds == 0)
    Result.NoVerdict = "no second of the recording lies in the periods assessed";
  else if (static_cast<double>(Result.Chosen.Seconds) < Minimum)
    Result.Caution = "Caution: the time assessed is shorter than the " +
                     FixedPoint(Minimum / 60, 0) + " minutes " +
                     (Result.Rules->MinimumPeriodSeconds ? Result.Rules->Name + " asks for"
                                                         : "an assessment should cover") +
                     ".";
  WriteVerdict(Input, Result);
  return Result;
}

std::optional<size_t> BestDiaryBandAmongPeaks(const DiaryAgreement& Agreement,
                                              const std::vector<double>& PeaksHz) {
  std::optional<size_t> Best;
  double BestRise = 0;
  for (const double Hz : PeaksHz) {
    const std::optional<size_t> Band = HumBandOf(Hz);
    if (!Band || *Band >= Agreement.Bands.size()) continue;
    const BandAgreement& Each = Agreement.Bands[*Band];
    if (!Each.R || *Each.R <= 0 || !BeyondChance(*Each.R, MinutesWithDiary(Agreement)) ||
        !Each.LeqHeardDb || !Each.LeqNotHeardDb)
      continue;
    const double Rise = *Each.LeqHeardDb - *Each.LeqNotHeardDb;
    if (!Best || Rise > BestRise) Best = Band, BestRise = Rise;
  }
  return Best;
}
