// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A spectrogram of the hum range, fed block by block: time in columns of ColumnSeconds,
// frequency in rows from 10 to 500 Hz (the bins of the transform, about 1 Hz apart), the
// level of each cell in dBFS of a sine's peak amplitude, as in the spectrum. Each column
// is the Welch average (WelchSpectrum) of Hann windows half a column long, so a tone
// shows its level whatever the column length. Memory is bounded whatever the length: 4
// bytes per cell and at most MaxColumns columns; a recording that fills them has its
// columns merged in pairs by power (the mean of their Welch averages) and the column
// length doubled, so eight hours in 1-second columns become 4-second ones, 14 MB.

#include <cstddef>
#include <memory>
#include <vector>

#include "analysis/Decimator.h"
#include "analysis/WelchSpectrum.h"

class Spectrogram {
 public:
  static constexpr double LowestHz = 10;
  static constexpr double HighestHz = 500;
  // Even: the columns merge in pairs when this many are made.
  static constexpr size_t MaxColumns = 8192;

  // InputRate must hold HighestHz (at least 1000 Hz); ColumnSeconds > 0.
  Spectrogram(double InputRate, double ColumnSeconds = 1);
  ~Spectrogram();
  Spectrogram(const Spectrogram&) = delete;
  Spectrogram& operator=(const Spectrogram&) = delete;

  void Push(const float* Samples, size_t Count);
  // After the last Push: takes in the samples still in the decimation filter and closes a
  // last, shorter column when it holds at least half a column.
  void Finish();

  size_t Columns() const { return RowCount == 0 ? 0 : Levels.size() / RowCount; }
  size_t Rows() const { return RowCount; }
  // The length of every column: ColumnSeconds as asked, doubled at each merge.
  double ColumnSeconds() const { return ColumnLength; }
  // The frequency of a row, lowest first.
  double RowHz(size_t Row) const { return static_cast<double>(FirstBin + Row) * BinHz; }
  float LevelDb(size_t Column, size_t Row) const { return Levels[Column * RowCount + Row]; }

 private:
  void TakeDecimated();  // the samples in Decimated
  void CloseColumn();
  void MergeColumns();  // in pairs, when MaxColumns are made
  size_t ColumnRoom() const;  // frames until the column being made is complete

  Decimator Decimate;
  double ColumnLength;
  double FramesPerColumn;  // not whole: column k ends at frame round((k + 1) * FramesPerColumn)
  size_t WindowLength;
  double BinHz = 0;
  size_t FirstBin = 0;
  size_t RowCount = 0;
  std::unique_ptr<WelchSpectrum> Column;
  size_t ColumnFrames = 0;  // in the column being made
  size_t ColumnFirst = 0;   // its first frame
  size_t ColumnCount = 0;   // columns made
  std::vector<float> Levels;
  std::vector<float> Decimated;
};
