// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "../testkit/FileSizeLimit.h"
#include "../testkit/TestHome.h"
#include "settings/IniFile.h"
#include "support/Locale.h"
#include "support/Paths.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::string InHome(const std::string& Name) { return TestHomeFolder() + "/" + Name; }

void UseSeparator(char Separator) {
  LocaleFormats Formats;
  Formats.DecimalSeparator = Separator;
  SetLocale(Formats);
}

}  // namespace

TEST(IniFile, ReadsIntegersBooleansAndFloatsOrTheirDefaults) {
  struct Case {
    const char* Value;
    int32_t Integer;  // default 7
    bool Bool;        // default true
    double Float;     // default 1.5
  };
  const Case Cases[] = {
      {"12", 12, true, 12},
      {"0", 0, false, 0},
      {"-3", -3, true, -3},
      {"$1F", 31, true, 1.5},
      {"0x3", 3, true, 1.5},
      {"0XfF", 255, true, 1.5},
      {"-$10", -16, true, 1.5},
      {"$FFFFFFFF", -1, true, 1.5},
      {"$100000000", 7, true, 1.5},
      {"2147483647", INT32_MAX, true, 2147483647.0},
      {"2147483648", 7, true, 2147483648.0},
      {"-2147483648", INT32_MIN, true, -2147483648.0},
      {"yes", 7, true, 1.5},
      {"abc", 7, true, 1.5},
      {"", 7, true, 1.5},
      {"1.5e3", 7, true, 1500},
      {"2,5", 7, true, 2.5},
      {"2,5.1", 7, true, 1.5},
      {"nan", 7, true, 1.5},
      {"inf", 7, true, 1.5},
      {"1e999", 7, true, 1.5},
      {"0x", 7, true, 1.5},
      {"$", 7, true, 1.5},
      {"1 2", 7, true, 1.5},
      {"  42  ", 42, true, 42},
  };
  for (const Case& C : Cases) {
    WriteWholeFile(InHome("t.ini"), std::string("[S]\nK=") + C.Value + "\n");
    const IniFile Ini(InHome("t.ini"));
    EXPECT_EQ(Ini.ReadInteger("S", "K", 7), C.Integer) << C.Value;
    EXPECT_EQ(Ini.ReadBool("S", "K", true), C.Bool) << C.Value;
    EXPECT_EQ(Ini.ReadFloat("S", "K", 1.5), C.Float) << C.Value;
    EXPECT_EQ(Ini.ReadString("s", "k", "-"), TrimBlanks(C.Value)) << C.Value;
  }
}

TEST(IniFile, MissingOrUnreadableFilesReadAsEmpty) {
  fs::create_directory(InHome("folder.ini"));
  for (const std::string& Name : {InHome("missing.ini"), InHome("folder.ini"), std::string()}) {
    const IniFile Ini(Name);
    EXPECT_EQ(Ini.ReadString("S", "K", "d"), "d") << Name;
    EXPECT_EQ(Ini.ReadInteger("S", "K", 3), 3) << Name;
  }
}

TEST(IniFile, FloatsAreWrittenWithTheLocaleSeparatorAndReadWithEither) {
  struct Case {
    char Writer, Reader;
    const char* File;
  };
  for (const Case& C : {Case{',', '.', "[S]\nK=2,5\nSmall=0,03\n"},
                        Case{'.', ',', "[S]\nK=2.5\nSmall=0.03\n"}}) {
    fs::remove(InHome("c.ini"));
    UseSeparator(C.Writer);
    {
      IniFile Ini(InHome("c.ini"));
      Ini.WriteFloat("S", "K", 2.5);
      Ini.WriteFloat("S", "Small", 0.03);
      ASSERT_TRUE(Ini.UpdateFile());
    }
    EXPECT_EQ(ReadWholeFile(InHome("c.ini")), C.File);
    for (const char Reader : {C.Writer, C.Reader}) {
      UseSeparator(Reader);
      const IniFile Ini(InHome("c.ini"));
      EXPECT_EQ(Ini.ReadFloat("S", "K", 3), 2.5) << C.Writer << " read with " << Reader;
      EXPECT_EQ(Ini.ReadFloat("S", "Small", 3), 0.03) << C.Writer << " read with " << Reader;
    }
  }
  UseSeparator('.');
}

