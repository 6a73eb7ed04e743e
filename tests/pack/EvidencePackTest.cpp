// SPDX-License-Identifier: GPL-3.0-or-later
// The evidence pack: sha256sum -c passes in its folder and fails after a change, the ZIP
// holds the same files, names that repeat stay apart, and failures leave the originals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include "pack/EvidencePack.h"
#include "tests/testkit/FileSizeLimit.h"
#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"

namespace {

struct PackFixture : ::testing::Test {
  std::string Home = TestHomeFolder();
  std::string Folder = Home + "/out/Evidence";
  PackRequest Request;

  void SetUp() override {
    std::filesystem::create_directories(Home + "/a");
    std::filesystem::create_directories(Home + "/b");
    std::filesystem::create_directories(Home + "/out");
    WriteWholeFile(Home + "/a/night.wav", std::string("RIFF") + std::string(3000, '\x01'));
    WriteWholeFile(Home + "/b/night.wav", std::string("RIFF") + std::string(10, '\x02'));
    WriteWholeFile(Home + "/a/HumProtocol.txt", "20:00:00\t40.00\r\n");
    WriteWholeFile(Home + "/a/diary.tsv", "time\theard\tplace\tnote\n");
    Request.Folder = Folder;
    Request.ReportName = "report.pdf";
    Request.Sources = {{Home + "/a/night.wav", Home + "/b/night.wav"}, {Home + "/a/HumProtocol.txt"}, Home + "/a/diary.tsv"};
    Request.Facts.Version = "9.9";
    Request.Facts.MadeUtc = "2026-12-17T00:10:00Z";
    Request.Facts.CalibrationDb = 75;
    Request.Facts.Recordings = {{"", "2026-12-16 23:00:00", 3600}, {"", "", 10}};
  }

  static Outcome WriteFakeReport(const std::string& Path) {
    WriteWholeFile(Path, "%PDF-1.4 report");
    return std::nullopt;
  }

  // Made whole, with its archive.
  static bool Made(const PackRequest& Pack) {
    const Result<PackWritten> Written = MakeEvidencePack(Pack, WriteFakeReport);
    EXPECT_TRUE(Written.Ok()) << Written.Problem().Text;
    if (Written.Ok()) EXPECT_FALSE(Written.Value().ZipProblem) << Written.Value().ZipProblem->Text;
    return Written.Ok() && !Written.Value().ZipProblem;
  }

  int Sha256SumCheck() {
    return std::system(("cd " + ShellQuoted(Folder) + " && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1").c_str());
  }
};

// Name in the archive -> content.
std::map<std::string, std::string> ZipContents(const std::string& Path) {
  std::map<std::string, std::string> Files;
  int Error = 0;
  zip_t* Archive = zip_open(Path.c_str(), ZIP_RDONLY, &Error);
  if (!Archive) return Files;
  for (zip_int64_t I = 0; I < zip_get_num_entries(Archive, 0); ++I) {
    zip_stat_t Stat;
    zip_stat_index(Archive, static_cast<zip_uint64_t>(I), 0, &Stat);
    std::string Content(Stat.size, '\0');
    zip_file_t* File = zip_fopen_index(Archive, static_cast<zip_uint64_t>(I), 0);
    zip_fread(File, Content.data(), Stat.size);
    zip_fclose(File);
    Files[Stat.name] = Content;
  }
  zip_close(Archive);
  return Files;
}

TEST_F(PackFixture, FolderPassesSha256SumAndTheArchiveHoldsTheSameFiles) {
  ASSERT_TRUE(Made(Request));
  EXPECT_EQ(Sha256SumCheck(), 0);
  const std::string Sums = ReadWholeFile(Folder + "/SHA256SUMS");
  for (const char* Name : {"report.pdf", "recordings/night.wav", "recordings/night (2).wav", "protocols/HumProtocol.txt",
                           "diary/diary.tsv", "manifest.json"})
    EXPECT_NE(Sums.find(std::string("  ") + Name + "\n"), std::string::npos) << Name << " in\n" << Sums;
  EXPECT_EQ(ReadWholeFile(Folder + "/recordings/night (2).wav"), ReadWholeFile(Home + "/b/night.wav"));

  const std::map<std::string, std::string> Zip = ZipContents(Home + "/out/Evidence.zip");
  size_t Count = 0;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
    if (!Entry.is_regular_file()) continue;
    const std::string Name = "Evidence/" + std::filesystem::relative(Entry.path(), Folder).string();
    ASSERT_TRUE(Zip.count(Name)) << Name;
    EXPECT_EQ(Zip.at(Name), ReadWholeFile(Entry.path())) << Name;
    ++Count;
  }
  EXPECT_EQ(Zip.size(), Count);

