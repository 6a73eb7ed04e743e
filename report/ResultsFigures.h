// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures of the results window, of which the report shows the first two: every match
// over time (one colour per file, the median and the interquartile band of the matches in
// the median's octave), the histogram of the matches with the octave errors coloured, and
// the matches on the spectrum of a recording.

#include <QString>
#include <vector>

#include "analysis/RecordingAnalysis.h"
#include "results/ResultsTable.h"

class TPlotWidget;

namespace ResultsFigures {

// All: the row of all Files (the last of MakeResultsTable).
void DrawMatches(TPlotWidget& Plot, const std::vector<NamedProtocol>& Files, const ResultsRow& All);
void DrawHistogram(TPlotWidget& Plot, const std::vector<NamedProtocol>& Files, const ResultsRow& All);
// The ear against the measurement: the spectrum of Recording with its peaks, as the
// spectrum window draws it (named RecordingName in the legend), and the matches of Files on its frequency axis (a row of
// points near the top per file) with their median as a line, the view from 2.5 times
// below the lowest match to 2.5 times above the highest. Hidden leaves out every
// frequency as a number.
void DrawMatchesOnSpectrum(TPlotWidget& Plot, const QString& RecordingName, const RecordingAnalysis& Recording,
                           const std::vector<NamedProtocol>& Files, const ResultsRow& All, bool Hidden);

}  // namespace ResultsFigures
