// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/SpectrogramPicture.h"

#include <algorithm>
#include <cmath>

#include "analysis/LevelColours.h"
#include "analysis/PeakReport.h"

namespace {

constexpr double RangeDb = 60;
constexpr size_t BarGap = 6;
constexpr size_t BarWidth = 16;

}  // namespace

LevelRange SpectrogramRange(const Spectrogram& Picture) {
  float Highest = -300;
  for (size_t Column = 0; Column < Picture.Columns(); ++Column)
    for (size_t Row = 0; Row < Picture.Rows(); ++Row)
      Highest = std::max(Highest, Picture.LevelDb(Column, Row));
  const double Top = std::ceil(Highest / 5.0) * 5;
  return {Top - RangeDb, Top};
}

PngImage SpectrogramPicture(const Spectrogram& Picture, const LevelScale& Scale,
                            const std::string& Title, const std::optional<ClockTime>& Start,
                            size_t MaxWidth) {
  const LevelRange Range = SpectrogramRange(Picture);
  const size_t Columns = Picture.Columns();
  const size_t Width = std::max<size_t>(1, std::min(Columns, MaxWidth));
  const size_t Height = std::max<size_t>(1, Picture.Rows());
  PngImage Image;
  Image.Resize(Width + BarGap + BarWidth, Height);
  for (size_t X = 0; X < Width && Columns > 0; ++X) {
    const size_t First = X * Columns / Width;
    const size_t Last = std::max(First + 1, (X + 1) * Columns / Width);
    for (size_t Row = 0; Row < Picture.Rows(); ++Row) {
      double Power = 0;
      for (size_t Column = First; Column < Last; ++Column)
        Power += std::pow(10.0, Picture.LevelDb(Column, Row) / 10);
      const double Db = 10 * std::log10(Power / static_cast<double>(Last - First));
      const LevelColour Colour = ColourOfLevel((Db - Range.BottomDb) / RangeDb);
      Image.Set(X, Height - 1 - Row, Colour.Red, Colour.Green, Colour.Blue);
    }
  }
  for (size_t Y = 0; Y < Height; ++Y) {
    const LevelColour Colour =
        ColourOfLevel(1 - static_cast<double>(Y) / static_cast<double>(std::max<size_t>(1, Height - 1)));
    for (size_t X = Width + BarGap; X < Image.Width; ++X) Image.Set(X, Y, Colour.Red, Colour.Green, Colour.Blue);
  }
  const double Offset = Scale.OffsetDb.value_or(0);
  const double Seconds = static_cast<double>(Columns) * Picture.ColumnSeconds();
  std::string Description =
      "Spectrogram: time from left to right over " + FixedPoint(Seconds, 0) + " s" +
      (Start ? " from " + Start->Text() : std::string()) + "; frequency from " +
      FixedPoint(Picture.Rows() ? Picture.RowHz(0) : 0, 1) + " Hz at the bottom to " +
      FixedPoint(Picture.Rows() ? Picture.RowHz(Picture.Rows() - 1) : 0, 1) +
      " Hz at the top, linear; colour bar at the right from " + FixedPoint(Range.BottomDb + Offset, 0) +
      " " + Scale.Unit() + " (bottom) to " + FixedPoint(Range.TopDb + Offset, 0) + " " + Scale.Unit() +
      " (top), levels of a sine's peak amplitude per " + FixedPoint(Picture.ColumnSeconds(), 1) +
      " s column.";
  Image.Text = {{"Title", Title}, {"Description", Description}, {"Software", "veltrone-analyse"}};
  return Image;
}
