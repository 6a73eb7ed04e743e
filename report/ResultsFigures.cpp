// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ResultsFigures.h"

#include <QColor>
#include <algorithm>

#include "report/SpectrumFigure.h"
#include "results/Histogram.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"

namespace {

QColor ClassColor(OctaveClass Class) {
  switch (Class) {
    case OctaveClass::InOctave: return {70, 130, 180};
    case OctaveClass::OctaveUp: return {230, 140, 30};
    case OctaveClass::OctaveDown: return {200, 50, 50};
    case OctaveClass::Other: return {150, 150, 150};
  }
  return {};
}

QString Hz(double Value) { return QtText(DisplayFixed(Value)) + " Hz"; }

}  // namespace

namespace ResultsFigures {

void DrawMatches(TPlotWidget& Figure, const std::vector<NamedProtocol>& Files, const ResultsRow& All) {
  TPlotWidget* Plot = &Figure;
  Plot->clearSeries();
  Plot->clearAnnotations();
  double MaxMinutes = 1;
  for (const NamedProtocol& File : Files) {
    QList<QPointF> Points;
    for (const ProtocolMatch& Match : File.Content.Matches) {
      Points << QPointF(Match.ElapsedSeconds / 60, Match.Frequency);
      MaxMinutes = std::max(MaxMinutes, Match.ElapsedSeconds / 60);
    }
    Plot->addScatterSeries(QtText(ExtractName(File.Name)), Points);
  }
  const MatchStatistics& S = All.Statistics;
  const double Low = S.Count > 0 ? S.Min / 1.15 : 10;
  const double High = S.Count > 0 ? S.Max * 1.15 : 100;
  Plot->setAxis(TPlotWidget::Axis::X, PlotScale::Linear, 0, MaxMinutes * 1.05,
                QStringLiteral("Minutes since the first match of each protocol"));
  Plot->setAxis(TPlotWidget::Axis::Y, PlotScale::Log, Low, High, QStringLiteral("Frequency / Hz"));
  if (S.Count == 0) return;
  // The band is the spread of the cluster: one octave error would stretch a band of the SD
  // over half an octave (the table keeps the SD).
  const OctaveAnalysis& Octave = S.Octave;
  if (Octave.InOctave > 0) {
    const QColor Band = ClassColor(OctaveClass::InOctave);
    Plot->addHorizontalBand(Octave.InOctaveLowerQuartile, Octave.InOctaveUpperQuartile, {}, Band);
    Plot->addLegendEntry(QStringLiteral("Interquartile range of the %1 match(es) in the median's octave: %2 to %3")
                             .arg(Octave.InOctave)
                             .arg(Hz(Octave.InOctaveLowerQuartile), Hz(Octave.InOctaveUpperQuartile)),
                         QColor(Band.red(), Band.green(), Band.blue(), 70));
  }
  Plot->addHorizontalLine(S.Median, "Median " + Hz(S.Median));
}

void DrawHistogram(TPlotWidget& Figure, const std::vector<NamedProtocol>& Files, const ResultsRow& All) {
  TPlotWidget* Plot = &Figure;
  Plot->clearSeries();
  Plot->clearAnnotations();
  std::vector<double> Frequencies;
  for (const NamedProtocol& File : Files) {
    const std::vector<double> Some = File.Content.Frequencies();
    Frequencies.insert(Frequencies.end(), Some.begin(), Some.end());
  }
  const MatchStatistics& S = All.Statistics;
  const FrequencyHistogram Histogram = MakeHistogram(Frequencies, S.Median);
  int Highest = 1;
  QList<double> Edges(Histogram.Edges.begin(), Histogram.Edges.end());
  QList<double> Counts;
  QList<QColor> Colors;
  for (size_t I = 0; I < Histogram.Counts.size(); ++I) {
    Counts << Histogram.Counts[I];
    Colors << ClassColor(Histogram.Classes[I]);
    Highest = std::max(Highest, Histogram.Counts[I]);
  }
  const double Low = S.Count > 0 ? Histogram.Edges.front() / 1.05 : 10;
  const double High = S.Count > 0 ? Histogram.Edges.back() * 1.05 : 100;
  Plot->setAxis(TPlotWidget::Axis::X, PlotScale::Log, Low, High, QStringLiteral("Frequency / Hz"));
  Plot->setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, 0, Highest * 1.15,
                QStringLiteral("Matches"));
  Plot->setWholeNumberTicks(TPlotWidget::Axis::Y, true);
  if (S.Count == 0) return;
  Plot->addBarSeries(QString(), Edges, Counts, Colors);
  Plot->addLegendEntry(QStringLiteral("In the median's octave (%1)").arg(S.Octave.InOctave),
                       ClassColor(OctaveClass::InOctave));
  Plot->addLegendEntry(QStringLiteral("Octave up (%1)").arg(S.Octave.OctaveUp),
                       ClassColor(OctaveClass::OctaveUp));
  Plot->addLegendEntry(QStringLiteral("Octave down (%1)").arg(S.Octave.OctaveDown),
                       ClassColor(OctaveClass::OctaveDown));
  Plot->addLegendEntry(QStringLiteral("Other (%1)").arg(S.Octave.Other),
                       ClassColor(OctaveClass::Other));
  Plot->addVerticalLine(S.Median, "Median " + Hz(S.Median));
}

}  // namespace ResultsFigures

namespace ResultsFigures {

void DrawMatchesOnSpectrum(TPlotWidget& Plot, const QString& RecordingName, const RecordingAnalysis& Recording,
                           const std::vector<NamedProtocol>& Files, const ResultsRow& All, bool Hidden) {
  SpectrumFigure::DrawOverlay(Plot, {{RecordingName, &Recording.Spectrum}}, Hidden);
  SpectrumFigure::MarkPeaks(Plot, Recording.Peaks, Hidden);
  Plot.setLegendVisible(true);
  // One row of points per file, from 2 dB below the top down: above the peaks' labels.
  const double Top = Plot.axis(TPlotWidget::Axis::Y).homeMax();
  for (size_t I = 0; I < Files.size(); ++I) {
    QList<QPointF> Points;
    const double Row = Top - 2 - 3 * static_cast<double>(I);
    for (const ProtocolMatch& Match : Files[I].Content.Matches) Points << QPointF(Match.Frequency, Row);
    Plot.addScatterSeries(QtText(ExtractName(Files[I].Name)), Points);
  }
  const MatchStatistics& S = All.Statistics;
  if (S.Count == 0) return;
  Plot.addVerticalLine(S.Median, Hidden ? QStringLiteral("Median") : "Median " + Hz(S.Median));
  // The view reaches from the octave and more below the lowest match to above the highest,
  // where a peak of the matches' harmonics or subharmonics lies.
  Plot.zoomX(S.Min / 2.5, S.Max * 2.5);
}

}  // namespace ResultsFigures
