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
  return {"Band (Hz)", "Leq", "Lmax", "L90", "UK curve", "above", "Threshold", "above"};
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
    Cells[Leq] = LevelCell(Figures.LeqDb);
    Cells[Lmax] = LevelCell(Figures.LmaxDb);
    Cells[L90] = LevelCell(Figures.L90Db);
    if (!Calibrated) continue;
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

QString Unit(const RecordingEvidence* Evidence) {
  return Evidence ? QtText(Evidence->Scale.Unit()) : QStringLiteral("dBFS");
}

QString TableNote(const RecordingEvidence* Evidence) {
  QString Note = QStringLiteral("Levels in %1. Leq over the recording; Lmax and L90 of its 1-second Leq values. "
                                "UK curve: %2. Threshold: %3.")
                     .arg(Unit(Evidence), QtText(DefraReferenceCurve().Source), QtText(HearingThreshold().Source));
  if (Evidence)
    for (const std::string& Text : EvidenceNotes(*Evidence)) {
      const QString Sentence = QtText(Text);
      Note += QLatin1Char(' ') + Sentence.left(1).toUpper() + Sentence.mid(1) + QLatin1Char('.');
    }
  return Note;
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
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, Top - 100, Top,
               QStringLiteral("%1 Hz band, 1 s Leq (%2)").arg(QtText(HumBands()[Band].Label()), Unit(Evidence)));
  if (!Evidence || !Evidence->Bands.Measured[Band]) return;
  const std::vector<float>& PerSecond = Evidence->Meter->SecondMeanSquares();
  const size_t Count = BandLevelMeter::BandCount();
  QList<QPointF> Points;
  for (size_t Second = 0; Second < PerSecond.size() / Count; ++Second)
    Points.append({static_cast<double>(Second) + 0.5, Evidence->Scale.Level(PerSecond[Second * Count + Band])});
  Plot.addLineSeries(QStringLiteral("1 s Leq"), Points);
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
