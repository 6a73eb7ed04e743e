// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spectrogram on screen: time across, frequency up (linear, 10 to 500 Hz), colour for
// the level (LevelColours.h) over 60 dB below the loudest cell, with a colour bar and its
// levels at the right. The time axis reads in seconds from the start of the recording,
// or in the time of day when the start is known.
//
// Mouse, as in the plot widget: the wheel zooms the time around the pointer, a drag pans,
// a double click shows the whole recording again. timeViewChanged reports each new view,
// so that a level-over-time plot can follow (setTimeView goes the other way).

#include <QImage>
#include <QWidget>
#include <optional>

#include "analysis/LevelScale.h"
#include "analysis/RecordingClock.h"
#include "analysis/Spectrogram.h"
#include "widgets/PlotAxis.h"
#include "widgets/TextAlternative.h"

class TSpectrogramWidget final : public QWidget, public TextAlternative {
  Q_OBJECT

 public:
  explicit TSpectrogramWidget(QWidget* Parent = nullptr);

  // Shows Picture (copied: the widget keeps one byte per cell), its levels in Scale's unit.
  void setSpectrogram(const Spectrogram& Picture, const LevelScale& Scale);
  void setStart(const std::optional<ClockTime>& Start);
  void clear();

  bool empty() const { return Cells.isNull(); }
  // The seconds shown, from the start of the recording.
  const PlotAxis& timeAxis() const { return Time; }
  void setTimeView(double FromSeconds, double ToSeconds);
  // The level range of the colour bar, in the unit of the scale.
  double bottomLevel() const { return BottomDb; }
  double topLevel() const { return TopDb; }

  // Tick labels of a time axis: "95 s", or the time of day when Start is known ("23:31",
  // with the seconds when they are not 0: "23:31:35").
  static QString timeLabel(double Seconds, const std::optional<ClockTime>& Start);

  // "Spectrogram"; the time shown, the frequencies and the level range of the colours.
  QString pictureName() const override;
  QString pictureDescription() const override;

 signals:
  void timeViewChanged(double FromSeconds, double ToSeconds);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

 private:
  QRect plotRect() const;
  void viewChanged();

  QImage Cells;  // one pixel per cell, 8-bit indices into the colour scale, row 0 at the top
  double ColumnSeconds = 1;
  double LowHz = 10, HighHz = 500;
  double BottomDb = 0, TopDb = 60;
  QString Unit;
  std::optional<ClockTime> StartTime;
  PlotAxis Time;
  int DragX = -1;
};
