// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum window's live picture of a recording in progress, fed as the microphone
// delivers: drawn at its own pace and only when new sound has come, its level axis
// following the sound.
#include <gtest/gtest.h>

#include <vector>

#include "app/LiveSpectrum.h"
#include "report/SpectrumFigure.h"
#include "tests/analysis/SyntheticRecording.h"
#include "widgets/PlotWidget.h"

namespace {

constexpr double Rate = 48000;

TEST(LiveSpectrum, DrawsAtItsPaceOnlyWhenNewSoundCameAndFollowsTheLevel) {
  TPlotWidget Plot;
  SpectrumFigure::SetUp(Plot);
  TLiveSpectrum Picture(Plot, Rate, 30, SpectrumFigure::HumBandSearch());
  const size_t PerPicture = static_cast<size_t>(Rate / TLiveSpectrum::PicturesPerSecond);
  const std::vector<float> Quiet = SyntheticRecording{1, 48000, {{{61.2, 0.01}}}, 0.0001}.Samples();
  const std::vector<float> Loud = SyntheticRecording{3, 48000, {{{61.2, 0.5}}}, 0.0001}.Samples();

  Picture.Push(Quiet.data(), PerPicture - 1);
  EXPECT_FALSE(Picture.Refresh(false)) << "before enough new sound";
  EXPECT_FALSE(Plot.seriesColor(0).isValid());
  Picture.Push(Quiet.data() + PerPicture - 1, Quiet.size() - (PerPicture - 1));
  EXPECT_TRUE(Picture.Refresh(false));
  EXPECT_FALSE(Picture.Refresh(false)) << "nothing new since the last picture";
  EXPECT_TRUE(Plot.seriesColor(0).isValid());
  // 0.01 is -40 dBFS: the axis tops 10 dB above it, rounded up to 10 dB.
  EXPECT_EQ(Plot.axis(TPlotWidget::Axis::Y).homeMax(), -30);

  Plot.zoomX(40, 80);
  int Pictures = 0;
  for (size_t Start = 0; Start < Loud.size(); Start += 800) {  // a 60 Hz screen's frames
    Picture.Push(Loud.data() + Start, 800);
    Pictures += Picture.Refresh(false) ? 1 : 0;
  }
  EXPECT_EQ(Pictures, 3 * static_cast<int>(TLiveSpectrum::PicturesPerSecond));
  // 0.5 is -6 dBFS: the axis follows, and the live picture keeps the user's zoom.
  EXPECT_EQ(Plot.axis(TPlotWidget::Axis::Y).homeMax(), 0);
  EXPECT_NEAR(Plot.axis(TPlotWidget::Axis::X).viewMin(), 40, 1e-9);
  EXPECT_NEAR(Plot.axis(TPlotWidget::Axis::X).viewMax(), 80, 1e-9);
}

}  // namespace
