// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table of results: one row per protocol file and one for all files together
// ("ALL"), with the columns that the window, the CSV export and veltrone-results share,
// and the text, TSV, CSV and JSON forms of the table.

#include <functional>
#include <string>
#include <vector>

#include "results/MatchStatistics.h"
#include "protocol/ProtocolReader.h"

struct ResultsRow {
  std::string Name;  // the file as given, or "ALL"
  MatchStatistics Statistics;
  OctaveCheckSummary Checks;
  int SkippedLines = 0;
};

struct NamedProtocol {
  std::string Name;
  ProtocolContent Content;
};

// One row per file, then the row "ALL" over the matches of all of them (also for a
// single file, so that the form of the table does not depend on the count).
std::vector<ResultsRow> MakeResultsTable(const std::vector<NamedProtocol>& Protocols);

// The same table file by file, so that a file's content need not be kept once its row is
// made: only the frequencies of all files are (and not even these for a single file).
class ResultsTableBuilder {
 public:
  // For at most Files files holding about Matches matches together (room is made for them).
  ResultsTableBuilder(size_t Files, size_t Matches);
  void Add(const NamedProtocol& Protocol);
  // The rows of the files added, then "ALL".
  std::vector<ResultsRow> Finish();

 private:
  size_t Files;
  std::vector<ResultsRow> Rows;
  ResultsRow All{"ALL", {}, {}, 0};
  std::vector<OctaveCheck> AllChecks;
  std::vector<double> AllFrequencies;
};

struct ResultsColumn {
  std::string Key;      // "median_hz"
  std::string Heading;  // "Median / Hz"
  // The cell: numbers with a point and 2 decimals, counts as whole numbers, "" for a
  // value that an empty set does not have.
  std::function<std::string(const ResultsRow&)> Cell;
  bool IsText = false;
};

const std::vector<ResultsColumn>& ResultsColumns();

// The columns of the TSV form: file, count, mean_hz, median_hz, sd_hz, min_hz, max_hz,
// octave_up, octave_down.
std::string FormatTsv(const std::vector<ResultsRow>& Rows);
// Every column, comma separated, texts quoted where needed.
std::string FormatCsv(const std::vector<ResultsRow>& Rows);
// Every column, aligned for a terminal; "-" for a missing value.
std::string FormatText(const std::vector<ResultsRow>& Rows);
// {"files": [rows], "all": row}, every column as a key; null for a missing value.
std::string FormatJson(const std::vector<ResultsRow>& Rows);
