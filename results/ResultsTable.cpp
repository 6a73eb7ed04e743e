// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ResultsTable.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "support/JsonText.h"
#include "support/LargePages.h"
#include "support/Numbers.h"
#include "support/TsvText.h"

namespace {

std::string Number(double Value) { return std::isfinite(Value) ? DisplayFixed(Value) : ""; }
std::string Whole(int Value) { return std::to_string(Value); }

std::string CsvField(const std::string& Text) {
  if (Text.find_first_of(",\"\r\n") == std::string::npos) return Text;
  std::string Quoted = "\"";
  for (char C : Text) Quoted += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Quoted + "\"";
}

const std::vector<std::string> TsvKeys = {"file",   "count",  "mean_hz",   "median_hz",  "sd_hz",
                                          "min_hz", "max_hz", "octave_up", "octave_down"};

std::vector<const ResultsColumn*> ColumnsOf(const std::vector<std::string>& Keys) {
  std::vector<const ResultsColumn*> Result;
  for (const std::string& Key : Keys)
    for (const ResultsColumn& Column : ResultsColumns())
      if (Column.Key == Key) Result.push_back(&Column);
  return Result;
}

std::string JsonRow(const ResultsRow& Row) {
  std::string Out = "{";
  bool First = true;
  for (const ResultsColumn& Column : ResultsColumns()) {
    const std::string Cell = Column.Cell(Row);
    Out += (First ? "" : ", ") + JsonString(Column.Key) + ": " +
           (Column.IsText ? JsonString(Cell) : Cell.empty() ? "null" : Cell);
    First = false;
  }
  return Out + "}";
}

}  // namespace

ResultsTableBuilder::ResultsTableBuilder(size_t Files, size_t Matches) : Files(Files) {
  if (Files > 1) {
    AllFrequencies.reserve(Matches);
    AdviseLargePages(AllFrequencies);
  }
}

void ResultsTableBuilder::Add(const NamedProtocol& Protocol) {
  const ProtocolContent& Content = Protocol.Content;
  Rows.push_back({Protocol.Name, ComputeStatistics(Content.Frequencies()),
                  SummarizeOctaveChecks(Content.OctaveChecks), Content.SkippedCount});
  AllChecks.insert(AllChecks.end(), Content.OctaveChecks.begin(), Content.OctaveChecks.end());
  All.SkippedLines += Content.SkippedCount;
  if (Files > 1)
    for (const ProtocolMatch& Match : Content.Matches) AllFrequencies.push_back(Match.Frequency);
}

std::vector<ResultsRow> ResultsTableBuilder::Finish() {
  All.Checks = SummarizeOctaveChecks(AllChecks);
  // The matches of a single file are those of all files.
  All.Statistics = Files > 1 ? ComputeStatistics(AllFrequencies)
                   : Rows.empty() ? ComputeStatistics({})
                                  : Rows.front().Statistics;
  Rows.push_back(All);
  return std::move(Rows);
}

std::vector<ResultsRow> MakeResultsTable(const std::vector<NamedProtocol>& Protocols) {
  size_t Matches = 0;
  for (const NamedProtocol& Protocol : Protocols) Matches += Protocol.Content.Matches.size();
  ResultsTableBuilder Table(Protocols.size(), Matches);
  for (const NamedProtocol& Protocol : Protocols) Table.Add(Protocol);
  return Table.Finish();
}

