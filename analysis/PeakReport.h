// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The peak lists as text: for people (text), for spreadsheets (tsv, csv) and for
// programs (json). Numbers always with a point: frequency 2 decimals, level and
// prominence 1.

#include <string>
#include <vector>

#include "analysis/RecordingAnalysis.h"

// What was analysed and how finely: "hum.wav: 20.0 s at 8000 Hz, resolution 0.122 Hz".
std::string AnalysisSummary(const std::string& File, const RecordingAnalysis& Analysis);

// What an export of an analysis says about itself, a line each, for a picture's title and
// the "#" lines of a CSV file: the summary, the band searched, the notes of the analysis
// and the time of the export ("Exported 2024-12-14 21:05:00").
std::vector<std::string> ExportProvenance(const std::string& File, const RecordingAnalysis& Analysis,
                                          const PeakSearch& Search, const std::string& ExportedAt);

// "   50.00 Hz   -20.0 dBFS   45.3 dB above the floor, near 50 Hz mains" lines under the
// summary line (the name of a peak as NamePeaks gives it, when it has one).
std::string PeaksAsText(const std::string& File, const RecordingAnalysis& Analysis);

// "file\tfrequency_hz\tlevel_dbfs\tprominence_db\n"
std::string PeaksTsvHeader();
std::string PeaksAsTsv(const std::string& File, const std::vector<SpectrumPeak>& Peaks);

// Each of Comments as a "# " line, then "frequency_hz,level_dbfs,prominence_db" and one line
// per peak.
std::string PeaksAsCsv(const std::vector<SpectrumPeak>& Peaks,
                       const std::vector<std::string>& Comments = {});

// {"file": ..., "sample_rate_hz": ..., "seconds": ..., "resolution_hz": ...,
//  "peaks": [{"frequency_hz": ..., "level_dbfs": ..., "prominence_db": ..., "name": ...}, ...]}
std::string PeaksAsJson(const std::string& File, const RecordingAnalysis& Analysis);

// Value with Decimals digits after a point, whatever the locale; from 1e15 on in exponent
// form with Decimals digits after the point ("1.00e+70"), "nan", "inf" or "-inf" for a
// value that is no number, "too large" for Decimals beyond about 100. Always printable ASCII.
std::string FixedPoint(double Value, int Decimals);
