// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RecordingEvidence.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/MicrophoneCorrection.h"
#include "analysis/PeakReport.h"
#include "analysis/RecordingPass.h"
#include "analysis/SamplesReader.h"

// One channel's band levels, from the samples as they are (the meter sees where they
// reach full scale); the measured channel's also with the spectrogram, at its own rate,
// and the streamed intervals.
class EvidenceMeasure::ChannelLevels {
 public:
  ChannelLevels(double Rate, const EvidenceRequest& Request, float FullScale, bool Measured)
      : Meter(std::make_unique<BandLevelMeter>(
            Rate, MeterSettings{Request.IntervalSeconds, FullScale, Request.KeepOverloaded,
                                Request.Microphone ? BandPowerGains(*Request.Microphone) : std::vector<double>()})) {
    if (Measured && Request.Intervals) Meter->StreamIntervals(Request.Intervals);
    if (!Measured || !Request.WithSpectrogram) return;
    ToPicture.emplace(Rate, DecimationFactorFor(Rate, Spectrogram::HighestHz), Spectrogram::HighestHz);
    ToPicture->Start();
    Picture = std::make_unique<Spectrogram>(ToPicture->OutputRate(), Request.ColumnSeconds);
  }

  void Push(const float* Samples, size_t Count) {
    Meter->Push(Samples, Count);
    if (!Picture) return;
    Decimated.clear();
    ToPicture->Push(Samples, Count, Decimated);
    Picture->Push(Decimated.data(), Decimated.size());
  }

  void Finish() {
    Meter->Finish();
    if (!Picture) return;
    Decimated.clear();
    ToPicture->Finish(Decimated);
    Picture->Push(Decimated.data(), Decimated.size());
    Picture->Finish();
  }

  std::unique_ptr<BandLevelMeter> Meter;
  std::unique_ptr<Spectrogram> Picture;

 private:
  std::optional<Decimator> ToPicture;
  std::vector<float> Decimated;
};

EvidenceMeasure::EvidenceMeasure(double Rate, int Channels, double Frames, float FullScale,
                                 const EvidenceRequest& Asked, const std::string& Name)
    : Rate(Rate), Request(Asked), Measured(static_cast<size_t>(std::max(0, Asked.Channel - 1))) {
  const bool Held = Rate >= 2 * Spectrogram::HighestHz;
  if (Request.SpectrogramWhenHeld && !Held) Request.WithSpectrogram = false;
  if (Frames <= 0) throw AnalysisError(Name + ": the recording holds no sound.");
  if (Request.Channel < 1 || Request.Channel > Channels)
    throw AnalysisError(Name + ": there is no channel " + std::to_string(Request.Channel) + "; the recording has " +
                        std::to_string(Channels) + " (1 to " + std::to_string(Channels) + ").");
  if (Request.WithSpectrogram && !Held)
    throw AnalysisError(Name + ": a spectrogram up to 500 Hz needs a sample rate of at least 1000 Hz.");
  for (int Channel = 0; Channel < Channels; ++Channel)
    Levels.push_back(
        std::make_unique<ChannelLevels>(Rate, Request, FullScale, static_cast<size_t>(Channel) == Measured));
}

EvidenceMeasure::~EvidenceMeasure() = default;

void EvidenceMeasure::Push(const float* const* Channel, size_t Count) {
  for (size_t Each = 0; Each < Levels.size(); ++Each) Levels[Each]->Push(Channel[Each], Count);
}

void EvidenceMeasure::Finish() {
  for (const auto& Each : Levels) Each->Finish();
}

std::vector<std::string> EvidenceMeasure::ChannelNotes() const {
  // Bands quieter in both channels than the loudest band of either less this range (where
  // only the leakage of the loud band's filter and its start lie), and those below the
  // quantisation noise of a 16-bit recording, are not compared; a band without any sound
  // counts as that quiet, so that a silent channel differs.
  static constexpr double ComparedRangeDb = 60;
  static constexpr double QuietestComparedDb = -120;
  const BandLevelMeter& Reference = *Levels[Measured]->Meter;
  const auto LevelsOf = [&Reference](const BandLevelMeter& Meter) {
    std::vector<double> Db;
    for (size_t Band = 0; Band < BandLevelMeter::BandCount(); ++Band)
      if (Reference.Measured(Band))
        Db.push_back(LevelScale{}.Level(Meter.Statistics(Band).LeqMeanSquare().value_or(0)));
    return Db;
  };
  const std::vector<double> Own = LevelsOf(Reference);  // the measured bands: the first ones
  std::vector<std::string> Notes;
  if (Own.empty()) return Notes;
  for (size_t Other = 0; Other < Levels.size(); ++Other) {
    if (Other == Measured) continue;
    const std::vector<double> Theirs = LevelsOf(*Levels[Other]->Meter);
    const double Loudest = std::max(*std::max_element(Own.begin(), Own.end()), *std::max_element(Theirs.begin(), Theirs.end()));
    const double Floor = std::max(QuietestComparedDb, Loudest - ComparedRangeDb);
    double Largest = 0;
    size_t Where = 0;
    for (size_t Band = 0; Band < Own.size(); ++Band) {
      const double Difference = std::abs(std::max(Theirs[Band], Floor) - std::max(Own[Band], Floor));
      if (Difference > Largest) {
        Largest = Difference;
        Where = Band;
      }
    }
    if (Largest <= MaxChannelDifferenceDb) continue;
    Notes.push_back("Channel " + std::to_string(Other + 1) + " differs from channel " + std::to_string(Measured + 1) +
                    " by " + FixedPoint(Largest, 1) + " dB in the " + HumBands()[Where].Label() +
                    " Hz band; the band levels are those of channel " + std::to_string(Measured + 1) + ".");
  }
  return Notes;
}

