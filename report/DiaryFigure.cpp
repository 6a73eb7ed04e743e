/*
 * Turns the minutes of a DiaryAgreement into one plot: a single pass collects the level line and
 * the two sets of diary marks and tracks the lowest and highest level. The axes are then fitted to
 * what was found, and the series are added last.
 */
#include "report/DiaryFigure.h"

#include <QColor>
#include <algorithm>
#include <cmath>

#include "analysis/ThirdOctaveBands.h"
#include "widgets/PlotWidget.h"
#include "widgets/QtText.h"

namespace DiaryFigure {

void Draw(TPlotWidget& Plot, const DiaryAgreement& Agreement, std::size_t Band, const QString& Unit) {
  Plot.clearSeries();
  Plot.clearAnnotations();
  const std::vector<AgreementMinute>& Minutes = Agreement.Minutes;
  const double First = Minutes.empty() ? 0 : static_cast<double>(Minutes.front().UtcSeconds);
  QList<QPointF> Levels;
  QList<QPointF> Heard;
  QList<QPointF> NotHeard;
  double Low = 1e9, High = -1e9;
  for (const AgreementMinute& Minute : Minutes) {
    const QPointF At((static_cast<double>(Minute.UtcSeconds) - First) / 60, Minute.LeqDb[Band]);
    Levels << At;
    Low = std::min(Low, At.y());
    High = std::max(High, At.y());
    // A minute without a loudness stays on the line but gets no mark.
    if (Minute.Loudness) (*Minute.Loudness > 0 ? Heard : NotHeard) << At;
  }
  if (Levels.isEmpty()) Low = 0, High = 1;
  Plot.setAxis(TPlotWidget::Axis::X, PlotScale::Linear, 0, std::max(1.0, Levels.isEmpty() ? 1.0 : Levels.back().x() + 1),
               QStringLiteral("Minutes from the first whole minute"));
  // Rounds outward to tens and adds 10 dB: levels from 43.2 to 58.7 give an axis from 30 to 70.
  Plot.setAxis(TPlotWidget::Axis::Y, PlotScale::Linear, std::floor(Low / 10) * 10 - 10, std::ceil(High / 10) * 10 + 10,
               QStringLiteral("%1 Hz band, 1 min Leq (%2)").arg(QtText(HumBands()[Band].Label()), Unit));
  Plot.addLineSeries(QStringLiteral("1 min Leq"), Levels);
  Plot.addScatterSeries(QStringLiteral("Diary: heard"), Heard, QColor(200, 40, 40));
  Plot.addScatterSeries(QStringLiteral("Diary: not heard"), NotHeard, QColor(120, 120, 120));
}

}  // namespace DiaryFigure
