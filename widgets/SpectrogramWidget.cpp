// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SpectrogramWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "analysis/LevelColours.h"
#include "analysis/SpectrogramPicture.h"

namespace {

constexpr int LeftMargin = 48;
constexpr int RightMargin = 74;
constexpr int TopMargin = 8;
constexpr int BottomMargin = 34;
constexpr int BarWidth = 14;
constexpr double RangeDb = 60;

}  // namespace

TSpectrogramWidget::TSpectrogramWidget(QWidget* Parent) : QWidget(Parent) {
  setMinimumSize(240, 160);
  setFocusPolicy(Qt::StrongFocus);
  Time.setRange(PlotScale::Linear, 0, 1);
}

void TSpectrogramWidget::setSpectrogram(const Spectrogram& Picture, const LevelScale& Scale) {
  const LevelRange Range = SpectrogramRange(Picture);
  const double Offset = Scale.OffsetDb.value_or(0);
  BottomDb = Range.BottomDb + Offset;
  TopDb = Range.TopDb + Offset;
  Unit = QString::fromStdString(Scale.Unit());
  ColumnSeconds = Picture.ColumnSeconds();
  const int Columns = static_cast<int>(Picture.Columns());
  const int Rows = static_cast<int>(Picture.Rows());
  if (Columns == 0 || Rows == 0) {
    clear();
    return;
  }
  LowHz = Picture.RowHz(0);
  HighHz = Picture.RowHz(Picture.Rows() - 1);
  Cells = QImage(Columns, Rows, QImage::Format_Indexed8);
  QList<QRgb> Colours;
  for (int I = 0; I < 256; ++I) {
    const LevelColour C = ColourOfLevel(I / 255.0);
    Colours.append(qRgb(C.Red, C.Green, C.Blue));
  }
  Cells.setColorTable(Colours);
  for (int Row = 0; Row < Rows; ++Row) {
    uchar* Line = Cells.scanLine(Rows - 1 - Row);
    for (int Column = 0; Column < Columns; ++Column) {
      const double Fraction = (Picture.LevelDb(Column, Row) - Range.BottomDb) / RangeDb;
      Line[Column] = static_cast<uchar>(std::lround(std::clamp(Fraction, 0.0, 1.0) * 255));
    }
  }
  Time.setRange(PlotScale::Linear, 0, Columns * ColumnSeconds);
  viewChanged();
}

void TSpectrogramWidget::setStart(const std::optional<ClockTime>& Start) {
  StartTime = Start;
  update();
}

void TSpectrogramWidget::clear() {
  Cells = {};
  Time.setRange(PlotScale::Linear, 0, 1);
  update();
}

void TSpectrogramWidget::setTimeView(double FromSeconds, double ToSeconds) {
  if (FromSeconds == Time.viewMin() && ToSeconds == Time.viewMax()) return;
  Time.setView(FromSeconds, ToSeconds);
  viewChanged();
}

void TSpectrogramWidget::viewChanged() {
  update();
  emit timeViewChanged(Time.viewMin(), Time.viewMax());
}

QString TSpectrogramWidget::timeLabel(double Seconds, const std::optional<ClockTime>& Start) {
  if (!Start) {
    const bool Whole = Seconds == std::floor(Seconds);
    return QString::number(Seconds, 'f', Whole ? 0 : 1) + " s";
  }
  const long Whole = static_cast<long>(std::lround(Start->SecondOfDay() + Seconds)) % 86400;
  const QString Text = QStringLiteral("%1:%2").arg(Whole / 3600, 2, 10, QChar('0')).arg(Whole / 60 % 60, 2, 10, QChar('0'));
  return Whole % 60 == 0 ? Text : Text + QStringLiteral(":%1").arg(Whole % 60, 2, 10, QChar('0'));
}

QRect TSpectrogramWidget::plotRect() const {
  return rect().adjusted(LeftMargin, TopMargin, -RightMargin, -BottomMargin);
}

