// SPDX-License-Identifier: GPL-3.0-or-later
// The live spectrum's cost against the offline analysis of the same sound. A minute of a
// 48 kHz microphone recording (hum tones, mains lines and noise) goes, in 60 blocks per
// second as the window's frame timer takes them, through the spectrum window's live
// picture into a plot of the window's size that paints offscreen after every block; the
// same minute is analysed offline as a finished recording is. Rounds alternate; prints
// the medians of the processor time per second of sound and their ratio.
//
//   live_spectrum_bench [ROUNDS]      (default 5)

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/RecordingAnalysis.h"
#include "app/LiveSpectrum.h"
#include "report/SpectrumFigure.h"
#include "widgets/PlotWidget.h"

namespace {

constexpr double Rate = 48000;
constexpr double Seconds = 60;
constexpr int FramesPerSecond = 60;

double CpuSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

std::vector<float> Recording() {
  std::vector<float> Samples(static_cast<size_t>(Rate * Seconds));
  std::mt19937 Random(1);
  std::normal_distribution<float> Noise(0, 0.001f);
  for (size_t I = 0; I < Samples.size(); ++I) {
    const double T = static_cast<double>(I) / Rate;
    Samples[I] = static_cast<float>(0.02 * std::sin(2 * std::numbers::pi * 38.5 * T) +
                                    0.01 * std::sin(2 * std::numbers::pi * 50 * T) +
                                    0.005 * std::sin(2 * std::numbers::pi * 100 * T)) + Noise(Random);
  }
  return Samples;
}

// Processor seconds of the live picture per second of sound.
double Live(const std::vector<float>& Samples) {
  TPlotWidget Plot;
  SpectrumFigure::SetUp(Plot);
  Plot.resize(760, 380);
  Plot.show();
  QApplication::processEvents();
  const double Start = CpuSeconds();
  TLiveSpectrum Picture(Plot, Rate, Seconds, SpectrumFigure::HumBandSearch());
  const size_t Block = static_cast<size_t>(Rate / FramesPerSecond);
  for (size_t At = 0; At < Samples.size(); At += Block) {
    Picture.Push(Samples.data() + At, std::min(Block, Samples.size() - At));
    Picture.Refresh(false);
    QApplication::processEvents();  // the plot paints what changed
  }
  return (CpuSeconds() - Start) / Seconds;
}

double Offline(const std::vector<float>& Samples) {
  const double Start = CpuSeconds();
  const RecordingAnalysis Analysis = AnalyseSamples(Samples, Rate, SpectrumFigure::HumBandSearch(), "bench");
  const double Used = CpuSeconds() - Start;
  if (Analysis.Peaks.empty()) std::fprintf(stderr, "the offline analysis found no peak\n");
  return Used / Seconds;
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication Application(argc, argv);
  const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::vector<float> Samples = Recording();
  std::vector<double> LiveTimes, OfflineTimes;
  for (int Round = 0; Round < Rounds; ++Round) {
    OfflineTimes.push_back(Offline(Samples));
    LiveTimes.push_back(Live(Samples));
    std::printf("round %d: live %.2f ms, offline %.2f ms per second of sound\n", Round + 1,
                LiveTimes.back() * 1e3, OfflineTimes.back() * 1e3);
  }
  const double L = Median(LiveTimes), O = Median(OfflineTimes);
  std::printf("median: live %.2f ms against offline %.2f ms per second of sound = %.1fx (target at most 5x)\n",
              L * 1e3, O * 1e3, L / O);
  return 0;
}
