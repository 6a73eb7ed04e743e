// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/MicrophoneCorrection.h"

#include <cmath>

#include "analysis/PeakReport.h"
#include "analysis/ThirdOctaveBands.h"

std::vector<double> BandPowerGains(const MicrophoneResponse& Microphone) {
  std::vector<double> Gains;
  for (const ThirdOctaveBand& Band : HumBands()) {
    const std::optional<double> Db = Microphone.ResponseAt(Band.MidHz);
    Gains.push_back(Db ? std::pow(10.0, -*Db / 10) : 1.0);
  }
  return Gains;
}

void CorrectSpectrum(PowerSpectrum& Spectrum, const MicrophoneResponse& Microphone) {
  for (size_t Bin = 0; Bin < Spectrum.LevelDb.size(); ++Bin)
    if (const std::optional<double> Db =
            Microphone.ResponseAt(Spectrum.FrequencyOf(static_cast<double>(Bin))))
      Spectrum.LevelDb[Bin] = static_cast<float>(Spectrum.LevelDb[Bin] - *Db);
}

std::string SpectrumRangeNote(const MicrophoneResponse& Microphone, double FromHz, double TopHz) {
  std::string Parts;
  if (FromHz < Microphone.LowestHz())
    Parts = "below " + FixedPoint(Microphone.LowestHz(), 1) + " Hz";
  if (TopHz > Microphone.HighestHz())
    Parts +=
        (Parts.empty() ? "above " : " and above ") + FixedPoint(Microphone.HighestHz(), 1) + " Hz";
  if (Parts.empty()) return {};
  return "the spectrum " + Parts +
         " lies outside the microphone's calibrated range and is shown uncorrected";
}