  const std::string Manifest = ReadWholeFile(Folder + "/manifest.json");
  for (const char* Part : {"\"version\": \"9.9\"", "\"calibration_db\": 75.00", "\"made_utc\": \"2026-12-17T00:10:00Z\"",
                           "{\"file\": \"recordings/night.wav\", \"start\": \"2026-12-16 23:00:00\", \"seconds\": 3600.000}",
                           "{\"file\": \"recordings/night (2).wav\", \"start\": null"})
    EXPECT_NE(Manifest.find(Part), std::string::npos) << Part << " in\n" << Manifest;
}

TEST_F(PackFixture, AChangedOrMissingFileIsDetected) {
  ASSERT_TRUE(Made(Request));
  WriteWholeFile(Folder + "/protocols/HumProtocol.txt", "20:00:00\t41.00\r\n");
  EXPECT_NE(Sha256SumCheck(), 0);
  WriteWholeFile(Folder + "/protocols/HumProtocol.txt", "20:00:00\t40.00\r\n");
  EXPECT_EQ(Sha256SumCheck(), 0);
  std::filesystem::remove(Folder + "/report.pdf");
  EXPECT_NE(Sha256SumCheck(), 0);
}

TEST_F(PackFixture, FailuresNameTheirCauseAndLeaveTheOriginals) {
  struct Case {
    const char* What;
    std::function<void(PackRequest&)> Change;
    ReportWriter Writer;
    const char* Expected;
  };
  const ReportWriter Fails = [](const std::string&) { return Outcome(Failure{"disk full", "Report"}); };
  const Case Cases[] = {
      {"an unreadable recording", [&](PackRequest& R) { R.Sources.Recordings.push_back(Home + "/gone.wav"); },
       WriteFakeReport, "gone.wav"},
      {"a report that cannot be written", [](PackRequest&) {}, Fails, "disk full"},
      {"a folder that holds files", [&](PackRequest& R) {
         std::filesystem::create_directories(R.Folder);
         WriteWholeFile(R.Folder + "/mine.txt", "keep");
       }, WriteFakeReport, "It exists already"},
  };
  for (const Case& C : Cases) {
    std::filesystem::remove_all(Home + "/out");
    std::filesystem::create_directories(Home + "/out");
    PackRequest Changed = Request;
    C.Change(Changed);
    const Result<PackWritten> Written = MakeEvidencePack(Changed, C.Writer);
    ASSERT_FALSE(Written.Ok()) << C.What;
    EXPECT_NE(Written.Problem().Text.find(C.Expected), std::string::npos) << C.What << ": " << Written.Problem().Text;
    EXPECT_FALSE(std::filesystem::exists(Home + "/out/Evidence.zip")) << C.What;
    EXPECT_EQ(ReadWholeFile(Home + "/a/HumProtocol.txt"), "20:00:00\t40.00\r\n") << C.What;
  }
  EXPECT_EQ(ReadWholeFile(Folder + "/mine.txt"), "keep");
}