RecordingEvidence EvidenceMeasure::Take(const RecordingPass& Pass) {
  RecordingEvidence Result;
  Result.Scale = Request.Scale;
  Result.SampleRate = Rate;
  Result.Seconds = Pass.FramesRead() / Rate;
  Result.Channels = static_cast<int>(Levels.size());
  Result.Channel = static_cast<int>(Measured) + 1;
  Result.Notes = Pass.CleanerNotes();
  const std::vector<std::string> Differing = ChannelNotes();
  Result.Notes.insert(Result.Notes.end(), Differing.begin(), Differing.end());
  ChannelLevels& Chosen = *Levels[Measured];
  Result.Meter = std::move(Chosen.Meter);
  Result.Picture = std::move(Chosen.Picture);
  Result.Microphone = Request.Microphone;
  // The phone's traits from the corrected levels, so that a microphone's own roll-off
  // that the file makes up for is none.
  Result.Phone = FindPhoneTraits(*Result.Meter, SummariseBands(*Result.Meter, Request.Scale));
  Result.Bands = EvidenceBands(Result);
  return Result;
}

namespace {

// The evidence (and, when Peaks asks, the peaks) of one pass, or the reason there is none.
EvidenceWithPeaks EvidenceOf(const EvidenceRequest& Request, const std::optional<PeakSearch>& Peaks,
                             const std::function<RecordingMeasures(const PassRequest&)>& Measure) {
  EvidenceWithPeaks Result;
  try {
    RecordingMeasures Measured = Measure({Peaks, Request});
    Result.Evidence = std::move(*Measured.Evidence);
    if (Measured.Analysis) Result.Peaks = std::move(Measured.Analysis->Peaks);
    return Result;
  } catch (const AnalysisError& Error) {
    Result.Evidence.Error = Error.what();
  } catch (const AnalysisCancelled& Cancelled) {
    Result.Evidence.Error = Cancelled.what();
  }
  Result.Evidence.Scale = Request.Scale;
  Result.Evidence.Microphone = Request.Microphone;
  return Result;
}

}  // namespace

BandTable EvidenceBands(const RecordingEvidence& Evidence) {
  BandTable Bands = SummariseBands(*Evidence.Meter, Evidence.Scale);
  for (size_t Band = 0; Band < Bands.Measured.size(); ++Band)
    if (Evidence.OutsideMicrophoneRange(Band) || Band < Evidence.Phone.RollOffBand.value_or(0))
      Bands.Measured[Band] = false;
  return Bands;
}

RecordingEvidence GatherEvidence(const std::string& Path, const EvidenceRequest& Request,
                                 const AnalysisProgress& Progress) {
  return EvidenceOf(Request, std::nullopt,
                    [&](const PassRequest& Asked) { return MeasureRecording(Path, Asked, Progress); })
      .Evidence;
}

EvidenceWithPeaks GatherEvidenceAndPeaks(const std::string& Path, const EvidenceRequest& Request,
                                         const PeakSearch& Search, const AnalysisProgress& Progress) {
  return EvidenceOf(Request, Search, [&](const PassRequest& Asked) { return MeasureRecording(Path, Asked, Progress); });
}

RecordingEvidence GatherEvidence(const std::vector<float>& Mono, double SampleRate,
                                 const EvidenceRequest& Request, const std::string& Name,
                                 const AnalysisProgress& Progress) {
  return EvidenceOf(Request, std::nullopt,
                    [&](const PassRequest& Asked) {
                      SamplesReader Reader(Mono, SampleRate);
                      return MeasureRecording(Reader, Name, Asked, Progress);
                    })
      .Evidence;
}
