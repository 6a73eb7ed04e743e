// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spectrum of a recording as the spectrum window and the report draw it: the band on
// a logarithmic frequency axis, the level from 10 dB above the highest point down 100 dB,
// the mains frequencies marked faintly, the peaks marked and named. Several recordings
// overlaid each get their colour and a legend entry; the tone that plays is marked with
// its harmonics.

#include <QList>
#include <QPointF>
#include <QString>
#include <vector>

#include "analysis/PeakFinder.h"

class TPlotWidget;

namespace SpectrumFigure {

// The band shown and searched for peaks unless another is chosen, in Hz.
constexpr double FromHz = 10;
constexpr double ToHz = 500;
PeakSearch HumBandSearch();

// A spectrum and the name its legend entry gives it.
struct NamedSpectrum {
  QString Name;
  const PowerSpectrum* Spectrum;
};

// Sets the axes for Band (no spectrum yet).
void SetUp(TPlotWidget& Plot, const PeakSearch& Band = HumBandSearch());
// A spectrum's points in Band, and the top of the level axis that shows them: 10 dB above
// the highest point, rounded up to 10 dB, at most 10 dB.
struct BandCurve {
  QList<QPointF> Points;
  double AxisTop = 0;
};
BandCurve CurveOf(const PowerSpectrum& Spectrum, const PeakSearch& Band = HumBandSearch());
// Draws Spectrum in place of what Plot showed; a Live picture keeps the user's zoom.
// Hidden leaves out every frequency as a number (tick labels, mains lines). Returns the
// spectrum's series.
int Draw(TPlotWidget& Plot, const PowerSpectrum& Spectrum, bool Live, bool Hidden,
         const PeakSearch& Band = HumBandSearch());
// Draws Spectra overlaid in place of what Plot showed, series I for Spectra[I] in a colour
// of its own, with a legend when there are two or more; the zoom goes home.
void DrawOverlay(TPlotWidget& Plot, const std::vector<NamedSpectrum>& Spectra, bool Hidden,
                 const PeakSearch& Band = HumBandSearch());
// The mains lines (none when Hidden); Draw and DrawOverlay add them.
void MarkMains(TPlotWidget& Plot, bool Hidden);
// "40.00 Hz", or "Peak 3" (counting from 1) when Hidden.
QString PeakName(const SpectrumPeak& Peak, int Row, bool Hidden);
// Marks Peaks, each with the Id of its position.
void MarkPeaks(TPlotWidget& Plot, const std::vector<SpectrumPeak>& Peaks, bool Hidden);
// Marks a tone of Hz that plays: a solid line labelled What and the frequency ("Hum
// 38.50 Hz"), and a fainter one labelled "2 ×", "3 ×", … at each of its harmonics up to
// the HighestNamedHarmonic that lie in Band, all in a colour of their own and labelled at
// the bottom.
void MarkTone(TPlotWidget& Plot, double Hz, const QString& What, const PeakSearch& Band = HumBandSearch());

}  // namespace SpectrumFigure
