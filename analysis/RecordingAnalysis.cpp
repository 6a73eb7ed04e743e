// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RecordingAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "analysis/AnalysisError.h"
#include "analysis/LossyCoding.h"
#include "analysis/MicrophoneCorrection.h"
#include "analysis/RecordingPass.h"
#include "analysis/SamplesReader.h"

namespace {

// Fewer samples of the analysis rate than this give no spectrum worth showing.
constexpr size_t MinimumAnalysedSamples = 64;

std::string Hz(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%g Hz", Value);
  return Text;
}

std::string Band(const PeakSearch& Search) {
  return "the band " + Hz(Search.FromHz) + " to " + Hz(Search.ToHz);
}

// The band the recording can show: its top is cut at the recording's Nyquist frequency,
// with a note.
PeakSearch CheckedBand(PeakSearch Search, double Rate, double Frames, const std::string& Name,
                       std::vector<std::string>& Notes) {
  if (Frames <= 0) throw AnalysisError(Name + ": the recording holds no sound.");
  if (!(Search.FromHz >= 0) || !(Search.ToHz > Search.FromHz))
    throw AnalysisError(Name + ": " + Band(Search) + " is no range of frequencies.");
  const double Nyquist = Rate / 2;
  if (Search.FromHz >= Nyquist)
    throw AnalysisError(Name + ": " + Band(Search) + " lies outside the recording's range (0 to " +
                        Hz(Nyquist) + ").");
  if (Search.ToHz > Nyquist) {
    Notes.push_back("The band is cut at " + Hz(Nyquist) + ", half the sample rate.");
    Search.ToHz = Nyquist;
  }
  if (Search.ToHz - Search.FromHz < MinBandWidthHz)
    throw AnalysisError(Name + ": " + Band(Search) + " is narrower than " + Hz(MinBandWidthHz) +
                        "; choose a wider band.");
  return Search;
}

// The average of the channels' spectra, power by power.
PowerSpectrum PowerAverage(const std::vector<PowerSpectrum>& Spectra) {
  PowerSpectrum Result = Spectra.front();
  if (Spectra.size() == 1) return Result;
  for (size_t Bin = 0; Bin < Result.LevelDb.size(); ++Bin) {
    double Power = 0;
    for (const PowerSpectrum& Each : Spectra) Power += std::pow(10.0, Each.LevelDb[Bin] / 10.0);
    Result.LevelDb[Bin] = static_cast<float>(10 * std::log10(Power / static_cast<double>(Spectra.size())));
  }

  return Result;
}

}  // namespace

PeakMeasure::PeakMeasure(double Rate, int Channels, double Frames, const PeakSearch& Search, const std::string& Name,
                         const MicrophoneResponse* Microphone)
    : Rate(Rate), Name(Name), Band(CheckedBand(Search, Rate, Frames, Name, Notes)), Microphone(Microphone) {
  for (int Channel = 0; Channel < Channels; ++Channel)
    Analysers.push_back(std::make_unique<SpectrumAnalyser>(Rate, Band.ToHz, Frames / Rate, Band.ResolutionHz,
                                                           Band.AveragedWindows));
}

void PeakMeasure::Push(const float* const* Channel, size_t Count) {
  for (size_t Each = 0; Each < Analysers.size(); ++Each) Analysers[Each]->Push(Channel[Each], Count);
}

RecordingAnalysis PeakMeasure::Result(const RecordingPass& Pass) const {
  const double FramesRead = Pass.FramesRead();
  if (Analysers.front()->AnalysedSamples() < MinimumAnalysedSamples)
    throw AnalysisError(Name + ": the recording is too short to analyse (" + Hz(Rate) + ", " +
                        std::to_string(static_cast<int64_t>(FramesRead)) + " samples).");
  RecordingAnalysis Result;
  Result.Notes = Notes;
  const std::vector<std::string> CleanerNotes = Pass.CleanerNotes();
  Result.Notes.insert(Result.Notes.end(), CleanerNotes.begin(), CleanerNotes.end());
  Result.SampleRate = Rate;
  Result.Seconds = FramesRead / Rate;
  std::vector<PowerSpectrum> Spectra;
  for (const auto& Analyser : Analysers) Spectra.push_back(Analyser->Average());
  Result.Spectrum = PowerAverage(Spectra);
  if (Microphone) {
    CorrectSpectrum(Result.Spectrum, *Microphone);
    Result.Notes.push_back("levels corrected by the microphone response " + Microphone->Path +
                           " (first line: " + Microphone->FirstLine + ")");
    if (const std::string Outside = SpectrumRangeNote(*Microphone, Band.FromHz, Band.ToHz); !Outside.empty())
      Result.Notes.push_back(Outside);
  }
  Result.Peaks = FindPeaks(Result.Spectrum, Band);
  return Result;
}

void NoteLossyPeaks(RecordingAnalysis& Analysis) {
  if (Analysis.Peaks.empty()) return;
  double Strongest = Analysis.Peaks.front().LevelDbfs;
  for (const SpectrumPeak& Peak : Analysis.Peaks) Strongest = std::max(Strongest, Peak.LevelDbfs);
  Analysis.Notes.push_back(LossyRecordingNote(Strongest - LossyReliableRangeDb, "dBFS"));
}

RecordingAnalysis AnalyseFile(const std::string& Path, const PeakSearch& Search,
                              const AnalysisProgress& Progress, const MicrophoneResponse* Microphone) {
  PassRequest Request{Search, std::nullopt};
  Request.PeaksMicrophone = Microphone;
  return *MeasureRecording(Path, Request, Progress).Analysis;
}

RecordingAnalysis AnalyseSamples(const std::vector<float>& Mono, double SampleRate,
                                 const PeakSearch& Search, const std::string& Name,
                                 const AnalysisProgress& Progress) {
  SamplesReader Reader(Mono, SampleRate);
  return *MeasureRecording(Reader, Name, {Search, std::nullopt}, Progress).Analysis;
}
