// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Errors of the analysis: a file that cannot be read, a band the recording cannot show.

#include <stdexcept>
#include <string>

// A failure to analyse a recording; the message names the file and the reason.
class AnalysisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file a reader does not know as sound: another reader may know it. The message names
// the file and the reason, like any AnalysisError.
class UnknownRecordingFormat : public AnalysisError {
 public:
  using AnalysisError::AnalysisError;
};

// Thrown when the caller asked the analysis to stop.
class AnalysisCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "Analysis cancelled"; }
};
