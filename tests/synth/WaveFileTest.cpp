// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "../testkit/FileSizeLimit.h"
#include "../testkit/OrdinaryUser.h"
#include "../testkit/ScriptedUserDialogs.h"
#include "../testkit/TestHome.h"
#include "synth/IOError.h"
#include "support/MessageBoxes.h"
#include "synth/Wave.h"

namespace fs = std::filesystem;

namespace {

std::string LittleEndian(uint32_t Value, int Bytes) {
  std::string Text;
  for (int B = 0; B < Bytes; ++B) Text += static_cast<char>((Value >> (8 * B)) & 255);
  return Text;
}

std::string ExpectedHeader(uint32_t DataSize, uint16_t Channels = 1) {
  return "RIFF" + LittleEndian(DataSize + 36, 4) + "WAVE" + "fmt " + LittleEndian(16, 4) +
         LittleEndian(1, 2) + LittleEndian(Channels, 2) + LittleEndian(44100, 4) +
         LittleEndian(88200, 4) + LittleEndian(2 * Channels, 2) + LittleEndian(16, 2) + "data" +
         LittleEndian(DataSize, 4);
}

// 0 when written, -1 after the failure's box.
int32_t Save(const TWave& Wave, const std::string& Path) {
  return ShowFailure(Wave.SaveToFile(Path)) ? -1 : 0;
}

TWave Hum() {
  TWave Wave;
  EXPECT_FALSE(Wave.GenerateSinus(60, 3, 0.7 * 0.7, 0.02));
  return Wave;
}

std::string StepThreeBox(const std::string& Path, const std::string& Reason) {
  return "Writing  " + Path + "  failed.\r\rMaybe this file is opened by another program.\r\r" +
         Reason + ".";
}

}  // namespace

TEST(WaveFile, AFreshBufferGivesTheHeaderAlone) {
  const std::string Path = TestHomeFolder() + "/fresh.wav";
  EXPECT_EQ(Save(TWave(), Path), 0);
  EXPECT_EQ(ReadWholeFile(Path), ExpectedHeader(0));
}

TEST(WaveFile, TheDefaultHumGivesHeaderAndLittleEndianSamples) {
  const TWave Wave = Hum();
  const std::string Path = TestHomeFolder() + "/hum.wav";
  ASSERT_EQ(Save(Wave, Path), 0);
  const std::string Bytes = ReadWholeFile(Path);
  ASSERT_EQ(Bytes.size(), 264644u);
  EXPECT_EQ(Bytes.substr(0, 44), ExpectedHeader(264600));
  std::string Samples;
  for (int16_t Sample : Wave.Left) Samples += LittleEndian(static_cast<uint16_t>(Sample), 2);
  EXPECT_EQ(Bytes.substr(44), Samples);
}

TEST(WaveFile, SamplesAreTwosComplementLowByteFirst) {
  TWave Wave;
  Wave.Left = Wave.Right = {-2, 256, -32768};
  Wave.SampleCount = 3;
  Wave.DataSize = 6;
  const std::string Path = TestHomeFolder() + "/three.wav";
  ASSERT_EQ(Save(Wave, Path), 0);
  EXPECT_EQ(ReadWholeFile(Path).substr(44), std::string("\xFE\xFF\x00\x01\x00\x80", 6));
}

TEST(WaveFile, TwoChannelsInterleaveLeftAndRight) {
  TWave Wave;
  Wave.Channels = 2;
  Wave.Left = {1, -2};
  Wave.Right = {3, 4};
  Wave.SampleCount = 2;
  Wave.DataSize = 8;
  const std::string Path = TestHomeFolder() + "/stereo.wav";
  ASSERT_EQ(Save(Wave, Path), 0);
  EXPECT_EQ(ReadWholeFile(Path),
            ExpectedHeader(8, 2) + std::string("\x01\x00\x03\x00\xFE\xFF\x04\x00", 8));
}

TEST(WaveFile, OverwritingALongerFileLeavesNothingOfIt) {
  const std::string Path = TestHomeFolder() + "/over.wav";
  WriteWholeFile(Path, std::string(300000, 'x'));
  TWave Wave;
  Wave.Left = Wave.Right = {5};
  Wave.SampleCount = 1;
  Wave.DataSize = 2;
  ASSERT_EQ(Save(Wave, Path), 0);
  EXPECT_EQ(ReadWholeFile(Path), ExpectedHeader(2) + std::string("\x05\x00", 2));
  EXPECT_EQ(NamesInFolder(TestHomeFolder()), std::vector<std::string>{"over.wav"});
}

TEST(WaveFile, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirPermissions) {
  const std::string Fresh = TestHomeFolder() + "/fresh.wav";
  const mode_t Mask = umask(022);
  EXPECT_EQ(Save(TWave(), Fresh), 0);
  umask(Mask);
  EXPECT_EQ(fs::status(Fresh).permissions(), static_cast<fs::perms>(0644));

  const std::string Kept = TestHomeFolder() + "/kept.wav";
  WriteWholeFile(Kept, "old");
  fs::permissions(Kept, static_cast<fs::perms>(0640));
  EXPECT_EQ(Save(TWave(), Kept), 0);
  EXPECT_EQ(fs::status(Kept).permissions(), static_cast<fs::perms>(0640));
}

