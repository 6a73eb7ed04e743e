// SPDX-License-Identifier: GPL-3.0-or-later
// The beat finder's protocol line, and readers of matches passing over it as a note.

#include <gtest/gtest.h>

#include "protocol/BeatFinderLine.h"
#include "protocol/ProtocolFormat.h"
#include "protocol/ProtocolReader.h"

namespace {

struct LineCase {
  BeatFinding Finding;
  std::string Line;
};

class BeatFinderLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(BeatFinderLineTest, NamesTheCentreAndTheResult) {
  EXPECT_EQ(FormatBeatFinderLine(GetParam().Finding), GetParam().Line);
}

INSTANTIATE_TEST_SUITE_P(
    Findings, BeatFinderLineTest,
    testing::Values(
        LineCase{{"14:05:10", 38.6234, BeatCentreSource::SpectrumPeak, true, 0.25, -0.5, 0.75},
                 "# Beat finder\t14:05:10\tcentre 38.62 Hz (spectrum peak)\tbeats stopped at 38.87 Hz\toffset +0.25 Hz"},
        LineCase{{"14:05:10", 38.6, BeatCentreSource::SavedMatch, true, -0.1, -0.5, 0.75},
                 "# Beat finder\t14:05:10\tcentre 38.60 Hz (saved match)\tbeats stopped at 38.50 Hz\toffset -0.10 Hz"},
        LineCase{{"9:01:02", 38.6, BeatCentreSource::FrequencySet, true, 0, 0, 0},
                 "# Beat finder\t9:01:02\tcentre 38.60 Hz (frequency set)\tbeats stopped at 38.60 Hz\toffset 0.00 Hz"},
        LineCase{{"14:05:10", 38.6, BeatCentreSource::SavedMatch, false, 0.3, -0.5, 0.75},
                 "# Beat finder\t14:05:10\tcentre 38.60 Hz (saved match)\tno beats at any offset\toffsets tried "
                 "-0.50 to +0.75 Hz"}));

TEST(BeatFinderLine, ReadersOfMatchesPassOverIt) {
  const std::string End(ProtocolLineEnd);
  const std::string Text =
      ProtocolHeader("14.12.2024") + ProtocolMatchLine("14:03:27", "38.60") + End +
      FormatBeatFinderLine({"14:05:10", 38.6, BeatCentreSource::SavedMatch, true, 0.25, 0.25, 0.5}) + End +
      FormatBeatFinderLine({"14:06:10", 38.6, BeatCentreSource::SavedMatch, false, 0, -2, 2}) + End +
      ProtocolMatchLine("14:07:27", "38.70") + End;
  const ProtocolContent Content = ParseProtocolText(Text);
  ASSERT_EQ(Content.Matches.size(), 2u);
  EXPECT_EQ(Content.Matches[0].Frequency, 38.6);
  EXPECT_EQ(Content.Matches[1].Frequency, 38.7);
  EXPECT_EQ(Content.SkippedCount, 0);
  EXPECT_TRUE(Content.OctaveChecks.empty());
  // The findings themselves are kept for the report, which shows them field by field.
  ASSERT_EQ(Content.BeatFinderLines.size(), 2u);
  EXPECT_EQ(BeatFinderFields(Content.BeatFinderLines[0]),
            (std::vector<std::string>{"14:05:10", "centre 38.60 Hz (saved match)", "beats stopped at 38.85 Hz",
                                      "offset +0.25 Hz"}));
  EXPECT_EQ(BeatFinderFields(Content.BeatFinderLines[1]),
            (std::vector<std::string>{"14:06:10", "centre 38.60 Hz (saved match)", "no beats at any offset",
                                      "offsets tried -2.00 to +2.00 Hz"}));
  // Only the whole form: other notes stay notes.
  for (const char* Other : {"# Beat finders\t1\t2\t3\t4", "# Beat finder\t14:00:00\tcentre 38.60 Hz",
                            "# Beat finder\t1\t2\t3\t4\t5"})
    EXPECT_TRUE(BeatFinderFields(Other).empty()) << Other;
}

}  // namespace
