// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/SourceComparison.h"

#include <algorithm>
#include <cmath>

#include "analysis/PeakReport.h"

namespace {

double MeanOf(const std::vector<float>& Values, size_t From, size_t To) {
  double Sum = 0;
  for (size_t I = From; I < To; ++I) Sum += Values[I];
  return Sum / static_cast<double>(To - From);
}

std::string CsvField(const std::string& Text) {
  if (Text.find_first_of(",\"\n") == std::string::npos) return Text;
  std::string Quoted = "\"";
  for (const char C : Text) Quoted += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Quoted + "\"";
}

std::string Figure(const std::optional<double>& Value, int Decimals) {
  return Value ? FixedPoint(*Value, Decimals) : "";
}

}  // namespace

PlaceComparison ComparePlaces(const std::vector<PlaceRecording>& Places, const LevelScale& Scale) {
  PlaceComparison Result;
  std::vector<const PlaceRecording*> Measured;
  for (const PlaceRecording& Place : Places) {
    if (Place.SecondMeanSquares.empty()) continue;
    Measured.push_back(&Place);
    Result.Rows.push_back(
        {Place.Place,
         Scale.Level(MeanOf(Place.SecondMeanSquares, 0, Place.SecondMeanSquares.size())),
         Place.ProminenceDb, 0});
  }
  if (Result.Rows.empty()) return Result;
  std::stable_sort(Result.Rows.begin(), Result.Rows.end(),
                   [](const PlaceRow& A, const PlaceRow& B) { return A.LevelDb > B.LevelDb; });
  Result.Sentence = "Loudest in the " + Result.Rows.front().Place;
  for (size_t Row = 1; Row < Result.Rows.size(); ++Row) {
    PlaceRow& Each = Result.Rows[Row];
    Each.BelowLoudestDb = Result.Rows.front().LevelDb - Each.LevelDb;
    Result.Sentence += ", " + FixedPoint(Each.BelowLoudestDb, 0) + " dB below in the " + Each.Place;
  }
  for (size_t A = 0; A < Measured.size(); ++A)
    for (size_t B = A + 1; B < Measured.size(); ++B) {
      const PlaceRecording& First = *Measured[A];
      const PlaceRecording& Second = *Measured[B];
      if (!First.StartUtcSeconds || !Second.StartUtcSeconds) continue;
      // Whole seconds of each that lie at the same time.
      const double Offset = std::round(*Second.StartUtcSeconds - *First.StartUtcSeconds);
      const double From = std::max(0.0, Offset);
      const double To = std::min(static_cast<double>(First.SecondMeanSquares.size()),
                                 Offset + static_cast<double>(Second.SecondMeanSquares.size()));
      if (To - From < 1) continue;
      const double LevelA = Scale.Level(
          MeanOf(First.SecondMeanSquares, static_cast<size_t>(From), static_cast<size_t>(To)));
      const double LevelB =
          Scale.Level(MeanOf(Second.SecondMeanSquares, static_cast<size_t>(From - Offset),
                             static_cast<size_t>(To - Offset)));
      const bool AFirst = LevelA >= LevelB;
      Result.Overlaps.push_back({AFirst ? First.Place : Second.Place,
                                 AFirst ? Second.Place : First.Place, To - From,
                                 std::abs(LevelA - LevelB)});
    }
  return Result;
}

NightRow SummariseNight(const std::string& Night, const FrequencyTrack& Track,
                        const HumPresence& Presence, const std::vector<float>& SecondMeanSquares,
                        const LevelScale& Scale) {
  NightRow Row;
  Row.Night = Night;
  Row.PresentHours = Presence.PresentSeconds / 3600;
  std::vector<double> Hz;
  double Sum = 0;
  size_t Seconds = 0;
  for (size_t Step = 0; Step < Track.size() && Step < Presence.Present.size(); ++Step) {
    if (!Presence.Present[Step]) continue;
    Hz.push_back(Track[Step].Peak->FrequencyHz);
    // The whole seconds inside the step.
    const size_t From = static_cast<size_t>(std::ceil(Track[Step].StartSeconds - 1e-9));
    const size_t To = std::min(
        SecondMeanSquares.size(),
        static_cast<size_t>(std::floor(Track[Step].StartSeconds + Track[Step].Seconds + 1e-9)));
    for (size_t Second = From; Second < To; ++Second, ++Seconds) Sum += SecondMeanSquares[Second];
  }
  if (Seconds > 0) Row.LeqPresentDb = Scale.Level(Sum / static_cast<double>(Seconds));
  if (!Hz.empty()) {
    Row.MedianHz = MedianOf(Hz);
    Row.LowestHz = *std::min_element(Hz.begin(), Hz.end());
    Row.HighestHz = *std::max_element(Hz.begin(), Hz.end());
  }
  return Row;
}

std::string NightsCsv(const std::vector<NightRow>& Nights) {
  std::string Text = "night,leq_present_db,present_hours,median_hz,lowest_hz,highest_hz\n";
  for (const NightRow& Row : Nights)
    Text += CsvField(Row.Night) + "," + Figure(Row.LeqPresentDb, 1) + "," +
            FixedPoint(Row.PresentHours, 2) + "," + Figure(Row.MedianHz, 3) + "," +
            Figure(Row.LowestHz, 3) + "," + Figure(Row.HighestHz, 3) + "\n";
  return Text;
}
