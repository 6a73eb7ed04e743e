// The evidence pack: sha256sum -c passes in its folder and fails after a change, the ZIP
// holds the same files, names that repeat stay apart, and failures leave the originals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "pack/EvidencePack.h"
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
  ASSERT_EQ(MakeEvidencePack(Request, WriteFakeReport), std::nullopt);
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
  ASSERT_EQ(MakeEvidencePack(Request, WriteFakeReport), std::nullopt);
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
       }, WriteFakeReport, "already exists and is not empty"},
  };
  for (const Case& C : Cases) {
    std::filesystem::remove_all(Home + "/out");
    std::filesystem::create_directories(Home + "/out");
    PackRequest Changed = Request;
    C.Change(Changed);
    const Outcome Problem = MakeEvidencePack(Changed, C.Writer);
    ASSERT_TRUE(Problem) << C.What;
    EXPECT_NE(Problem->Text.find(C.Expected), std::string::npos) << C.What << ": " << Problem->Text;
    EXPECT_FALSE(std::filesystem::exists(Home + "/out/Evidence.zip")) << C.What;
    EXPECT_EQ(ReadWholeFile(Home + "/a/HumProtocol.txt"), "20:00:00\t40.00\r\n") << C.What;
  }
  EXPECT_EQ(ReadWholeFile(Folder + "/mine.txt"), "keep");
}

// A pipe at the archive's name is refused without being opened, and stays.
TEST_F(PackFixture, APipeAtTheArchivesNameIsRefused) {
  const std::string Archive = Home + "/out/Evidence.zip";
  ASSERT_EQ(mkfifo(Archive.c_str(), 0600), 0);
  const Outcome Problem = MakeEvidencePack(Request, WriteFakeReport);
  ASSERT_TRUE(Problem);
  EXPECT_EQ(Problem->Text, "Could not write the archive\r\r" + Archive +
                               "\r\rIt is not a file but a pipe, a device or a socket.");
  EXPECT_TRUE(std::filesystem::is_fifo(Archive));
}

}  // namespace