TEST(WaveFile, ALinkIsWrittenThrough) {
  const std::string Target = TestHomeFolder() + "/target.wav";
  const std::string Link = TestHomeFolder() + "/link.wav";
  WriteWholeFile(Target, "old");
  fs::create_symlink(Target, Link);
  EXPECT_EQ(Save(TWave(), Link), 0);
  EXPECT_TRUE(fs::is_symlink(Link));
  EXPECT_EQ(ReadWholeFile(Target), ExpectedHeader(0));
}

TEST(WaveFile, AMissingFolderIsPathNotFound) {
  const std::string Path = TestHomeFolder() + "/missing/hum.wav";
  ScriptedUserDialogs Dialogs;
  EXPECT_EQ(Save(Hum(), Path), -1);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, StepThreeBox(Path, "Path not found"));
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "IOError");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
  EXPECT_FALSE(fs::exists(TestHomeFolder() + "/missing"));
}

// A file without any write permission is read-only for everyone, root included.
TEST(WaveFile, AReadOnlyFileIsAccessDeniedAndKept) {
  const std::string Path = TestHomeFolder() + "/readonly.wav";
  WriteWholeFile(Path, "old");
  fs::permissions(Path, static_cast<fs::perms>(0444));
  ScriptedUserDialogs Dialogs;
  EXPECT_EQ(Save(Hum(), Path), -1);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, StepThreeBox(Path, "File acess denied"));
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "IOError");
  EXPECT_EQ(ReadWholeFile(Path), "old");
}

TEST(WaveFile, AFolderWithoutWritePermissionIsAccessDenied) {
  SKIP_UNLESS_ORDINARY_USER();
  const std::string Folder = TestHomeFolder() + "/locked";
  fs::create_directory(Folder);
  fs::permissions(Folder, static_cast<fs::perms>(0555));
  ScriptedUserDialogs Dialogs;
  EXPECT_EQ(Save(Hum(), Folder + "/hum.wav"), -1);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, StepThreeBox(Folder + "/hum.wav", "File acess denied"));
}

// No temporary file can be made beside it; the file itself may be written, but a sound
// file is never written in place (a failure part way would leave a fragment of it).
TEST(WaveFile, AWritableFileInALockedFolderIsRefusedAndKept) {
  SKIP_UNLESS_ORDINARY_USER();
  const std::string Folder = TestHomeFolder() + "/locked";
  fs::create_directory(Folder);
  WriteWholeFile(Folder + "/Veltrone.wav", std::string(300000, 'x'));
  fs::permissions(Folder, static_cast<fs::perms>(0555));
  ScriptedUserDialogs Dialogs;
  EXPECT_EQ(Save(TWave(), Folder + "/Veltrone.wav"), -1);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
            StepThreeBox(Folder + "/Veltrone.wav", "File acess denied"));
  EXPECT_EQ(ReadWholeFile(Folder + "/Veltrone.wav"), std::string(300000, 'x'));
}

// A file size limit makes the write fail part way, as a full disk does.
TEST(WaveFile, AFailedWriteReportsItAndLeavesTheOldFileIntact) {
  const std::string Path = TestHomeFolder() + "/hum.wav";
  WriteWholeFile(Path, "the old file");
  const TWave Wave = Hum();

  ScriptedUserDialogs Dialogs;
  const int32_t Status = [&] {
    const FileSizeLimit Limit(10000);
    return Save(Wave, Path);
  }();

  EXPECT_EQ(Status, -1);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "Writing " + Path + "\r\rDisk write error.");
  EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "IOError");
  EXPECT_EQ(ReadWholeFile(Path), "the old file");
  EXPECT_EQ(NamesInFolder(TestHomeFolder()), std::vector<std::string>{"hum.wav"});
}

TEST(IOError, CodesHaveTheirTextsAndOthersTheirNumber) {
  const std::pair<int32_t, const char*> Cases[] = {
      {2, "File not found"},     {3, "Path not found"},
      {5, "File acess denied"},  {18, "No more Files"},
      {101, "Disk write error"}, {150, "Disk is write protected (or file already open)"},
      {162, "Hardware failure"}, {32, "Error Nr. 32"},
      {1075, "Error Nr. 1075"},
  };
  for (const auto& [Code, Text] : Cases) EXPECT_EQ(IOErrorText(Code), Text) << Code;
}

TEST(IOError, SystemErrorsMapOntoTheCodes) {
  const std::tuple<int, bool, int32_t> Cases[] = {
      {ENOENT, false, 2},
      {ENOENT, true, 3},
      {ENOTDIR, false, 3},
      {EACCES, false, 5},
      {EPERM, false, 5},
      {EROFS, false, 5},
      {ENOSPC, false, 101},
      {EDQUOT, false, 101},
      {EFBIG, false, 101},
      {EMFILE, false, 4},
      {EOVERFLOW, false, 1000 + EOVERFLOW},
  };
  for (const auto& [Error, FolderMissing, Code] : Cases)
    EXPECT_EQ(IOCodeFromErrno(Error, FolderMissing), Code) << Error;
}

TEST(IOError, AWriteFailureNamesTheFileAndTheReason) {
  EXPECT_FALSE(WriteFailure(0, "/x"));
  const Outcome Full = WriteFailure(ENOSPC, "/x");
  ASSERT_TRUE(Full);
  EXPECT_EQ(Full->Text, "Writing /x\r\rDisk write error.");
  EXPECT_EQ(Full->Caption, "IOError");
  const Outcome NoFolder = WriteFailure(ENOENT, TestHomeFolder() + "/missing/x");
  ASSERT_TRUE(NoFolder);
  EXPECT_EQ(NoFolder->Text, "Writing " + TestHomeFolder() + "/missing/x\r\rPath not found.");
}
