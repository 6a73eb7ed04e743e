// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Spectrogram.h"

#include <algorithm>
#include <cmath>

Spectrogram::Spectrogram(double InputRate, double ColumnSeconds)
    : Decimate(InputRate, DecimationFactorFor(InputRate, HighestHz), HighestHz),
      ColumnLength(ColumnSeconds),
      FramesPerColumn(std::max(32.0, Decimate.OutputRate() * ColumnSeconds)),
      WindowLength(static_cast<size_t>(FramesPerColumn / 2)),
      Column(std::make_unique<WelchSpectrum>(Decimate.OutputRate(), WindowLength)) {
  // The rows: the bins of the transform between LowestHz and HighestHz.
  std::vector<float> Silence(WindowLength, 0.0f);
  WelchSpectrum Probe(Decimate.OutputRate(), WindowLength);
  Probe.Push(Silence.data(), Silence.size());
  const PowerSpectrum Layout = Probe.Average();
  BinHz = Layout.BinHz;
  FirstBin = static_cast<size_t>(std::ceil(LowestHz / BinHz));
  const size_t LastBin = std::min(Layout.LevelDb.size() - 1, static_cast<size_t>(std::floor(HighestHz / BinHz)));
  RowCount = LastBin >= FirstBin ? LastBin - FirstBin + 1 : 0;
  Decimate.Start();
}

Spectrogram::~Spectrogram() = default;

void Spectrogram::Push(const float* Samples, size_t Count) {
  Decimated.clear();
  Decimate.Push(Samples, Count, Decimated);
  TakeDecimated();
}

void Spectrogram::TakeDecimated() {
  size_t Done = 0;
  while (Done < Decimated.size()) {
    const size_t Take = std::min(Decimated.size() - Done, ColumnRoom());
    Column->Push(Decimated.data() + Done, Take);
    Done += Take;
    ColumnFrames += Take;
    if (ColumnRoom() == 0) CloseColumn();
  }
}

void Spectrogram::Finish() {
  Decimated.clear();
  Decimate.Finish(Decimated);
  TakeDecimated();
  if (static_cast<double>(ColumnFrames) >= FramesPerColumn / 2) CloseColumn();
}

size_t Spectrogram::ColumnRoom() const {
  return static_cast<size_t>(std::llround(static_cast<double>(ColumnCount + 1) * FramesPerColumn)) -
         ColumnFirst - ColumnFrames;
}

void Spectrogram::CloseColumn() {
  const PowerSpectrum Spectrum = Column->Average();
  for (size_t Row = 0; Row < RowCount; ++Row) Levels.push_back(Spectrum.LevelDb[FirstBin + Row]);
  Column = std::make_unique<WelchSpectrum>(Decimate.OutputRate(), WindowLength);
  ColumnFirst += ColumnFrames;
  ColumnFrames = 0;
  ++ColumnCount;
  if (ColumnCount == MaxColumns) MergeColumns();
}

void Spectrogram::MergeColumns() {
  const auto Power = [](float Db) { return std::pow(10.0, Db / 10.0); };
  for (size_t Merged = 0; Merged < MaxColumns / 2; ++Merged)
    for (size_t Row = 0; Row < RowCount; ++Row) {
      const double Mean = (Power(Levels[2 * Merged * RowCount + Row]) + Power(Levels[(2 * Merged + 1) * RowCount + Row])) / 2;
      Levels[Merged * RowCount + Row] = static_cast<float>(10 * std::log10(Mean));
    }
  Levels.resize(MaxColumns / 2 * RowCount);
  // Column k still ends at frame round((k + 1) * FramesPerColumn): the boundaries kept are
  // those of every second column before.
  ColumnCount /= 2;
  FramesPerColumn *= 2;
  ColumnLength *= 2;
}
