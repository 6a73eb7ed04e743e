// SPDX-License-Identifier: GPL-3.0-or-later
// veltrone-results: the statistics and the octave analysis of protocol files on the
// command line, one line per file and one for all files together.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "results/ResultsTable.h"
#include "settings/Options.h"
#include "support/Numbers.h"

namespace {

constexpr int ExitUnreadable = 1;
constexpr int ExitUsage = 2;

const char* HelpFooter =
    "Per file and over all files: the number of matches, their mean, median, standard\n"
    "deviation (of a sample), least and greatest value, and the octave analysis: a match\n"
    "within 6 % of twice or half the median of its set counts as an octave up or down.\n"
    "The text and json forms add the interquartile range, the matches within the median's\n"
    "octave, the others, the median of the matches folded into the median's octave, the\n"
    "octave checks whose chosen tone was not the middle one, and the skipped lines.\n"
    "\n"
    "Lines that are not understood are skipped and counted (a note on standard error).\n"
    "\n"
    "Exit status: 0 when every file was read; 1 when a file could not be read (the\n"
    "others are reported all the same); 2 for a wrong command line.";

}  // namespace

int main(int argc, char** argv) {
  std::string Format = "text";
  std::vector<std::string> FileNames;

  CLI::App App{"Statistics of Veltrone frequency protocols."};
  App.footer(HelpFooter);
  App.set_version_flag("--version", "veltrone-results " + DisplayGeneral(ProgramVersion));
  App.add_option("--format", Format, "Output form")
      ->check(CLI::IsMember({"text", "tsv", "json"}))
      ->capture_default_str();
  App.add_option("FILE", FileNames, "Protocol files")->required();
  try {
    App.parse(argc, argv);
  } catch (const CLI::ParseError& Error) {
    return App.exit(Error) == 0 ? 0 : ExitUsage;
  }

  // Each file's content is let go once its row is made; the frequencies of all files get
  // room for the matches the files can hold.
  size_t Matches = 0;
  for (const std::string& FileName : FileNames) {
    std::error_code Ignored;
    const std::uintmax_t Size = std::filesystem::file_size(FileName, Ignored);
    if (!Ignored) Matches += MatchesRoomFor(std::min<std::uintmax_t>(Size, MaxProtocolFileBytes));
  }
  ResultsTableBuilder Table(FileNames.size(), Matches);
  int ExitCode = 0;
  for (const std::string& FileName : FileNames) {
    std::string Error;
    std::optional<ProtocolContent> Content = ReadProtocolFile(FileName, Error);
    if (!Content) {
      std::cerr << "veltrone-results: " << FileName << ": " << Error << "\n";
      ExitCode = ExitUnreadable;
      continue;
    }
    if (Content->SkippedCount > 0)
      std::cerr << "veltrone-results: " << FileName << ": " << SkippedLinesText(*Content) << "\n";
    Table.Add({FileName, std::move(*Content)});
  }

  const std::vector<ResultsRow> Rows = Table.Finish();
  if (Format == "tsv")
    std::cout << FormatTsv(Rows);
  else if (Format == "json")
    std::cout << FormatJson(Rows);
  else
    std::cout << FormatText(Rows);
  return ExitCode;
}
