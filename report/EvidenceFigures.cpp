// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/EvidenceFigures.h"

#include <QColor>
#include <cmath>

#include "analysis/Criteria.h"
#include "analysis/EvidenceReport.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"
#include "widgets/SpectrogramWidget.h"

namespace EvidenceFigures {

QString LevelCell(double Db) { return std::isfinite(Db) ? QString::number(Db, 'f', 1) : QString(); }

QStringList ColumnHeadings() {
  // On two lines where a heading would make its column wider than its figures.
  return {"Band\n(Hz)", "Leq", "Lmax", "LZFmax", "LZSmax", "L10", "L50", "L90", "L95",
          "UK\ncurve", "Leq\nabove", "Hearing\nthreshold", "Leq\nabove"};
}

std::vector<BandRow> BandRows(const RecordingEvidence* Evidence) {
  const bool Calibrated = Evidence && Evidence->Scale.Calibrated();
  std::vector<BandRow> Rows;
  for (size_t I = 0; I < HumBands().size(); ++I) {
    const ThirdOctaveBand& Band = HumBands()[I];
    BandRow& Cells = Rows.emplace_back();
    Cells[Column::Band] = QtText(Band.Label());
    if (Evidence && Evidence->OutsideMicrophoneRange(I)) Cells[Leq] = "outside the microphone's calibrated range";
    else if (Evidence && I < Evidence->Phone.RollOffBand.value_or(0)) Cells[Leq] = "below the recording's roll-off";
    if (!Evidence || !Evidence->Bands.Measured[I]) continue;
    const BandFigures& Figures = Evidence->Bands.Bands[I];
    // Digital silence has no level to show or to compare.
    const auto Figure = [&](double Db) { return Evidence->Scale.Silent(Db) ? QStringLiteral("silent") : LevelCell(Db); };
    Cells[Leq] = Figure(Figures.LeqDb) +
                 (Figures.UnderRange && !Evidence->Scale.Silent(Figures.LeqDb) ? QStringLiteral("*") : QString());
    Cells[Lmax] = Figure(Figures.LmaxDb);
    Cells[Lfmax] = Figure(Figures.LfmaxDb);
    Cells[Lsmax] = Figure(Figures.LsmaxDb);
    Cells[L10] = Figure(Figures.L10Db);
    Cells[L50] = Figure(Figures.L50Db);
    Cells[L90] = Figure(Figures.L90Db);
    Cells[L95] = Figure(Figures.L95Db);
    if (!Calibrated || Evidence->Scale.Silent(Figures.LeqDb)) continue;
    const int Columns[2][2] = {{Reference, AboveReference}, {Threshold, AboveThreshold}};
    for (int C = 0; C < 2; ++C) {
      const std::optional<double> Limit = AllCriteria()[C]->LevelAt(Band.NominalHz);
      if (!Limit) continue;
      Cells[Columns[C][0]] = LevelCell(*Limit);
      if (Figures.LeqDb > *Limit) Cells[Columns[C][1]] = "+" + LevelCell(Figures.LeqDb - *Limit);
    }
  }
  return Rows;
}

bool AllSilent(const RecordingEvidence& Evidence) {
  bool Any = false;
  for (size_t I = 0; I < HumBands().size(); ++I) {
    if (!Evidence.Bands.Measured[I]) continue;
    if (!Evidence.Scale.Silent(Evidence.Bands.Bands[I].LeqDb)) return false;
    Any = true;
  }
  return Any;
}

QString Unit(const RecordingEvidence* Evidence) {
  return Evidence ? QtText(Evidence->Scale.Unit()) : QStringLiteral("dBFS");
}

QString TableNote(const RecordingEvidence* Evidence) {
  QString Note =
      QStringLiteral("Levels in %1, from the third second on (when the band filters have settled). Leq over the "
                     "recording; Lmax the largest 1-second Leq; LZFmax and LZSmax the largest Fast (125 ms) and "
                     "Slow (1 s) level (IEC 61672-1); L10, L50, L90, L95 the Fast level exceeded 10, 50, 90 and "
                     "95 % of the time. * under range: within %2 dB of the recording's own quantisation noise. "
                     "UK curve: %3. Threshold: %4.")
          .arg(Unit(Evidence))
          .arg(UnderRangeDb)
          .arg(QtText(DefraReferenceCurve().Source), QtText(HearingThreshold().Source));
  return Evidence ? Note + BandNotes(*Evidence) : Note;
}

QString BandNotes(const RecordingEvidence& Evidence) {
  const BandTable& Bands = Evidence.Bands;
  QString Notes;
  for (const std::string& Text : EvidenceNotes(Evidence)) {
    const QString Sentence = QtText(Text);
    Notes += QLatin1Char(' ') + Sentence.left(1).toUpper() + Sentence.mid(1) + QLatin1Char('.');
  }
  if (Bands.OverloadedSeconds > 0)
    Notes += QStringLiteral(" %1 s overloaded, %2.").arg(Bands.OverloadedSeconds).arg(Bands.OverloadKept ? "kept" : "left out");
  if (!Bands.Reason.empty()) Notes += QStringLiteral(" No band figures: %1.").arg(QtText(Bands.Reason));
  return Notes;
}

void DrawBandLevels(TPlotWidget& Plot, const RecordingEvidence* Evidence, size_t Band,
                    const std::optional<ClockTime>& Start) {
  Plot.clearSeries();
  Plot.clearAnnotations();
  const double Seconds = Evidence ? std::max(1.0, Evidence->Seconds) : 60.0;
  Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Linear, 0, Seconds,
               Start ? QStringLiteral("Time of day") : QStringLiteral("Time from the start (s)"));
  Plot.setTickFormatter(TPlotWidget::Axis::X,
                        [Start](double Value, int) { return TSpectrogramWidget::timeLabel(Value, Start); });
  const double Top = Evidence && Evidence->Scale.Calibrated() ? 110 : 0;
  // The axis says the unit only, short enough for a low plot; the legend names the band.
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, Top - 100, Top, QStringLiteral("Level (%1)").arg(Unit(Evidence)));
  if (!Evidence || !Evidence->Bands.Measured[Band]) return;
  const std::vector<float>& PerSecond = Evidence->Meter->SecondMeanSquares();
  const size_t Count = BandLevelMeter::BandCount();
  QList<QPointF> Points;
  for (size_t Second = 0; Second < PerSecond.size() / Count; ++Second)
    Points.append({static_cast<double>(Second) + 0.5, Evidence->Scale.Level(PerSecond[Second * Count + Band])});
  Plot.addLineSeries(QStringLiteral("%1 Hz band, 1 s Leq").arg(QtText(HumBands()[Band].Label())), Points);
  QList<QPointF> Overloaded;
  for (const QPointF& Point : Points)
    if (Evidence->Meter->Overloads().Overloaded(static_cast<size_t>(Point.x()))) Overloaded.append(Point);
  if (!Overloaded.isEmpty()) Plot.addScatterSeries(QStringLiteral("overloaded"), Overloaded, QColor(200, 40, 40));
  const BandFigures& Figures = Evidence->Bands.Bands[Band];
  Plot.addHorizontalLine(Figures.L90Db, QStringLiteral("L90"), Plot.palette().text().color());
  if (Evidence->Scale.Calibrated())
    if (const std::optional<double> Limit = DefraReferenceCurve().LevelAt(HumBands()[Band].NominalHz))
      Plot.addHorizontalLine(*Limit, QStringLiteral("UK reference curve"), QColor(200, 40, 40));
}

