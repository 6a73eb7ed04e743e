// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers behind one axis of TPlotWidget: a linear or logarithmic scale, the home range
// and the zoomed view inside it, the mapping of values to a position from 0 to 1, and the
// tick values. Plain C++, so the zoom and tick rules are tested alone.

#include <vector>

enum class PlotScale { Linear, Log };

// One tick of an axis. Major ticks carry a label and a grid line; minor ticks a faint grid
// line only. Decimals is the number of digits after the point the label needs.
struct PlotTick {
  double Value = 0;
  bool Major = true;
  int Decimals = 0;
};

class PlotAxis {
 public:
  // The narrowest view, as a fraction of the home range (in log units on a log axis).
  static constexpr double MinZoomFraction = 1e-5;

  // Sets the scale and the home range and shows all of it. A log axis takes positive values
  // only: a Min <= 0 becomes Max / 1000. Min and Max may come in either order; an empty or
  // non-finite range becomes a small range around its value (0..1 when nothing fits).
  void setRange(PlotScale Scale, double Min, double Max);

  PlotScale scale() const { return Scale; }
  double homeMin() const { return HomeMin; }
  double homeMax() const { return HomeMax; }
  double viewMin() const { return ViewMin; }
  double viewMax() const { return ViewMax; }
  bool isZoomed() const { return ViewMin != HomeMin || ViewMax != HomeMax; }

  // Whether a value can be shown on this scale (finite, and positive on a log axis).
  bool accepts(double Value) const;
  // The position of Value in the view: 0 at viewMin, 1 at viewMax, beyond outside the view.
  double toUnit(double Value) const;
  // The value at a position of the view (the inverse of toUnit).
  double fromUnit(double Unit) const;

  // Zooms by Factor (below 1 in, above 1 out), keeping the value at position Around in place
  // as far as the bounds allow. The view stays inside the home range and no narrower than
  // MinZoomFraction of it.
  void zoom(double Factor, double Around);
  // Shows the values Min..Max (either order), within the same bounds as zoom.
  void setView(double Min, double Max);
  // Shifts the view by Units of its own width (positive: towards larger values), within home.
  void pan(double Units);
  void resetView() { ViewMin = HomeMin, ViewMax = HomeMax; }
  // Ticks of a linear scale at whole numbers only (an axis of counts): never a step below 1.
  void setWholeNumbers(bool Whole) { WholeNumbers = Whole; }

  // Ticks of the view for an axis LengthPx long whose labels need MinSpacingPx each.
  // Linear: 1-2-5 steps (at least 1 with setWholeNumbers). Log: the decades, with 2 and 5 labelled when there is room and the
  // other digits as minor ticks; a view narrower than that gets linear 1-2-5 steps.
  std::vector<PlotTick> ticks(double LengthPx, double MinSpacingPx) const;

 private:
  double toScale(double Value) const;
  double fromScale(double Scaled) const;
  void setScaledView(double Low, double High);

  PlotScale Scale = PlotScale::Linear;
  double HomeMin = 0, HomeMax = 1, ViewMin = 0, ViewMax = 1;
  bool WholeNumbers = false;
};
