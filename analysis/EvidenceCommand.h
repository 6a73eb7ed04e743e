#pragma once
// The band levels, levels over time and spectrogram of veltrone-analyse (--bands,
// --interval, --spectrogram, --calibration): the evidence road of the command line.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/MicrophoneResponse.h"
#include "diary/DiaryEntry.h"

struct EvidenceOptions {
  bool Bands = false;                     // --bands: the band table
  std::optional<double> CalibrationDb;    // --calibration: dB SPL of a 0 dBFS sine
  std::optional<double> IntervalSeconds;  // --interval: levels per interval instead
  std::string SpectrogramPath;            // --spectrogram: the PNG to write
  std::string Format = "text";            // text, tsv or json
  std::string DiaryPath;                  // --diary: the band table gains the agreement
  std::optional<DiaryTime> Start;         // --start: when the recordings started
  // --mic-calibration: corrects the bands; its sensitivity calibrates without --calibration.
  std::shared_ptr<const MicrophoneResponse> Microphone;

  bool Wanted() const { return Bands || IntervalSeconds || !SpectrogramPath.empty(); }
};

// Told the file and the fraction done; Clear takes the progress line away.
struct EvidenceProgress {
  std::function<void(const std::string& File, double Fraction)> Show;
  std::function<void()> Clear;
};

// Measures each file and prints its table to standard output, each failure (naming the
// file) to standard error, and goes on with the next file; answers true when every file
// was measured (and the picture written). With a diary, each file's start is Start or
// the one the file tells; the reasons of missing agreement figures go to standard error.
bool PrintEvidence(const std::vector<std::string>& Files, const EvidenceOptions& Options,
                   const EvidenceProgress& Progress);
