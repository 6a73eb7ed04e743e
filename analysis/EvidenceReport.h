#pragma once
// The band table and the band levels over time as text: for people (text), for
// spreadsheets (tsv) and for programs (json). Levels with one decimal and a point,
// whatever the locale; in dB SPL when the evidence is calibrated, else in dBFS, and then
// nothing is compared with a criterion (its fields stay empty, or null in JSON).

#include <string>

#include "analysis/RecordingEvidence.h"

// "file\tband_hz\tleq_db\tlmax_db\tl90_db\treference_db\texcess_db\n"; the reference is
// the UK low-frequency noise curve (DefraReferenceCurve), the excess Leq minus it.
std::string BandsTsvHeader();
std::string BandsAsTsv(const std::string& File, const RecordingEvidence& Evidence);

// A line naming the file, its length and the unit, then one line per band with both
// criteria and how far the Leq lies above each.
std::string BandsAsText(const std::string& File, const RecordingEvidence& Evidence);

// {"file", "sample_rate_hz", "seconds", "unit", "calibration_db", "start",
//  "bands": [{"band_hz", "leq_db", "lmax_db", "l90_db", "reference_db", "excess_db",
//             "threshold_db", "above_threshold_db"}, ...]}
std::string BandsAsJson(const std::string& File, const RecordingEvidence& Evidence);

// "file\tstart_s\tband_hz\tleq_db\n": one line per interval and band.
std::string IntervalsTsvHeader();
std::string IntervalsAsTsv(const std::string& File, const RecordingEvidence& Evidence);
// A line naming the file, then one line per interval: its start and the band levels
// under a header of the bands.
std::string IntervalsAsText(const std::string& File, const RecordingEvidence& Evidence);
// {"file", "unit", "interval_s", "start", "bands_hz": [...],
//  "intervals": [{"start_s", "leq_db": [...]}, ...]}
std::string IntervalsAsJson(const std::string& File, const RecordingEvidence& Evidence);
