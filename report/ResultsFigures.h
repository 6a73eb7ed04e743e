#pragma once
// The two figures of the results window, which the report shows as well: every match
// over time (one colour per file, the median and the interquartile band of the matches in
// the median's octave), and the histogram of the matches with the octave errors coloured.

#include <vector>

#include "results/ResultsTable.h"

class TPlotWidget;

namespace ResultsFigures {

// All: the row of all Files (the last of MakeResultsTable).
void DrawMatches(TPlotWidget& Plot, const std::vector<NamedProtocol>& Files, const ResultsRow& All);
void DrawHistogram(TPlotWidget& Plot, const std::vector<NamedProtocol>& Files, const ResultsRow& All);

}  // namespace ResultsFigures
