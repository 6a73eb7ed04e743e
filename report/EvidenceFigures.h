// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The evidence of a recording as the spectrum window's second view and the report show
// it: the third-octave band table against the criteria (the UK reference curve and the
// hearing threshold, with how far the Leq lies above each), and the 1-second Leq of one
// band over time with its L90, its overloaded seconds and the reference curve, and the
// diary's entries on it.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "analysis/DiaryAgreement.h"
#include "analysis/RecordingClock.h"
#include "analysis/RecordingEvidence.h"

class TPlotWidget;

namespace EvidenceFigures {

enum Column {
  Band, Leq, Lmax, Lfmax, Lsmax, L10, L50, L90, L95, Reference, AboveReference, Threshold, AboveThreshold,
  ColumnCount
};

QStringList ColumnHeadings();
// A level with one decimal and a point; empty when it is no number (no complete second).
QString LevelCell(double Db);

// One row per band of HumBands(): levels with one decimal and a point, the Leq of a band
// under range marked "*"; the criteria and the excess only when Evidence is calibrated,
// the excess ("+6.0") only where the Leq lies above. "silent" for a level of digital
// silence (LevelScale::Silent), with no criteria compared. Empty cells for a band not
// measured, or for every band without Evidence.
using BandRow = std::array<QString, ColumnCount>;
std::vector<BandRow> BandRows(const RecordingEvidence* Evidence);
// True when every band measured is digital silence (LevelScale::Silent).
bool AllSilent(const RecordingEvidence& Evidence);

// "dB SPL" or "dBFS" (also without evidence).
QString Unit(const RecordingEvidence* Evidence);
// What the columns hold and where the criteria come from; the overloaded seconds ("12 s
// overloaded, left out.") and why the figures are empty, when they are.
QString TableNote(const RecordingEvidence* Evidence);
// " 12 s overloaded, left out. No band figures: REASON.", each part only when it applies
// (empty when neither does).
QString BandNotes(const RecordingEvidence& Evidence);

// The levels over time of band Band (of HumBands()), the overloaded seconds marked as a
// series "overloaded"; times of day from Start when known.
void DrawBandLevels(TPlotWidget& Plot, const RecordingEvidence* Evidence, size_t Band,
                    const std::optional<ClockTime>& Start);

// Over what DrawBandLevels drew: the band's 1-minute Leq as the agreement with the diary
// takes it, and a mark at each diary entry within the recording (its loudness, or "not
// heard"). StartUtc: the recording's start in seconds since 1970, UTC.
void DrawDiaryMarks(TPlotWidget& Plot, const RecordingEvidence& Evidence, const DiaryAgreement& Agreement,
                    const std::vector<DiaryEntry>& Diary, size_t Band, double StartUtc);

}  // namespace EvidenceFigures
