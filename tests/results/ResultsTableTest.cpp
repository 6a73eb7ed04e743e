// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ResultsTable.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

std::vector<ResultsRow> TwoFilesAndAnEmptyOne() {
  return MakeResultsTable(
      {{"monday.txt", ParseProtocolText("14:00:00\t60.00\n14:01:00\t62.00\n14:02:00\t121.00\nbad\n")},
       {"tue, \"late\".txt",
        ParseProtocolText("# Octave check\t20:00:00\tA 122.00 Hz\tB 30.50 Hz\tC 61.00 Hz\tanswer A\n"
                          "20:01:00\t61.00\n")},
       {"empty.txt", ParseProtocolText("Veltrone protocol on 16.12.2024\r\n\r\nTime\tFrequency / Hz\r\n")}});
}

TEST(ResultsTable, TsvHasOneLinePerFileAndOneForAll) {
  EXPECT_EQ(FormatTsv(TwoFilesAndAnEmptyOne()),
            "file\tcount\tmean_hz\tmedian_hz\tsd_hz\tmin_hz\tmax_hz\toctave_up\toctave_down\n"
            "monday.txt\t3\t81.00\t62.00\t34.66\t60.00\t121.00\t1\t0\n"
            "tue, \"late\".txt\t1\t61.00\t61.00\t0.00\t61.00\t61.00\t0\t0\n"
            "empty.txt\t0\t\t\t\t\t\t0\t0\n"
            "ALL\t4\t76.00\t61.50\t30.01\t60.00\t121.00\t1\t0\n");
}

TEST(ResultsTable, CsvQuotesNamesAndCarriesEveryColumn) {
  const std::string Csv = FormatCsv(TwoFilesAndAnEmptyOne());
  EXPECT_EQ(Csv.substr(0, Csv.find("\r\n")),
            "file,count,mean_hz,median_hz,sd_hz,min_hz,max_hz,iqr_hz,in_octave,octave_up,"
            "octave_down,other,folded_median_hz,octave_checks,not_middle,skipped_lines");
  EXPECT_NE(Csv.find("\r\nmonday.txt,3,81.00,62.00,34.66,60.00,121.00,30.50,2,1,0,0,60.50,0,0,1\r\n"),
            std::string::npos)
      << Csv;
  EXPECT_NE(Csv.find("\r\n\"tue, \"\"late\"\".txt\",1,61.00,61.00,0.00,61.00,61.00,0.00,1,0,0,0,61.00,1,1,0\r\n"),
            std::string::npos)
      << Csv;
  EXPECT_NE(Csv.find("\r\nALL,4,76.00,61.50,30.01,60.00,121.00,"), std::string::npos) << Csv;
}

TEST(ResultsTable, JsonHasNullsForTheEmptyFile) {
  const std::string Json = FormatJson(TwoFilesAndAnEmptyOne());
  EXPECT_NE(Json.find("{\"file\": \"empty.txt\", \"count\": 0, \"mean_hz\": null,"), std::string::npos)
      << Json;
  EXPECT_NE(Json.find("{\"file\": \"tue, \\\"late\\\".txt\", \"count\": 1,"), std::string::npos) << Json;
  EXPECT_NE(Json.find("\"all\": {\"file\": \"ALL\", \"count\": 4,"), std::string::npos) << Json;
  EXPECT_NE(Json.find("\"octave_checks\": 1, \"not_middle\": 1, \"skipped_lines\": 1}\n}"),
            std::string::npos)
      << Json;
}

TEST(ResultsTable, JsonReplacesBytesThatAreNotUtf8) {
  const std::string Json = FormatJson(MakeResultsTable({{"caf\xe9.txt", {}}, {"café.txt", {}}}));
  EXPECT_NE(Json.find("\"caf\\ufffd.txt\""), std::string::npos) << Json;
  EXPECT_NE(Json.find("\"café.txt\""), std::string::npos) << Json;
}

TEST(ResultsTable, TextAlignsTheColumnsAndMarksMissingValues) {
  const std::string Text = FormatText(TwoFilesAndAnEmptyOne());
  std::vector<std::string> Lines;
  std::istringstream Stream(Text);
  for (std::string Line; std::getline(Stream, Line);) Lines.push_back(Line);
  ASSERT_EQ(Lines.size(), 5u);
  for (const std::string& Line : Lines) EXPECT_EQ(Line.size(), Lines[0].size()) << Line;
  EXPECT_TRUE(Lines[3].starts_with("empty.txt ")) << Lines[3];
  EXPECT_NE(Lines[3].find(" - "), std::string::npos) << Lines[3];
}

}  // namespace
