#pragma once
// A recording's levels beside the hum diary: the per-minute Leq of one band over the
// recording, with a mark at each minute that the diary says how loud the hum was heard
// (its loudness 0 to 5 beside the mark), as the agreement of diary and levels takes them.

#include <QString>
#include <cstddef>

#include "analysis/DiaryAgreement.h"

class TPlotWidget;

namespace DiaryFigure {

// Band: of HumBands(); Unit: of the levels ("dB SPL" or "dBFS").
void Draw(TPlotWidget& Plot, const DiaryAgreement& Agreement, std::size_t Band, const QString& Unit);

}  // namespace DiaryFigure