void DrawDiaryMarks(TPlotWidget& Plot, const RecordingEvidence& Evidence, const DiaryAgreement& Agreement,
                    const std::vector<DiaryEntry>& Diary, size_t Band, double StartUtc) {
  QList<QPointF> Minutes;
  for (const AgreementMinute& Minute : Agreement.Minutes)
    Minutes.append({static_cast<double>(Minute.UtcSeconds) - StartUtc + 30, Minute.LeqDb[Band]});
  Plot.addLineSeries(QStringLiteral("1 min Leq"), Minutes, QColor(230, 140, 20));
  const std::vector<float>& PerSecond = Evidence.Meter->SecondMeanSquares();
  const size_t Count = BandLevelMeter::BandCount();
  const size_t Seconds = PerSecond.size() / Count;
  for (const DiaryEntry& Entry : Diary) {
    const double At = static_cast<double>(Entry.UtcSeconds) - StartUtc;
    if (At < 0 || At >= static_cast<double>(Seconds)) continue;
    const double LevelThen = Evidence.Scale.Level(PerSecond[static_cast<size_t>(At) * Count + Band]);
    Plot.addPointMarker(static_cast<int>(Entry.Loudness), {At, LevelThen},
                        Entry.Heard() ? QString::number(Entry.Loudness) : QStringLiteral("not heard"),
                        Entry.Heard() ? QColor(200, 40, 40) : QColor(40, 110, 200));
  }
  Plot.addLegendEntry(QStringLiteral("diary: heard (loudness)"), QColor(200, 40, 40));
  Plot.addLegendEntry(QStringLiteral("diary: not heard"), QColor(40, 110, 200));
}

}  // namespace EvidenceFigures