TEST(IniFile, UpdateKeepsEveryOtherLineInPlace) {
  WriteWholeFile(InHome("k.ini"),
                 "; my settings\n"
                 "\n"
                 "[Other]\n"
                 "x = 1\n"
                 "garbage line without equals\n"
                 "[Paths]\n"
                 "Temp Folder = /old\n"
                 "Unknown=5\n"
                 "; about the sound\n"
                 "\n"
                 "[sound]\n"
                 "Frequency=7\n"
                 "# trailing comment");
  IniFile Ini(InHome("k.ini"));
  Ini.WriteString("Paths", "Temp Folder", "/new");
  Ini.WriteString("Paths", "Batch Folder", "/batch");
  Ini.WriteFloat("Sound", "Frequency", 61.5);
  Ini.WriteBool("General", "About Box Showed", true);
  EXPECT_EQ(Ini.ReadString("Paths", "Batch Folder", ""), "/batch");  // reads see writes
  // Changed on disk meanwhile: the update builds on the file as it is now.
  WriteWholeFile(InHome("k.ini"), ReadWholeFile(InHome("k.ini")) + "\n[Late]\nL=1\n");
  ASSERT_TRUE(Ini.UpdateFile());
  EXPECT_EQ(ReadWholeFile(InHome("k.ini")),
            "; my settings\n"
            "\n"
            "[Other]\n"
            "x = 1\n"
            "garbage line without equals\n"
            "[Paths]\n"
            "Temp Folder=/new\n"
            "Unknown=5\n"
            "Batch Folder=/batch\n"
            "; about the sound\n"
            "\n"
            "[sound]\n"
            "Frequency=61.5\n"
            "# trailing comment\n"
            "[Late]\n"
            "L=1\n"
            "\n"
            "[General]\n"
            "About Box Showed=1\n");
  EXPECT_EQ(Ini.ReadString("Late", "L", ""), "1");
  EXPECT_EQ(NamesInFolder(TestHomeFolder()), std::vector<std::string>{"k.ini"});
}

