// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/ProtocolFile.h"

#include <sys/stat.h>

#include <filesystem>

#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

#include "tests/testkit/FileSizeLimit.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/SmallDisk.h"
#include "tests/testkit/TestHome.h"

namespace {

// True when done; false after the failure's box.
bool Done(const Outcome& Problem) { return !ShowFailure(Problem); }


const std::string Header =
    "Veltrone protocol on 14.12.2024\r\n\r\nTime\tFrequency / Hz\r\n";

TEST(ProtocolFile, WritesHeaderAndEachLineAtOnce) {
  ScriptedUserDialogs Dialogs;
  const std::string Name = TestHomeFolder() + "/HumProtocol.txt";
  TProtocolFile Protocol;
  ASSERT_TRUE(Done(Protocol.Create(Name, "14.12.2024")));
  EXPECT_EQ(ReadWholeFile(Name), Header);
  ASSERT_TRUE(Done(Protocol.AppendLine("14:03:27", "63.00")));
  // On disk before the file is closed.
  EXPECT_EQ(ReadWholeFile(Name), Header + "14:03:27\t63.00\r\n");
  ASSERT_TRUE(Done(Protocol.AppendLine("14:04:01", "58.50")));
  EXPECT_TRUE(Done(Protocol.Close()));
  EXPECT_FALSE(Protocol.IsOpen());
  EXPECT_EQ(ReadWholeFile(Name), Header + "14:03:27\t63.00\r\n14:04:01\t58.50\r\n");
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST(ProtocolFile, CreateReplacesAnExistingFile) {
  ScriptedUserDialogs Dialogs;
  const std::string Name = TestHomeFolder() + "/Old.txt";
  WriteWholeFile(Name, "a much longer text that was there before the protocol started");
  TProtocolFile Protocol;
  ASSERT_TRUE(Done(Protocol.Create(Name, "14.12.2024")));
  EXPECT_EQ(ReadWholeFile(Name), Header);
}

// A device, pipe or folder takes no protocol: what was appended there would be lost.
constexpr const char* NoFile = "It is not a file but a device, a pipe, a socket or a folder";

struct CreateFailure {
  const char* Path;  // below the test home; "/dev/..." as it stands
  const char* Reason;
};

class ProtocolFileCreateFailure : public testing::TestWithParam<CreateFailure> {};

TEST_P(ProtocolFileCreateFailure, ReportsFileAndReasonAndStaysClosed) {
  ScriptedUserDialogs Dialogs;
  const std::string Path = GetParam().Path;
  const std::string Name = Path.starts_with("/dev/") ? Path : TestHomeFolder() + Path;
  std::filesystem::create_directory(TestHomeFolder() + "/Folder");
  mkfifo((TestHomeFolder() + "/Pipe").c_str(), 0600);
  TProtocolFile Protocol;
  EXPECT_FALSE(Done(Protocol.Create(Name, "14.12.2024")));
  EXPECT_FALSE(Protocol.IsOpen());
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  const MessageBoxRequest& Box = Dialogs.Boxes[0].Request;
  EXPECT_EQ(Box.Caption, "Error");
  EXPECT_EQ(Box.Icon, BoxIcon::Error);
  EXPECT_NE(Box.Text.find("\r\r" + Name + "\r\r" + GetParam().Reason + "."), std::string::npos)
      << Box.Text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolFileCreateFailure,
    testing::Values(CreateFailure{"/Missing/HumProtocol.txt", "No such file or directory"},
                    CreateFailure{"/Folder", NoFile}, CreateFailure{"/dev/full", NoFile},
                    CreateFailure{"/dev/null", NoFile}, CreateFailure{"/dev/zero", NoFile},
                    CreateFailure{"/Pipe", NoFile}));

// A file size limit makes the next line fail to reach the disk.
TEST(ProtocolFile, FailedAppendIsReportedAndKeepsTheFileOpen) {
  ScriptedUserDialogs Dialogs;
  const std::string Name = TestHomeFolder() + "/HumProtocol.txt";
  TProtocolFile Protocol;
  ASSERT_TRUE(Done(Protocol.Create(Name, "14.12.2024")));
  const bool Appended = [&] {
    const FileSizeLimit Limit(Header.size() + 3);
    return Done(Protocol.AppendLine("14:03:27", "63.00"));
  }();

  EXPECT_FALSE(Appended);
  EXPECT_TRUE(Protocol.IsOpen());
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Error");
  EXPECT_NE(Dialogs.Boxes[0].Request.Text.find(Name + "\r\rFile too large."), std::string::npos)
      << Dialogs.Boxes[0].Request.Text;
  // Nothing of the failed line stays behind, and the next line starts cleanly.
  EXPECT_EQ(ReadWholeFile(Name), Header);
  EXPECT_TRUE(Done(Protocol.AppendLine("03:14:09", "60.00")));
  EXPECT_EQ(ReadWholeFile(Name), Header + "03:14:09\t60.00\r\n");
}

// A real full disk: the line that crosses the last free page fails and is cut off again.
TEST(ProtocolFile, ALineThatFillsTheDiskIsCutOffAgain) {
  const std::string Folder = TestHomeFolder() + "/disk";
  const SmallDisk Disk(Folder, 8192);
  if (!Disk.Mounted()) GTEST_SKIP() << Disk.Reason();
  ScriptedUserDialogs Dialogs;
  const std::string Name = Folder + "/HumProtocol.txt";
  TProtocolFile Protocol;
  ASSERT_TRUE(Done(Protocol.Create(Name, "14.12.2024")));
  std::string Expected = Header;
  const std::string Frequency(40, '6');  // a long line crosses page boundaries sooner
  int Saved = 0;
  while (Done(Protocol.AppendLine("03:14:00", Frequency)) && Saved < 10000) {
    Expected += "03:14:00\t" + Frequency + "\r\n";
    ++Saved;
  }
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_NE(Dialogs.Boxes[0].Request.Text.find("No space left on device."), std::string::npos);
  EXPECT_EQ(ReadWholeFile(Name), Expected);
  EXPECT_TRUE(Done(Protocol.Close()));
}

// After the overwrite question: a read-only file stays, and a link at the name (dangling
// or not) is not followed, so no file elsewhere is created or emptied.
TEST(ProtocolFile, CreateRefusesReadOnlyFilesAndLinks) {
  const std::string Home = TestHomeFolder();
  WriteWholeFile(Home + "/ReadOnly.txt", "kept");
  std::filesystem::permissions(Home + "/ReadOnly.txt", std::filesystem::perms(0444));
  WriteWholeFile(Home + "/Elsewhere.txt", "the user's file");
  std::filesystem::create_symlink(Home + "/Elsewhere.txt", Home + "/Link.txt");
  std::filesystem::create_symlink(Home + "/Created.txt", Home + "/Dangling.txt");
  for (const char* File : {"/ReadOnly.txt", "/Link.txt", "/Dangling.txt"}) {
    ScriptedUserDialogs Dialogs;
    TProtocolFile Protocol;
    EXPECT_FALSE(Done(Protocol.Create(Home + File, "14.12.2024"))) << File;
    EXPECT_FALSE(Protocol.IsOpen());
    ASSERT_EQ(Dialogs.Boxes.size(), 1u) << File;
    EXPECT_EQ(Dialogs.Boxes[0].Request.Text.rfind(
                  "Could not create the protocol file\r\r" + Home + File + "\r\r", 0),
              0u);
  }
  EXPECT_EQ(ReadWholeFile(Home + "/ReadOnly.txt"), "kept");
  EXPECT_EQ(ReadWholeFile(Home + "/Elsewhere.txt"), "the user's file");
  EXPECT_FALSE(std::filesystem::exists(Home + "/Created.txt"));
}

}  // namespace
