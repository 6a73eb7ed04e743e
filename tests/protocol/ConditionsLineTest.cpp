// SPDX-License-Identifier: GPL-3.0-or-later
// The conditions line: written and read back, hand-edited blanks, and lines that are not
// one (left to the reader as comments).
#include <gtest/gtest.h>

#include "protocol/ConditionsLine.h"
#include "protocol/ProtocolReader.h"

namespace {

TEST(ConditionsLine, IsReadBackAsWritten) {
  const struct {
    ProtocolConditions Conditions;
    const char* Line;
    const char* Text;
  } Cases[] = {
      {{true, true, -8, 7}, "# Conditions\tfrequency hidden\tjump on, -8 to +7 Hz", "frequency hidden, jump on from -8 to +7 Hz"},
      {{false, false, 0, 0}, "# Conditions\tfrequency shown\tjump off", "frequency shown, jump off"},
      {{false, true, 0, 3}, "# Conditions\tfrequency shown\tjump on, 0 to +3 Hz", "frequency shown, jump on from 0 to +3 Hz"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Line);
    EXPECT_EQ(FormatConditionsLine(Case.Conditions), Case.Line);
    EXPECT_EQ(ParseConditionsLine(Case.Line), Case.Conditions);
    EXPECT_EQ(ConditionsText(Case.Conditions), Case.Text);
  }
  EXPECT_EQ(ParseConditionsLine("# Conditions\t frequency hidden \t jump off \r"), (ProtocolConditions{true, false, 0, 0}));
}

TEST(ConditionsLine, OtherLinesAreNone) {
  for (const char* Line : {"# Conditions", "# Conditions\tfrequency hidden", "# Conditions\tfrequency secret\tjump off",
                           "# Conditions\tfrequency hidden\tjump on", "# Conditions\tfrequency hidden\tjump on, +7 to -8 Hz",
                           "# Conditions\tfrequency hidden\tjump on, a to b Hz", "# conditions\tfrequency hidden\tjump off",
                           "# a note"}) {
    SCOPED_TRACE(Line);
    EXPECT_FALSE(ParseConditionsLine(Line));
  }
}

// The reader keeps the conditions in their order and counts none of them as skipped.
TEST(ConditionsLine, TheReaderKeepsThemBesideTheMatches) {
  const ProtocolContent Read = ParseProtocolText(
      "Veltrone protocol on 16.12.2026\r\n\r\nTime\tFrequency / Hz\r\n# Conditions\tfrequency hidden\tjump off\r\n"
      "23:01:00\t39.50\r\n# Conditions\tfrequency shown\tjump off\r\n23:02:00\t40.00\r\n# Conditions\tnonsense\r\n");
  EXPECT_EQ(Read.Matches.size(), 2u);
  EXPECT_EQ(Read.SkippedCount, 0);
  ASSERT_EQ(Read.Conditions.size(), 2u);
  EXPECT_TRUE(Read.Conditions[0].FrequencyHidden);
  EXPECT_FALSE(Read.Conditions[1].FrequencyHidden);
}

}  // namespace
