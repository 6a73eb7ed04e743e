// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The assessment of a recording (Assessment.h) as veltrone-analyse prints it: a table per
// band with the figures over the seconds assessed, one line per weighted total of the
// procedure, and the verdict in plain words.

#include <string>
#include <vector>

#include "analysis/Assessment.h"

// file, band_hz, leq_db, assessed_s, period, criterion_db, excess_db, l10_db, l90_db,
// rate_db_s, fluctuating, tonal; a weighted total (LpA,LF, LpG) names itself in band_hz
// and leaves the Fast columns empty.
std::string AssessmentTsvHeader();
std::string AssessmentAsTsv(const std::string& File, const Assessment& Result);

// The procedure and its source, the seconds assessed, the band table, the totals, the
// band that follows the diary best (BestDiaryBandAmongPeaks; none: left out) and the
// verdict.
std::string AssessmentAsText(const std::string& File, const Assessment& Result,
                             std::optional<size_t> DiaryBand = std::nullopt);
