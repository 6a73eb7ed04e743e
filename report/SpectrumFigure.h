#pragma once
// The spectrum of a recording as the spectrum window and the report draw it: the hum
// band on a logarithmic frequency axis, the level from 10 dB above the highest point
// down 100 dB, the mains frequencies marked faintly, the peaks marked and named.

#include <QList>
#include <QPointF>
#include <QString>
#include <vector>

#include "analysis/PeakFinder.h"

class TPlotWidget;

namespace SpectrumFigure {

// The band shown and searched for peaks, in Hz.
constexpr double FromHz = 10;
constexpr double ToHz = 500;
PeakSearch HumBandSearch();

// Sets the axes (no spectrum yet).
void SetUp(TPlotWidget& Plot);
// A spectrum's points in the band, and the top of the level axis that shows them: 10 dB
// above the highest point, rounded up to 10 dB, at most 10 dB.
struct BandCurve {
  QList<QPointF> Points;
  double AxisTop = 0;
};
BandCurve CurveOf(const PowerSpectrum& Spectrum);
// Draws Spectrum in place of what Plot showed; a Live picture keeps the user's zoom.
// Hidden leaves out every frequency as a number (tick labels, mains lines). Returns the
// spectrum's series.
int Draw(TPlotWidget& Plot, const PowerSpectrum& Spectrum, bool Live, bool Hidden);
// "40.00 Hz", or "Peak 3" (counting from 1) when Hidden.
QString PeakName(const SpectrumPeak& Peak, int Row, bool Hidden);
// Marks Peaks, each with the Id of its position.
void MarkPeaks(TPlotWidget& Plot, const std::vector<SpectrumPeak>& Peaks, bool Hidden);

}  // namespace SpectrumFigure