TEST(IniFile, UpdateKeepsWindowsLineEndsAndTheFileMode) {
  WriteWholeFile(InHome("w.ini"), "[A]\r\nk=1\r\n");
  fs::permissions(InHome("w.ini"), fs::perms::owner_read | fs::perms::owner_write);
  IniFile Ini(InHome("w.ini"));
  Ini.WriteInteger("A", "k", 2);
  Ini.WriteInteger("B", "j", -3);
  ASSERT_TRUE(Ini.UpdateFile());
  EXPECT_EQ(ReadWholeFile(InHome("w.ini")), "[A]\r\nk=2\r\n\r\n[B]\r\nj=-3\r\n");
  EXPECT_EQ(fs::status(InHome("w.ini")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(IniFile, UpdateFollowsASymbolicLink) {
  WriteWholeFile(InHome("real.ini"), "[A]\nk=1\n");
  fs::create_symlink(InHome("real.ini"), InHome("link.ini"));
  IniFile Ini(InHome("link.ini"));
  Ini.WriteInteger("A", "k", 2);
  ASSERT_TRUE(Ini.UpdateFile());
  EXPECT_TRUE(fs::is_symlink(InHome("link.ini")));
  EXPECT_EQ(ReadWholeFile(InHome("real.ini")), "[A]\nk=2\n");
}

TEST(IniFile, ValuesStayOnTheirLine) {
  IniFile Ini(InHome("v.ini"));
  Ini.WriteString("S", "K", "a\n[Evil]\nX=1\r");
  ASSERT_TRUE(Ini.UpdateFile());
  const IniFile Back(InHome("v.ini"));
  EXPECT_EQ(Back.ReadString("S", "K", ""), "a [Evil] X=1");
  EXPECT_EQ(Back.ReadString("Evil", "X", "none"), "none");
}

TEST(IniFile, FilesTheLineEditCannotServeAreRewrittenWhole) {
  // The reader stops at a NUL byte, so the section behind it is not seen.
  WriteWholeFile(InHome("n.ini"), "[A]\nk=1\n\0[B]\nj=2\n"s);
  IniFile Ini(InHome("n.ini"));
  EXPECT_EQ(Ini.ReadString("B", "j", "none"), "none");
  Ini.WriteInteger("B", "j", 5);
  ASSERT_TRUE(Ini.UpdateFile());
  const IniFile Back(InHome("n.ini"));
  EXPECT_EQ(Back.ReadInteger("A", "k", 0), 1);
  EXPECT_EQ(Back.ReadInteger("B", "j", 0), 5);
}

TEST(IniFile, FailedUpdatesLeaveTheOldFileWhole) {
  const std::string Old = "[A]\nk=1\n; keep me\n";
  std::unique_ptr<FileSizeLimit> Limit;
  struct Case {
    const char* Title;
    std::string Name;
    std::function<void()> Prepare, Undo;
  };
  const Case Cases[] = {
      {"folder cannot be made", InHome("plain/sub/x.ini"),
       [] { WriteWholeFile(InHome("plain"), "a file"); }, [] {}},
      {"name is a folder", InHome("dir.ini"), [] { fs::create_directory(InHome("dir.ini")); },
       [] {}},
      // File sizes are limited for root too: the new text cannot be written.
      {"file size limit", InHome("old.ini"),
       [&] {
         WriteWholeFile(InHome("old.ini"), Old);
         Limit = std::make_unique<FileSizeLimit>(8);
       },
       [&] { Limit.reset(); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Title);
    C.Prepare();
    const auto Prepared = NamesInFolder(TestHomeFolder());
    IniFile Ini(C.Name);
    Ini.WriteString("A", "k", std::string(100, 'v'));
    const bool Updated = Ini.UpdateFile();
    C.Undo();
    EXPECT_FALSE(Updated);
    EXPECT_EQ(NamesInFolder(TestHomeFolder()), Prepared);  // no temporary file left
  }
  EXPECT_EQ(ReadWholeFile(InHome("old.ini")), Old);
}

// Random files made of ini pieces, garbage and binary bytes: every read gives a value
// or the default, and an update always reads back what was written.
TEST(IniFile, RandomFilesReadAndUpdateSafely) {
  const std::vector<std::string> Pieces = {"[S]",
                                           "[s ]",
                                           "[T]",
                                           "[",
                                           "]",
                                           "[S",
                                           "K=",
                                           "k = ",
                                           "J=",
                                           "=",
                                           "1",
                                           "-7",
                                           "$1f",
                                           "0x",
                                           "2.5",
                                           "2,5",
                                           "1e999",
                                           "nan",
                                           "inf",
                                           ";",
                                           "#",
                                           " ",
                                           "\t",
                                           "\n",
                                           "\r\n",
                                           "\r",
                                           "\n\n",
                                           std::string(1, '\0'),
                                           "\xEF\xBB\xBF",
                                           "\xff\xfe",
                                           std::string(5000, 'x'),
                                           "\"q\"",
                                           "<<<"};
  std::mt19937 Generator(4711);
  for (int Round = 0; Round < 120; ++Round) {
    std::string Text;
    const int Count = static_cast<int>(Generator() % 40);
    for (int I = 0; I < Count; ++I) {
      if (Generator() % 8 == 0)
        Text += static_cast<char>(Generator() % 256);
      else
        Text += Pieces[Generator() % Pieces.size()];
    }
    WriteWholeFile(InHome("f.ini"), Text);
    IniFile Ini(InHome("f.ini"));
    const std::string String = Ini.ReadString("S", "K", "d");
    const bool Bool = Ini.ReadBool("S", "K", true);
    ASSERT_EQ(Bool, Ini.ReadInteger("S", "K", 1) != 0) << Round;
    ASSERT_EQ(String.find_first_of("\r\n"), std::string::npos) << Round;
    ASSERT_TRUE(std::isfinite(Ini.ReadFloat("T", "K", 0.5))) << Round;
    Ini.WriteInteger("S", "J", Round);
    Ini.WriteFloat("T", "K", Round + 0.25);
    Ini.WriteString("S", "K", "v" + std::to_string(Round));
    ASSERT_TRUE(Ini.UpdateFile()) << Round;
    const IniFile Back(InHome("f.ini"));
    ASSERT_EQ(Back.ReadInteger("S", "J", -1), Round) << Round;
    ASSERT_EQ(Back.ReadFloat("T", "K", -1), Round + 0.25) << Round;
    ASSERT_EQ(Back.ReadString("S", "K", ""), "v" + std::to_string(Round)) << Round;
  }
}
