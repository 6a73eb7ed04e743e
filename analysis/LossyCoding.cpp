// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/LossyCoding.h"

#include <algorithm>

#include "analysis/PeakReport.h"

std::optional<double> LossyReliableFromDb(const BandTable& Bands) {
  std::optional<double> Loudest;
  for (size_t I = 0; I < Bands.Bands.size(); ++I)
    if (Bands.Measured[I])
      Loudest = std::max(Loudest.value_or(Bands.Bands[I].LeqDb), Bands.Bands[I].LeqDb);
  if (!Loudest) return std::nullopt;
  return *Loudest - LossyReliableRangeDb;
}

std::string LossyRecordingNote(double ReliableFromDb, const std::string& Unit) {
  return "a lossy recording: levels above " + FixedPoint(ReliableFromDb, 1) + " " + Unit +
         " are reliable to about ±1 dB; the hum's frequency is exact";
}

std::string LossyRecordingNote(const RecordingEvidence& Evidence) {
  const std::optional<double> ReliableFrom = LossyReliableFromDb(Evidence.Bands);
  if (!Evidence.Lossy || !ReliableFrom) return {};
  return LossyRecordingNote(*ReliableFrom, Evidence.Scale.Unit());
}
