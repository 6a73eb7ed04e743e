// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The band table and the band levels over time as text: for people (text), for
// spreadsheets (tsv) and for programs (json). Levels with one decimal and a point,
// whatever the locale; in dB SPL when the evidence is calibrated, else in dBFS, and then
// nothing is compared with a criterion (its fields stay empty, or null in JSON).

#include <string>
#include <vector>

#include "analysis/DiaryAgreement.h"
#include "analysis/RecordingEvidence.h"

// With a diary's Agreement, the band table gains its figures per band: r, the Leq while
// heard and while not heard (in JSON the point-biserial r too), empty (null) where the
// diary gives too few points.

// "file\tband_hz\tleq_db\tlmax_db\tlfmax_db\tlsmax_db\tl10_db\tl50_db\tl90_db\tl95_db
// \tunder_range\toverload_s\treference_db\texcess_db\n" (BandStatistics.h says what each
// level is; under_range 1 or 0; overload_s the recording's overloaded seconds); the
// reference is the UK low-frequency noise curve (DefraReferenceCurve), the excess Leq minus
// it. With the diary "\tr\tleq_heard_db\tleq_not_heard_db" before the line end.
std::string BandsTsvHeader(bool WithDiary = false);
std::string BandsAsTsv(const std::string& File, const RecordingEvidence& Evidence,
                       const DiaryAgreement* Agreement = nullptr);

// A line naming the file, its length, the unit and its overloaded seconds ("12 s
// overloaded, left out"), a line naming the microphone's response file when one corrects
// the levels, a line for each of EvidenceNotes, a line on why the figures are empty when
// they are, then one line per band with its levels, "under range" where it is, both
// criteria and how far the Leq lies above each; with the diary a line on its entries,
// the columns "r", "heard" and "not heard", and a last line naming the band that follows
// the diary best.
std::string BandsAsText(const std::string& File, const RecordingEvidence& Evidence,
                        const DiaryAgreement* Agreement = nullptr);

// What the band table's head says of the recording, as sentences: a lossy coding
// (LossyRecordingNote), a phone's roll-off and level control (PhoneTraits).
std::vector<std::string> EvidenceNotes(const RecordingEvidence& Evidence);

// {"file", "sample_rate_hz", "seconds", "unit", "calibration_db", "start", "overload_s",
//  "overload_kept", "no_figures_reason",
//  "bands": [{"band_hz", "leq_db", "lmax_db", "lfmax_db", "lsmax_db", "l10_db", "l50_db",
//             "l90_db", "l95_db", "under_range", "reference_db", "excess_db",
//             "threshold_db", "above_threshold_db"}, ...],
//  "notes", "microphone_file", "microphone_first_line", "outside_calibrated_range_hz"}; with the diary each band also
// has "r", "point_biserial_r", "leq_heard_db", "leq_not_heard_db", and the object
// "diary_entries" and "best_band_hz".
std::string BandsAsJson(const std::string& File, const RecordingEvidence& Evidence,
                        const DiaryAgreement* Agreement = nullptr);

// "r = 0.82": r with two decimals, the sign of a negative one.
std::string CorrelationText(double R);

// "file\tstart_s\tband_hz\tleq_db\n": one line per interval and band.
std::string IntervalsTsvHeader();
std::string IntervalsAsTsv(const std::string& File, const RecordingEvidence& Evidence);
// The rows of one interval (number Interval from 0, its BandCount() mean squares) of a
// meter's intervals, as IntervalsAsTsv writes them: for streaming them as measured.
std::string IntervalAsTsv(const std::string& File, const BandLevelMeter& Meter, size_t Interval,
                          const float* MeanSquares, const LevelScale& Scale);
// A line naming the file, then one line per interval: its start and the band levels
// under a header of the bands.
std::string IntervalsAsText(const std::string& File, const RecordingEvidence& Evidence);
// {"file", "unit", "interval_s", "start", "overload_s", "overload_kept",
//  "intervals": [{"start_s", "bands": [{"band_hz", "leq_db"}, ...]}, ...], and the
//  closing keys of the band table's object}
std::string IntervalsAsJson(const std::string& File, const RecordingEvidence& Evidence);