// A pipe or folder at the archive's name is refused before anything is written, and stays.
TEST_F(PackFixture, APipeOrFolderAtTheArchivesNameIsRefused) {
  const std::string Archive = Home + "/out/Evidence.zip";
  ASSERT_EQ(mkfifo(Archive.c_str(), 0600), 0);
  const Result<PackWritten> Written = MakeEvidencePack(Request, WriteFakeReport);
  ASSERT_FALSE(Written.Ok());
  EXPECT_EQ(Written.Problem().Text, "Could not make the evidence pack:\r\r" + Archive +
                                        "\r\rIt is not a file but a folder, a pipe, a device or a socket, so the "
                                        "archive cannot take its name.");
  EXPECT_TRUE(std::filesystem::is_fifo(Archive));
  EXPECT_FALSE(std::filesystem::exists(Folder));
}

// Every file and folder below Folder with its content ("" for a folder).
std::map<std::string, std::string> Listing(const std::string& Folder) {
  std::map<std::string, std::string> Files;
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
    Files[Entry.path().string()] = Entry.is_regular_file() ? ReadWholeFile(Entry.path()) : "";
  return Files;
}

// A name that is no new folder of its own ("new/.." is its parent, "new/." and "new/"
// the folder "new" that exists) is refused, and nothing in the parent changes.
TEST_F(PackFixture, ThePackGoesOnlyIntoTheNewFolderItNames) {
  const std::string Parent = Home + "/g2";
  std::filesystem::create_directories(Parent + "/new");
  WriteWholeFile(Parent + "/report.pdf", "the user's own report");
  WriteWholeFile(Parent + "/SHA256SUMS", "the user's own sums");
  const std::map<std::string, std::string> Before = Listing(Home);
  for (const std::string Name : {Parent + "/new/..", Parent + "/new/.", Parent + "/new/", Parent + "/new",
                                 Parent + "/report.pdf", Parent + "/missing/Evidence"}) {
    PackRequest Named = Request;
    Named.Folder = Name;
    const Result<PackWritten> Written = MakeEvidencePack(Named, WriteFakeReport);
    ASSERT_FALSE(Written.Ok()) << Name;
    EXPECT_NE(Written.Problem().Text.find(Name), std::string::npos) << Written.Problem().Text;
    EXPECT_EQ(Listing(Home), Before) << Name;
  }

  // A good name: only the folder and its archive are new, the archive's entries all
  // below one top folder.
  Request.Folder = Parent + "/Evidence";
  ASSERT_TRUE(Made(Request));
  std::map<std::string, std::string> After = Listing(Home);
  for (auto Entry = After.begin(); Entry != After.end();)
    Entry = Entry->first.starts_with(Parent + "/Evidence/") ? After.erase(Entry) : std::next(Entry);
  EXPECT_EQ(After.erase(Parent + "/Evidence"), 1u);
  EXPECT_EQ(After.erase(Parent + "/Evidence.zip"), 1u);
  EXPECT_EQ(After, Before);
  const std::map<std::string, std::string> Zip = ZipContents(Parent + "/Evidence.zip");
  EXPECT_EQ(Zip.size(), 7u);
  for (const auto& [Name, Content] : Zip) {
    EXPECT_TRUE(Name.starts_with("Evidence/")) << Name;
    EXPECT_EQ(Name.find(".."), std::string::npos) << Name;
    EXPECT_EQ(Name.find('\\'), std::string::npos) << Name;
  }
}

bool IsUtf8(const std::string& Text) {
  for (size_t I = 0; I < Text.size();) {
    const auto C = static_cast<unsigned char>(Text[I]);
    const size_t Length = C < 0x80 ? 1 : C >= 0xC2 && C < 0xE0 ? 2 : C >= 0xE0 && C < 0xF0 ? 3 : C >= 0xF0 && C < 0xF5 ? 4 : 0;
    if (Length == 0 || I + Length > Text.size()) return false;
    for (size_t K = 1; K < Length; ++K)
      if ((static_cast<unsigned char>(Text[I + K]) & 0xC0) != 0x80) return false;
    I += Length;
  }
  return true;
}

