// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The band levels, levels over time and spectrogram of veltrone-analyse (--bands,
// --interval, --spectrogram, --calibration): the evidence road of the command line.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AssessmentRequest.h"
#include "analysis/MicrophoneResponse.h"
#include "diary/DiaryEntry.h"

class StandardInputCopy;

struct EvidenceOptions {
  bool Bands = false;                     // --bands: the band table
  std::optional<double> CalibrationDb;    // --calibration: dB SPL of a 0 dBFS sine
  std::optional<double> IntervalSeconds;  // --interval: levels per interval instead
  bool KeepOverloaded = false;            // --keep-overload: overloaded seconds counted too
  std::string SpectrogramPath;            // --spectrogram: the PNG to write
  std::string Format = "text";            // text, tsv or json
  std::string DiaryPath;                  // --diary: the band table gains the agreement
  std::optional<DiaryTime> Start;         // --start: when the recordings started
  int Channel = 1;                        // --channel: the one measured, 1 for the first
  // --periods, --heard, --procedure, --band, --control: the assessment by a procedure
  // instead of the band table.
  AssessmentRequest Assessment;
  // --mic-calibration: corrects the bands; its sensitivity calibrates without --calibration.
  std::shared_ptr<const MicrophoneResponse> Microphone;

  bool Wanted() const { return Bands || IntervalSeconds || !SpectrogramPath.empty(); }
};

// The recordings given on the command line that can be read, in their order: the names
// as given and the files to read (for "-", the copy of standard input). Says on standard
// error why one cannot be read (standard input that could not be copied) and then sets
// AnyFailed.
struct GivenRecordings {
  std::vector<std::string> Names;
  std::vector<std::string> Paths;
};
GivenRecordings ReadableRecordings(const std::vector<std::string>& Files, StandardInputCopy& Input,
                                   bool& AnyFailed);

// Told the file and the fraction done; Clear takes the progress line away.
struct EvidenceProgress {
  std::function<void(const std::string& File, double Fraction)> Show;
  std::function<void()> Clear;
};

// Measures each file and prints its table to standard output, each failure (naming the
// file) to standard error, and goes on with the next file; the overloaded seconds and
// why a file has no band figures go to standard error, too; answers true when every file
// was measured (and the picture written). With a diary, each file's start is Start or
// the one the file tells; the reasons of missing agreement figures go to standard error.
// When assessing, each file's assessment replaces its band table.
bool PrintEvidence(const std::vector<std::string>& Files, const EvidenceOptions& Options,
                   const EvidenceProgress& Progress);
