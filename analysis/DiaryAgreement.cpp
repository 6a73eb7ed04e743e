// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/DiaryAgreement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int64_t SecondsPerMinute = 60;

std::int64_t MinuteOf(double UtcSeconds) {
  return static_cast<std::int64_t>(std::floor(UtcSeconds / SecondsPerMinute));
}

// Sums of mean squares per minute and band, and the seconds of each minute.
struct MinuteSums {
  std::int64_t FirstMinute = 0;
  std::vector<double> Sums;  // [Minute * BandCount + Band]
  std::vector<int> Seconds;  // per minute
};

MinuteSums SumMinutes(const BandLevelMeter& Meter, double StartUtcSeconds) {
  const size_t BandCount = BandLevelMeter::BandCount();
  const std::vector<float>& Values = Meter.SecondMeanSquares();
  const size_t SecondCount = Values.size() / BandCount;
  MinuteSums Result;
  Result.FirstMinute = MinuteOf(StartUtcSeconds);
  if (SecondCount == 0) return Result;
  // A second belongs to the minute in which its middle lies.
  const size_t MinuteCount = static_cast<size_t>(
      MinuteOf(StartUtcSeconds + static_cast<double>(SecondCount) - 0.5) - Result.FirstMinute + 1);
  Result.Sums.assign(MinuteCount * BandCount, 0.0);
  Result.Seconds.assign(MinuteCount, 0);
  for (size_t Second = 0; Second < SecondCount; ++Second) {
    const size_t Minute = static_cast<size_t>(
        MinuteOf(StartUtcSeconds + static_cast<double>(Second) + 0.5) - Result.FirstMinute);
    ++Result.Seconds[Minute];
    for (size_t Band = 0; Band < BandCount; ++Band)
      Result.Sums[Minute * BandCount + Band] += Values[Second * BandCount + Band];
  }
  return Result;
}

// The entries within [Start, End), by time.
std::vector<DiaryEntry> EntriesWithin(const std::vector<DiaryEntry>& Entries, double Start, double End) {
  std::vector<DiaryEntry> Inside;
  for (const DiaryEntry& Entry : Entries) {
    const double Time = static_cast<double>(Entry.UtcSeconds);
    if (Time >= Start && Time < End) Inside.push_back(Entry);
  }
  std::stable_sort(Inside.begin(), Inside.end(),
                   [](const DiaryEntry& A, const DiaryEntry& B) { return A.UtcSeconds < B.UtcSeconds; });
  return Inside;
}

// The loudness in force at Time: that of the last entry at or before it.
std::optional<int> LoudnessAt(const std::vector<DiaryEntry>& Sorted, double Time) {
  std::optional<int> Loudness;
  for (const DiaryEntry& Entry : Sorted) {
    if (static_cast<double>(Entry.UtcSeconds) > Time) break;
    Loudness = Entry.Loudness;
  }
  return Loudness;
}

// The energy mean of levels in dB, as a level.
double EnergyMeanDb(const std::vector<double>& LevelsDb) {
  double Sum = 0;
  for (const double Level : LevelsDb) Sum += std::pow(10.0, Level / 10);
  return 10 * std::log10(Sum / static_cast<double>(LevelsDb.size()));
}

bool Varies(const std::vector<double>& Values) {
  return std::any_of(Values.begin(), Values.end(), [&](double V) { return V != Values.front(); });
}

BandAgreement AgreeBand(const std::vector<double>& LeqDb, const std::vector<double>& Loudness) {
  BandAgreement Band;
  if (LeqDb.size() < MinAgreementMinutes) {
    Band.Reason = "fewer than " + std::to_string(MinAgreementMinutes) +
                  " minutes with a diary entry in force";
    return Band;
  }
  std::vector<double> Heard, HeardLeq, NotHeardLeq;
  for (size_t I = 0; I < LeqDb.size(); ++I) {
    Heard.push_back(Loudness[I] > NotHeard ? 1 : 0);
    (Loudness[I] > NotHeard ? HeardLeq : NotHeardLeq).push_back(LeqDb[I]);
  }
  if (!HeardLeq.empty()) Band.LeqHeardDb = EnergyMeanDb(HeardLeq);
  if (!NotHeardLeq.empty()) Band.LeqNotHeardDb = EnergyMeanDb(NotHeardLeq);
  if (!Varies(LeqDb)) {
    Band.Reason = "the level never changes";
  } else if (!Varies(Loudness)) {
    Band.Reason = "the diary never changes";
  } else {
    Band.R = PearsonR(LeqDb, Loudness);
    Band.PointBiserial = PearsonR(LeqDb, Heard);
    if (!Band.PointBiserial)
      Band.Reason = HeardLeq.empty() ? "never heard in the diary" : "never \"not heard\" in the diary";
  }
  return Band;
}

}  // namespace

