// SPDX-License-Identifier: GPL-3.0-or-later
// A recording this user may not read is said to be unreadable, on each road that reads
// recordings, never "damaged".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/AnalysisError.h"
#include "analysis/CalibratorTone.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingEvidence.h"
#include "tests/testkit/OrdinaryUser.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;
using testing::Not;

namespace {

TEST(UnreadableRecording, SaysItCannotBeReadNotThatItIsDamaged) {
  SKIP_UNLESS_ORDINARY_USER();
  const std::string Path = TestHomeFolder() + "/night.wav";
  WriteWholeFile(Path, "RIFF");
  std::filesystem::permissions(Path, std::filesystem::perms::owner_write);
  const std::string Expected = Path + ": cannot be read (Permission denied).";
  try {
    (void)AnalyseFile(Path, {});
    ADD_FAILURE() << "read";
  } catch (const AnalysisError& Error) {
    EXPECT_EQ(std::string(Error.what()), Expected);
  }
  EXPECT_EQ(GatherEvidence(Path, {}).Error, Expected);
  EXPECT_THAT(CalibrateFromFile(Path, 94).Message, HasSubstr("(Permission denied)"));
  EXPECT_THAT(CalibrateFromFile(Path, 94).Message, Not(HasSubstr("damaged")));
}

}  // namespace
