// SPDX-License-Identifier: GPL-3.0-or-later
// Messages that say what is at the name of an output, and a copy that names the file at
// fault.

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/FileCopy.h"
#include "support/FileFailures.h"
#include "support/ReplacingFile.h"
#include "tests/testkit/OrdinaryUser.h"
#include "tests/testkit/SmallDisk.h"
#include "tests/testkit/TestHome.h"

namespace {

std::string InHome(const std::string& Name) { return TestHomeFolder() + "/" + Name; }

TEST(WriteFailureText, NamesADeviceOrPipeForWhatItIs) {
  ASSERT_EQ(mkfifo(InHome("pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/null", InHome("link-to-null"));
  const std::pair<std::string, std::string> Cases[] = {
      {"/dev/null", "It is a device, not a file"},
      {"/dev/full", "It is a device, not a file"},
      {InHome("link-to-null"), "It is a device, not a file"},
      {InHome("pipe"), "It is a pipe (FIFO), not a file"},
  };
  for (const auto& [Path, Text] : Cases) {
    const int Error = ReplaceFileContent(Path, "report");
    ASSERT_NE(Error, 0) << Path;
    EXPECT_EQ(WriteFailureText(Path, Error), Text) << Path;
  }
}

TEST(WriteFailureText, IsTheSystemsTextForAFileOrAMissingFolder) {
  const std::string Missing = InHome("no folder/report.pdf");
  EXPECT_EQ(WriteFailureText(Missing, ReplaceFileContent(Missing, "report")), std::strerror(ENOENT));
  EXPECT_EQ(WriteFailureText(InHome("report.pdf"), ENOSPC), "No space left on device");
}

TEST(CopyIntoNewFile, OntoAFullDiskNamesTheDestinationAndLeavesNothing) {
  const std::string Disk = InHome("disk");
  const SmallDisk Small(Disk, 64 * 1024);
  if (!Small.Mounted()) GTEST_SKIP() << Small.Reason();
  WriteWholeFile(InHome("night.wav"), std::string(256 * 1024, 'x'));
  const CopyFailure Failure = CopyIntoNewFile(InHome("night.wav"), Disk + "/night.wav");
  EXPECT_EQ(Failure.At, CopyFailure::Side::Destination);
  EXPECT_EQ(Failure.Error, ENOSPC);
  EXPECT_FALSE(std::filesystem::exists(Disk + "/night.wav"));
  EXPECT_EQ(ReadWholeFile(InHome("night.wav")).size(), 256u * 1024);
}

TEST(CopyIntoNewFile, CopiesEveryByteIntoANewFileOnly) {
  std::string Bytes(3 << 20, '\0');
  for (size_t I = 0; I < Bytes.size(); ++I) Bytes[I] = static_cast<char>(I * 7919 % 251);
  WriteWholeFile(InHome("night.flac"), Bytes);
  EXPECT_FALSE(CopyIntoNewFile(InHome("night.flac"), InHome("copy.flac")).Failed());
  EXPECT_EQ(ReadWholeFile(InHome("copy.flac")), Bytes);
  const CopyFailure Again = CopyIntoNewFile(InHome("night.flac"), InHome("copy.flac"));
  EXPECT_EQ(Again.At, CopyFailure::Side::Destination);
  EXPECT_EQ(Again.Error, EEXIST);
  const CopyFailure Missing = CopyIntoNewFile(InHome("missing.flac"), InHome("other.flac"));
  EXPECT_EQ(Missing.At, CopyFailure::Side::Source);
  EXPECT_EQ(Missing.Error, ENOENT);
  EXPECT_FALSE(std::filesystem::exists(InHome("other.flac")));
}

TEST(CopyIntoNewFile, AnUnreadableSourceIsTheSourcesFault) {
  SKIP_UNLESS_ORDINARY_USER();
  WriteWholeFile(InHome("night.flac"), "fLaC");
  std::filesystem::permissions(InHome("night.flac"), std::filesystem::perms::none);
  const CopyFailure Failure = CopyIntoNewFile(InHome("night.flac"), InHome("copy.flac"));
  EXPECT_EQ(Failure.At, CopyFailure::Side::Source);
  EXPECT_EQ(Failure.Error, EACCES);
  EXPECT_FALSE(std::filesystem::exists(InHome("copy.flac")));
}

}  // namespace