const std::vector<ResultsColumn>& ResultsColumns() {
  static const std::vector<ResultsColumn> Columns = {
      // Tabs and line breaks in a file name would break the line structure of the forms.
      {"file", "File", [](const ResultsRow& R) { return TsvField(R.Name); }, true},
      {"count", "Count", [](const ResultsRow& R) { return Whole(R.Statistics.Count); }},
      {"mean_hz", "Mean / Hz", [](const ResultsRow& R) { return Number(R.Statistics.Mean); }},
      {"median_hz", "Median / Hz", [](const ResultsRow& R) { return Number(R.Statistics.Median); }},
      {"sd_hz", "SD / Hz",
       [](const ResultsRow& R) { return Number(R.Statistics.StandardDeviation); }},
      {"min_hz", "Min / Hz", [](const ResultsRow& R) { return Number(R.Statistics.Min); }},
      {"max_hz", "Max / Hz", [](const ResultsRow& R) { return Number(R.Statistics.Max); }},
      {"iqr_hz", "IQR / Hz",
       [](const ResultsRow& R) { return Number(R.Statistics.InterquartileRange); }},
      {"in_octave", "In octave",
       [](const ResultsRow& R) { return Whole(R.Statistics.Octave.InOctave); }},
      {"octave_up", "Octave up",
       [](const ResultsRow& R) { return Whole(R.Statistics.Octave.OctaveUp); }},
      {"octave_down", "Octave down",
       [](const ResultsRow& R) { return Whole(R.Statistics.Octave.OctaveDown); }},
      {"other", "Other", [](const ResultsRow& R) { return Whole(R.Statistics.Octave.Other); }},
      {"folded_median_hz", "Folded median / Hz",
       [](const ResultsRow& R) { return Number(R.Statistics.Octave.FoldedMedian); }},
      {"octave_checks", "Octave checks", [](const ResultsRow& R) { return Whole(R.Checks.Checks); }},
      {"not_middle", "Not the middle tone",
       [](const ResultsRow& R) { return Whole(R.Checks.NotMiddle()); }},
      {"skipped_lines", "Skipped lines", [](const ResultsRow& R) { return Whole(R.SkippedLines); }},
  };
  return Columns;
}

std::string FormatTsv(const std::vector<ResultsRow>& Rows) {
  const std::vector<const ResultsColumn*> Columns = ColumnsOf(TsvKeys);
  std::string Out;
  for (const ResultsColumn* Column : Columns) Out += (Out.empty() ? "" : "\t") + Column->Key;
  Out += "\n";
  for (const ResultsRow& Row : Rows) {
    std::string Line;
    for (size_t I = 0; I < Columns.size(); ++I) Line += (I ? "\t" : "") + Columns[I]->Cell(Row);
    Out += Line + "\n";
  }
  return Out;
}

std::string FormatCsv(const std::vector<ResultsRow>& Rows) {
  std::string Out;
  for (const ResultsColumn& Column : ResultsColumns())
    Out += (Out.empty() ? "" : ",") + CsvField(Column.Key);
  Out += "\r\n";
  for (const ResultsRow& Row : Rows) {
    const std::vector<ResultsColumn>& Columns = ResultsColumns();
    for (size_t I = 0; I < Columns.size(); ++I) Out += (I ? "," : "") + CsvField(Columns[I].Cell(Row));
    Out += "\r\n";
  }
  return Out;
}

std::string FormatText(const std::vector<ResultsRow>& Rows) {
  const std::vector<ResultsColumn>& Columns = ResultsColumns();
  std::vector<std::vector<std::string>> Cells(Rows.size() + 1);
  for (const ResultsColumn& Column : Columns) Cells[0].push_back(Column.Heading);
  for (size_t R = 0; R < Rows.size(); ++R)
    for (const ResultsColumn& Column : Columns) {
      const std::string Cell = Column.Cell(Rows[R]);
      Cells[R + 1].push_back(Cell.empty() ? "-" : Cell);
    }
  std::vector<size_t> Widths(Columns.size(), 0);
  for (const auto& Line : Cells)
    for (size_t C = 0; C < Columns.size(); ++C) Widths[C] = std::max(Widths[C], Line[C].size());
  std::ostringstream Out;
  for (const auto& Line : Cells) {
    for (size_t C = 0; C < Columns.size(); ++C) {
      if (C > 0) Out << "  ";
      if (Columns[C].IsText)
        Out << std::left << std::setw(static_cast<int>(Widths[C])) << Line[C];
      else
        Out << std::right << std::setw(static_cast<int>(Widths[C])) << Line[C];
    }
    Out << "\n";
  }
  return Out.str();
}

std::string FormatJson(const std::vector<ResultsRow>& Rows) {
  JsonFileList Files;
  std::string Out = Files.Begin();
  for (size_t I = 0; I + 1 < Rows.size(); ++I) Out += Files.Item(JsonRow(Rows[I]));
  return Out + Files.End("\"all\": " + (Rows.empty() ? std::string("null") : JsonRow(Rows.back())));
}