std::optional<double> PearsonR(const std::vector<double>& X, const std::vector<double>& Y) {
  const size_t N = X.size();
  if (N < 2 || Y.size() != N) return std::nullopt;
  double MeanX = 0, MeanY = 0;
  for (size_t I = 0; I < N; ++I) {
    MeanX += X[I];
    MeanY += Y[I];
  }
  MeanX /= static_cast<double>(N);
  MeanY /= static_cast<double>(N);
  double Sxy = 0, Sxx = 0, Syy = 0;
  for (size_t I = 0; I < N; ++I) {
    Sxy += (X[I] - MeanX) * (Y[I] - MeanY);
    Sxx += (X[I] - MeanX) * (X[I] - MeanX);
    Syy += (Y[I] - MeanY) * (Y[I] - MeanY);
  }
  if (!(Sxx > 0) || !(Syy > 0)) return std::nullopt;
  return std::clamp(Sxy / std::sqrt(Sxx * Syy), -1.0, 1.0);
}

DiaryAgreement AgreeWithDiary(const BandLevelMeter& Meter, double StartUtcSeconds,
                              const std::vector<DiaryEntry>& Entries, const LevelScale& Scale) {
  const size_t BandCount = BandLevelMeter::BandCount();
  const MinuteSums Sums = SumMinutes(Meter, StartUtcSeconds);
  const double End = StartUtcSeconds + static_cast<double>(Meter.SecondMeanSquares().size() / BandCount);
  const std::vector<DiaryEntry> Inside = EntriesWithin(Entries, StartUtcSeconds, End);

  DiaryAgreement Agreement;
  Agreement.EntriesInside = Inside.size();
  for (size_t Minute = 0; Minute < Sums.Seconds.size(); ++Minute) {
    if (2 * Sums.Seconds[Minute] < SecondsPerMinute) continue;
    AgreementMinute Row;
    Row.UtcSeconds = (Sums.FirstMinute + static_cast<std::int64_t>(Minute)) * SecondsPerMinute;
    for (size_t Band = 0; Band < BandCount; ++Band)
      Row.LeqDb.push_back(Scale.Level(Sums.Sums[Minute * BandCount + Band] / Sums.Seconds[Minute]));
    Row.Loudness = LoudnessAt(Inside, static_cast<double>(Row.UtcSeconds + SecondsPerMinute / 2));
    Agreement.Minutes.push_back(std::move(Row));
  }

  for (size_t Band = 0; Band < BandCount; ++Band) {
    std::vector<double> LeqDb, Loudness;
    for (const AgreementMinute& Minute : Agreement.Minutes) {
      if (!Minute.Loudness) continue;
      LeqDb.push_back(Minute.LeqDb[Band]);
      Loudness.push_back(*Minute.Loudness);
    }
    BandAgreement Result;
    if (Meter.Measured(Band)) {
      Result = AgreeBand(LeqDb, Loudness);
    } else {
      Result.Reason = "not measured at this sample rate";
    }
    Result.CentreHz = HumBands()[Band].NominalHz;
    if (Result.R && *Result.R > 0 &&
        (!Agreement.BestBand || *Result.R > *Agreement.Bands[*Agreement.BestBand].R))
      Agreement.BestBand = Band;
    Agreement.Bands.push_back(std::move(Result));
  }
  return Agreement;
}

bool BeyondChance(double R, std::size_t Count) {
  if (Count < 3 || !std::isfinite(R)) return false;
  // Two-sided 5 % points of Student's t for 1 to 30 degrees of freedom; beyond, 2.0
  // stays on the safe side of the limit 1.96.
  static constexpr double Critical[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                                        2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
                                        2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
  const std::size_t Freedom = Count - 2;
  const double T = Freedom <= std::size(Critical) ? Critical[Freedom - 1] : 2.0;
  const double Limit = T / std::sqrt(static_cast<double>(Freedom) + T * T);
  return std::fabs(R) >= 1 || std::fabs(R) > Limit;
}

std::size_t MinutesWithDiary(const DiaryAgreement& Agreement) {
  std::size_t Count = 0;
  for (const AgreementMinute& Minute : Agreement.Minutes) Count += Minute.Loudness.has_value();
  return Count;
}