void TSpectrogramWidget::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.fillRect(rect(), palette().base());
  // A frame in the highlight colour while the keyboard focus is here.
  if (hasFocus()) {
    Painter.setPen(QPen(palette().highlight().color(), 2));
    Painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
  const QRect Plot = plotRect();
  Painter.setPen(palette().text().color());
  if (Cells.isNull()) {
    Painter.drawText(Plot, Qt::AlignCenter, tr("No spectrogram yet: open a recording."));
    return;
  }
  // The cells in view.
  const double FirstColumn = Time.viewMin() / ColumnSeconds;
  const double LastColumn = Time.viewMax() / ColumnSeconds;
  Painter.drawImage(QRectF(Plot), Cells, QRectF(FirstColumn, 0, LastColumn - FirstColumn, Cells.height()));
  Painter.drawRect(Plot.adjusted(0, 0, -1, -1));
  const QFontMetrics Metrics(font());
  // Time axis.
  for (const PlotTick& Tick : Time.ticks(Plot.width(), 90)) {
    if (!Tick.Major) continue;
    const int X = Plot.left() + static_cast<int>(std::lround(Time.toUnit(Tick.Value) * Plot.width()));
    Painter.drawLine(X, Plot.bottom(), X, Plot.bottom() + 4);
    const QString Label = timeLabel(Tick.Value, StartTime);
    const int Width = Metrics.horizontalAdvance(Label);
    if (X + Width / 2 > Plot.right() + 4) continue;  // no label over the colour bar's unit
    Painter.drawText(X - Width / 2, Plot.bottom() + 6 + Metrics.ascent(), Label);
  }
  Painter.drawText(QRect(Plot.left(), Plot.bottom() + 18, Plot.width(), 16), Qt::AlignCenter,
                   StartTime ? tr("Time of day") : tr("Time from the start"));
  // Frequency axis.
  for (double Hz = 100; Hz <= HighHz; Hz += 100) {
    const int Y = Plot.bottom() - static_cast<int>(std::lround((Hz - LowHz) / (HighHz - LowHz) * Plot.height()));
    Painter.drawLine(Plot.left() - 4, Y, Plot.left(), Y);
    const QString Label = QString::number(Hz, 'f', 0);
    Painter.drawText(Plot.left() - 6 - Metrics.horizontalAdvance(Label), Y + Metrics.ascent() / 2, Label);
  }
  Painter.save();
  Painter.translate(12, Plot.center().y());
  Painter.rotate(-90);
  Painter.drawText(QRect(-60, -10, 120, 20), Qt::AlignCenter, tr("Hz"));
  Painter.restore();
  // Colour bar with its levels.
  const QRect Bar(Plot.right() + 10, Plot.top(), BarWidth, Plot.height());
  for (int Y = 0; Y < Bar.height(); ++Y) {
    const LevelColour C = ColourOfLevel(1 - static_cast<double>(Y) / std::max(1, Bar.height() - 1));
    Painter.setPen(QColor(C.Red, C.Green, C.Blue));
    Painter.drawLine(Bar.left(), Bar.top() + Y, Bar.right(), Bar.top() + Y);
  }
  Painter.setPen(palette().text().color());
  for (int Step10 = 0; Step10 <= 6; ++Step10) {
    const double Level = BottomDb + Step10 * 10;
    const int Y = Bar.bottom() - static_cast<int>(std::lround(Step10 / 6.0 * (Bar.height() - 1)));
    Painter.drawText(Bar.right() + 4, Y + Metrics.ascent() / 2, QString::number(Level, 'f', 0));
  }
  Painter.drawText(QRect(Bar.left() - 6, Plot.bottom() + 6, RightMargin, 16), Qt::AlignLeft, Unit);
}

void TSpectrogramWidget::wheelEvent(QWheelEvent* Event) {
  const QRect Plot = plotRect();
  if (Cells.isNull() || Plot.width() <= 0) return;
  const double Around = (Event->position().x() - Plot.left()) / Plot.width();
  Time.zoom(Event->angleDelta().y() > 0 ? 0.8 : 1.25, Around);
  viewChanged();
}

void TSpectrogramWidget::mousePressEvent(QMouseEvent* Event) {
  DragX = static_cast<int>(Event->position().x());
}

void TSpectrogramWidget::mouseMoveEvent(QMouseEvent* Event) {
  const QRect Plot = plotRect();
  if (DragX < 0 || !(Event->buttons() & Qt::LeftButton) || Plot.width() <= 0) return;
  const int X = static_cast<int>(Event->position().x());
  Time.pan(-static_cast<double>(X - DragX) / Plot.width());
  DragX = X;
  viewChanged();
}

void TSpectrogramWidget::mouseDoubleClickEvent(QMouseEvent*) {
  Time.resetView();
  viewChanged();
}

QString TSpectrogramWidget::pictureName() const { return tr("Spectrogram"); }

QString TSpectrogramWidget::pictureDescription() const {
  if (empty()) return tr("No recording shown");
  return tr("Time from %1 to %2, frequency from %3 to %4 Hz, colours for levels from %5 to %6 %7.")
      .arg(timeLabel(Time.viewMin(), StartTime), timeLabel(Time.viewMax(), StartTime))
      .arg(QString::number(LowHz, 'g', 3), QString::number(HighHz, 'g', 3))
      .arg(BottomDb, 0, 'f', 1)
      .arg(TopDb, 0, 'f', 1)
      .arg(Unit);
}