// Names with a line feed, a backslash or a byte of Latin-1: SHA256SUMS in the form that
// sha256sum -c reads back, the archive whole, the manifest UTF-8 with the original bytes.
TEST_F(PackFixture, AnyNameOfARecordingGoesIntoThePack) {
  const std::string Odd[] = {Home + "/a/night\nshift.wav", Home + "/a/back\\slash.wav", Home + "/a/caf\xe9.wav"};
  for (const std::string& Path : Odd) WriteWholeFile(Path, "RIFF " + Path);
  Request.Sources.Recordings = {Odd[0], Odd[1], Odd[2]};
  Request.Facts.Recordings = {{"", "", 1}, {"", "", 2}, {"", "", 3}};
  ASSERT_TRUE(Made(Request));
  EXPECT_EQ(Sha256SumCheck(), 0);
  const std::string Sums = ReadWholeFile(Folder + "/SHA256SUMS");
  EXPECT_NE(Sums.find("  recordings/night\\nshift.wav\n"), std::string::npos) << Sums;
  EXPECT_NE(Sums.find("\n\\"), std::string::npos) << Sums;
  EXPECT_EQ(ReadWholeFile(Folder + "/recordings/night\nshift.wav"), "RIFF " + Odd[0]);
  EXPECT_EQ(ReadWholeFile(Folder + "/recordings/back_slash.wav"), "RIFF " + Odd[1]);
  EXPECT_EQ(ReadWholeFile(Folder + "/recordings/caf_.wav"), "RIFF " + Odd[2]);
  const std::map<std::string, std::string> Zip = ZipContents(Home + "/out/Evidence.zip");
  EXPECT_EQ(Zip.at("Evidence/recordings/caf_.wav"), "RIFF " + Odd[2]);
  EXPECT_EQ(Zip.at("Evidence/recordings/night\nshift.wav"), "RIFF " + Odd[0]);
  const std::string Manifest = ReadWholeFile(Folder + "/manifest.json");
  EXPECT_TRUE(IsUtf8(Manifest));
  EXPECT_NE(Manifest.find("\"file\": \"recordings/caf_.wav\""), std::string::npos) << Manifest;
  EXPECT_NE(Manifest.find("\"original_name_hex\": \"636166e92e776176\""), std::string::npos) << Manifest;
  EXPECT_NE(Manifest.find("\"file\": \"recordings/night\\u000ashift.wav\""), std::string::npos) << Manifest;
}

// An archive that cannot be written (here: beyond a file size limit) leaves the complete
// folder, and says so.
TEST_F(PackFixture, AFailedArchiveLeavesTheFolderAndSaysSo) {
  std::mt19937 Random(7);
  std::string Noise(3000, '\0');
  for (char& C : Noise) C = static_cast<char>(Random());
  WriteWholeFile(Home + "/a/night.wav", Noise);
  WriteWholeFile(Home + "/b/night.wav", Noise + "x");
  Result<PackWritten> Written = Failure{};
  {
    const FileSizeLimit Limit(5000);
    Written = MakeEvidencePack(Request, WriteFakeReport);
  }
  ASSERT_TRUE(Written.Ok()) << Written.Problem().Text;
  ASSERT_TRUE(Written.Value().ZipProblem);
  EXPECT_TRUE(Written.Value().ZipProblem->Text.starts_with("The folder was written; the ZIP archive could not be: " +
                                                           Home + "/out/Evidence.zip: "))
      << Written.Value().ZipProblem->Text;
  EXPECT_EQ(Sha256SumCheck(), 0);
  EXPECT_FALSE(std::filesystem::exists(Home + "/out/Evidence.zip"));
}

// The archive at the name of one of the pack's originals would replace it: refused first.
TEST_F(PackFixture, TheArchiveNeverReplacesAnOriginal) {
  WriteWholeFile(Home + "/out/Evidence.zip", "a protocol kept in a file of this name");
  Request.Sources.Protocols.push_back(Home + "/out/Evidence.zip");
  const Result<PackWritten> Written = MakeEvidencePack(Request, WriteFakeReport);
  ASSERT_FALSE(Written.Ok());
  EXPECT_NE(Written.Problem().Text.find("which goes into the pack; it stays as it is"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(Home + "/out/Evidence.zip"), "a protocol kept in a file of this name");
  EXPECT_FALSE(std::filesystem::exists(Folder));
}

}  // namespace
