// SPDX-License-Identifier: GPL-3.0-or-later
// An evidence pack onto a disk that fills: the message names the copy that could not be
// written and why, never the original, which stays whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "pack/EvidencePack.h"
#include "tests/testkit/SmallDisk.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;
using testing::Not;

namespace {

TEST(EvidencePackOnAFullDisk, NamesTheCopyAndNoSpaceLeft) {
  const std::string Home = TestHomeFolder();
  const SmallDisk Disk(Home + "/disk", 64 * 1024);
  if (!Disk.Mounted()) GTEST_SKIP() << Disk.Reason();
  const std::string Night = Home + "/night.wav";
  const std::string Recording = std::string("RIFF") + std::string(512 * 1024, '\x01');
  WriteWholeFile(Night, Recording);
  PackRequest Request;
  Request.Folder = Home + "/disk/Evidence";
  Request.ReportName = "report.pdf";
  Request.Sources.Recordings = {Night};
  Request.Facts.Recordings = {{"", "", 10}};
  const Result<PackWritten> Made = MakeEvidencePack(Request, [](const std::string& Path) {
    WriteWholeFile(Path, "%PDF-1.4 report");
    return Outcome();
  });
  ASSERT_FALSE(Made.Ok());
  EXPECT_THAT(Made.Problem().Text, HasSubstr("\r\r" + Request.Folder + "/"));
  EXPECT_THAT(Made.Problem().Text, HasSubstr("No space left on device"));
  EXPECT_THAT(Made.Problem().Text, Not(HasSubstr(Night)));
  EXPECT_EQ(ReadWholeFile(Night), Recording);
}

}  // namespace
