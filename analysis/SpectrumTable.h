// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spectra of several recordings as one table for spreadsheets: a frequency column on
// one grid shared by all, then the level of each recording.

#include <string>
#include <vector>

#include "analysis/RecordingAnalysis.h"

struct NamedAnalysis {
  std::string Name;  // the recording's column and its "#" line
  const RecordingAnalysis* Analysis;
};

// "# " lines: each recording's summary (and notes), the band, how the grid was made, the
// time of the export ("Exported 2024-12-14 21:05:00"); then the header
// "frequency_hz,<name> (dBFS),…" and one line per grid frequency from Band.FromHz to
// Band.ToHz. The grid steps by the finest bin spacing of the recordings; a recording of a
// coarser spacing gets its level interpolated linearly in dB between its two nearest
// bins, and an empty cell beyond its highest bin. Frequencies with 4 decimals, levels
// with 2, always with a point.
std::string SpectraAsCsv(const std::vector<NamedAnalysis>& Recordings, const PeakSearch& Band,
                         const std::string& ExportedAt);
