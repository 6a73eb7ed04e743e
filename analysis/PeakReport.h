#pragma once
// The peak lists as text: for people (text), for spreadsheets (tsv, csv) and for
// programs (json). Numbers always with a point: frequency 2 decimals, level and
// prominence 1.

#include <string>
#include <vector>

#include "analysis/RecordingAnalysis.h"

// "   50.00 Hz   -20.0 dBFS   45.3 dB above the floor, near 50 Hz mains" lines under a
// line naming the file (the name of a peak as NamePeaks gives it, when it has one).
std::string PeaksAsText(const std::string& File, const RecordingAnalysis& Analysis);

// "file\tfrequency_hz\tlevel_dbfs\tprominence_db\n"
std::string PeaksTsvHeader();
std::string PeaksAsTsv(const std::string& File, const std::vector<SpectrumPeak>& Peaks);

// "frequency_hz,level_dbfs,prominence_db" and one line per peak.
std::string PeaksAsCsv(const std::vector<SpectrumPeak>& Peaks);

// {"file": ..., "sample_rate_hz": ..., "seconds": ..., "resolution_hz": ...,
//  "peaks": [{"frequency_hz": ..., "level_dbfs": ..., "prominence_db": ..., "name": ...}, ...]}
std::string PeaksAsJson(const std::string& File, const RecordingAnalysis& Analysis);

// Value with Decimals digits after a point, whatever the locale.
std::string FixedPoint(double Value, int Decimals);

// Text as a JSON string, quotes included.
std::string JsonText(const std::string& Text);
