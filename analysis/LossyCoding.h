// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a lossy coding (AAC, MP3, Opus, AMR, WMA) leaves of a recording's levels. Its coder
// spends its bits on the loudest sound: the quantisation noise it adds lies some 45 dB
// below the loudest low-frequency sound and sets the level below which a band shows the
// coder's noise rather than the room's sound. The frequency of a peak stays exact, since
// the sample rate is kept.

#include <optional>
#include <string>

#include "analysis/BandStatistics.h"
#include "analysis/RecordingEvidence.h"

// How far below the loudest band of a lossy recording band levels still hold to about
// ±1 dB, in dB. Measured with FFmpeg's AAC encoder at 64 and 128 kbit/s on tones in
// 7 dB steps across the hum bands: bands within 27 dB of the loudest stay within 0.3 dB,
// those 34 dB below it read up to 1.3 dB high, and the error grows from there.
constexpr double LossyReliableRangeDb = 30;

// The level above which the bands of a lossy recording are reliable: the loudest measured
// band's Leq minus LossyReliableRangeDb, in the table's unit; none when no band was measured.
std::optional<double> LossyReliableFromDb(const BandTable& Bands);

// "a lossy recording: levels above -36.1 dBFS are reliable to about ±1 dB; the hum's
// frequency is exact", of ReliableFromDb in Unit.
std::string LossyRecordingNote(double ReliableFromDb, const std::string& Unit);
// That note of the evidence's bands; empty for a lossless recording or one without bands.
std::string LossyRecordingNote(const RecordingEvidence& Evidence);
