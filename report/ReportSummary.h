// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The report's plain-language words: a short summary that says only what the material
// supports ("The levels in the 40 Hz band exceed the reference curve by 6.0 dB"), and
// what the measurement can and cannot show.

#include <optional>
#include <string>
#include <vector>

#include "report/ReportMaterial.h"

// The band of a recording whose Leq lies furthest above the UK reference curve.
struct BandExcess {
  size_t Recording;  // in ReportMaterial::Recordings
  size_t Band;       // in HumBands()
  double ExcessDb;   // Leq minus the curve, above 0
};

// Over every calibrated recording; none when no band lies above the curve.
std::optional<BandExcess> LargestExcess(const ReportMaterial& Material);

// Sentences, each ending in a full stop; numbers with a point.
std::vector<std::string> SummarySentences(const ReportMaterial& Material);
std::vector<std::string> LimitSentences(const ReportMaterial& Material);
