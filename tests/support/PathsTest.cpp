// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

#include "../testkit/ScriptedUserDialogs.h"
#include "../testkit/TestHome.h"
#include "support/Locale.h"
#include "support/Paths.h"

namespace fs = std::filesystem;

namespace {

// A path written with "/" in the platform's syntax.
std::string P(std::string Path) {
  std::replace(Path.begin(), Path.end(), '/', PathDelimiter());
  return Path;
}

std::string InHome(const std::string& Relative) { return TestHomeFolder() + P("/" + Relative); }

void Touch(const std::string& Path) { WriteWholeFile(Path, "x"); }

}  // namespace

TEST(Paths, TrimmingAndNormalizingFolderNames) {
  struct Case {
    std::string Text, Blanks, Folder, Normal;
  };
  const Case Cases[] = {
      {" \t\r\n", "", "", ""},
      {"  /data//  ", "/data//", "/data", "/data"},
      {" ///server//share/ ", "///server//share/", "///server//share", "//server/share"},
      {"//server/share", "//server/share", "//server/share", "//server/share"},
      {"a//b///c", "a//b///c", "a//b///c", "a/b/c"},
      {"////", "////", "", ""},
      {"x", "x", "x", "x"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(TrimBlanks(P(C.Text)), P(C.Blanks)) << C.Text;
    EXPECT_EQ(TrimFolderName(P(C.Text)), P(C.Folder)) << C.Text;
    EXPECT_EQ(NormalizeFolderName(P(C.Text)), P(C.Normal)) << C.Text;
  }
}

TEST(Paths, PiecesOfAPath) {
  struct Case {
    std::string Path, Cut, Folder, Name, Extension, Stripped;
  };
  const Case Cases[] = {
      {"/b.txt", "/", "", "/b.txt", "txt", "/b"},  // a first separator is not counted
      {"/a/b.txt", "/a/", "/a", "b.txt", "txt", "/a/b"},
      {"/a/", "/a/", "/a", "", "", "/a/"},
      {"/name", "/", "", "/name", "", "/name"},
      {"name.", "", "", "name.", "", "name"},
      {"name.html", "", "", "name.html", "html", "name.html"},
      {"a.b.c", "", "", "a.b.c", "c", "a.b"},
      {"/x.y/name", "/x.y/", "/x.y", "name", "y/name", "/x.y/name"},
      {"", "", "", "", "", ""},
  };
  for (const Case& C : Cases) {
    std::string Cut = P(C.Path);
    CutToFolder(Cut);
    EXPECT_EQ(Cut, P(C.Cut)) << C.Path;
    EXPECT_EQ(ExtractFolder(P(C.Path)), P(C.Folder)) << C.Path;
    EXPECT_EQ(ExtractName(P(C.Path)), P(C.Name)) << C.Path;
    EXPECT_EQ(ExtractExtension(P(C.Path)), P(C.Extension)) << C.Path;
    EXPECT_EQ(StripExtension(P(C.Path)), P(C.Stripped)) << C.Path;
  }
}

TEST(Paths, UniqueFileNameTakesTheLowestFreeNumber) {
  const std::string Wanted = InHome("HumSound_.wav");
  EXPECT_EQ(UniqueFileName(Wanted), InHome("HumSound_1.wav"));
  Touch(InHome("HumSound_1.wav"));
  Touch(InHome("HumSound_3.wav"));
  EXPECT_EQ(UniqueFileName(Wanted), InHome("HumSound_2.wav"));
  Touch(InHome("HumSound_2.wav"));
  EXPECT_EQ(UniqueFileName(Wanted), InHome("HumSound_4.wav"));
}

TEST(Paths, ExistenceOfFilesAndFolders) {
  Touch(InHome("file.txt"));
  fs::create_directory(InHome("folder"));
  ASSERT_EQ(mkfifo(InHome("pipe").c_str(), 0600), 0);  // opening it would block
  EXPECT_TRUE(IsExistingFile(InHome("file.txt")));
  EXPECT_FALSE(IsExistingFile(InHome("folder")));
  EXPECT_FALSE(IsExistingFile(InHome("pipe")));
  EXPECT_FALSE(IsExistingFile(InHome("missing.txt")));
  EXPECT_FALSE(IsExistingFile(""));
  EXPECT_TRUE(IsExistingFolder(" " + InHome("folder") + "\t"));
  EXPECT_FALSE(IsExistingFolder(InHome("file.txt")));
  EXPECT_FALSE(IsExistingFolder(InHome("missing")));
  EXPECT_FALSE(IsExistingFolder("  "));
}

TEST(Paths, FileNameCharactersArePrintableAsciiButNine) {
  int Allowed = 0;
  for (int Byte = 0; Byte < 256; ++Byte) Allowed += IsFileNameChar(static_cast<char>(Byte));
  EXPECT_EQ(Allowed, 95 - 9);
  for (const char C : std::string("\\/:*?\"<>|")) EXPECT_FALSE(IsFileNameChar(C)) << C;
  EXPECT_TRUE(IsFileNameChar(' '));
  EXPECT_TRUE(IsFileNameChar('~'));
  EXPECT_FALSE(IsFileNameChar('\x7f'));
}

TEST(Paths, CheckPathNameGivesTheReason) {
  const std::pair<std::string, std::optional<std::string>> Cases[] = {
      {P("/data/hum"), std::nullopt},
      {P(" /a:b "), std::nullopt},
      {"", "The path must contain at least one character."},
      {" \t", "The path must contain at least one character."},
      {P("/a:b:c"), "only one colon (:) is allowed in path names."},
      {P("/a*b"), "the character \"*\" (ascii #42) is not allowed in path names."},
      {P("/a\tb"), "the character \"\t\" (ascii #9) is not allowed in path names."},
      {P("/Gr\xC3\xBC\xC3\x9F"
         "e"),
       "the character \"\xC3\xBC\" (ascii #195) is not allowed in path names."},
#ifndef _WIN32
      {"/a\\b", "the character \"\\\" (ascii #92) is not allowed in path names."},
#endif
  };
  for (const auto& [Path, Reason] : Cases) {
    std::string Given;
    EXPECT_EQ(CheckPathName(Path, Given), !Reason) << Path;
    if (Reason) {
      EXPECT_EQ(Given, *Reason) << Path;
    }
  }
}

TEST(Paths, SafeFileNames) {
  EXPECT_EQ(MakeFileName(""), "Noname");
  EXPECT_EQ(MakeFileName("12/14/2024"), "12_14_2024");
  EXPECT_EQ(MakeFileName("a:b*c?.txt"), "a_b_c_.txt");
  EXPECT_EQ(MakeFileName("M\xC3\xA4rz"), "M_rz");
  LocaleFormats Formats;
  Formats.ShortDateNow = [] { return std::string("12/14/2024"); };
  SetLocale(Formats);
  EXPECT_EQ(DateForFileName(), "12_14_2024");
}

// The C library's default locale gives dates like 12/14/24; file names and protocols
// take the numeric date there.
TEST(Paths, TheDefaultLocaleGivesANumericDate) {
  const std::string Saved = std::setlocale(LC_TIME, nullptr);
  for (const char* Name : {"C", "POSIX"}) {
    ASSERT_NE(std::setlocale(LC_TIME, Name), nullptr);
    SetLocale(CLibraryLocale());
    EXPECT_TRUE(std::regex_match(ShortDateNow(), std::regex(R"(\d{4}-\d{2}-\d{2})")))
        << ShortDateNow();
    EXPECT_EQ(DateForFileName(), ShortDateNow());
  }
  std::setlocale(LC_TIME, Saved.c_str());
}

TEST(Paths, CreateFolderPathMakesEveryLevel) {
  EXPECT_TRUE(CreateFolderPath(InHome("a/b/c")));
  EXPECT_TRUE(IsExistingFolder(InHome("a/b/c")));
  EXPECT_TRUE(CreateFolderPath(InHome("a/b/c/")));  // exists already
  Touch(InHome("file"));
  EXPECT_FALSE(CreateFolderPath(InHome("file/sub")));
  EXPECT_FALSE(CreateFolderPath(""));
  const fs::path Before = fs::current_path();
  fs::current_path(TestHomeFolder());
  const bool Relative = CreateFolderPath(P("rel/one/two"));
  fs::current_path(Before);
  EXPECT_TRUE(Relative);
  EXPECT_TRUE(IsExistingFolder(InHome("rel/one/two")));
}

TEST(Paths, CheckFolderAsksBeforeCreatingAndExplainsRefusals) {
  const std::string Description = "folder to store temporary data";
  struct Case {
    const char* Title;
    std::function<std::string()> Folder;  // prepares the home folder, gives the text
    std::optional<BoxAnswer> Answer;
    int32_t Result;
    std::function<std::string()> Cleaned;
    std::function<std::vector<std::string>(const std::string&)> Texts;  // from the cleaned folder
  };
  const auto Question = [](const std::string& F) {
    return "The folder " + F + "\rdoes not exist.\r\rWould you like it to be created?";
  };
  const Case Cases[] = {
      {"existing folder",
       [] {
         fs::create_directory(InHome("t"));
         return " " + InHome("t/") + " ";
       },
       std::nullopt, 0, [] { return InHome("t"); },
       [](auto&) { return std::vector<std::string>{}; }},
      {"names a file",
       [] {
         Touch(InHome("f"));
         return InHome("f");
       },
       std::nullopt, 1, [] { return InHome("f"); },
       [&](const std::string& F) {
         return std::vector<std::string>{"The " + Description + " \r" + F +
                                         "\rpoints to an existing FILE.\r\rPlease choose a path "
                                         "to a DIRECTORY!"};
       }},
      {"blank", [] { return std::string(" \t "); }, std::nullopt, 1, [] { return std::string(); },
       [&](auto&) { return std::vector<std::string>{"Please type in a " + Description + "."}; }},
      {"missing, No", [] { return InHome("m"); }, BoxAnswer::No, 1, [] { return InHome("m"); },
       [&](const std::string& F) { return std::vector<std::string>{Question(F)}; }},
      {"missing, Yes", [] { return InHome("n/o/p//"); }, BoxAnswer::Yes, 0,
       [] { return InHome("n/o/p"); },
       [&](const std::string& F) { return std::vector<std::string>{Question(F)}; }},
      {"forbidden character", [] { return InHome("a*b"); }, BoxAnswer::Yes, 1,
       [] { return InHome("a*b"); },
       [&](const std::string& F) {
         return std::vector<std::string>{
             Question(F), "The " + Description +
                              " could not be created, because\r\rthe "
                              "character \"*\" (ascii #42) is not allowed in path names."};
       }},
      {"cannot be created",
       [] {
         Touch(InHome("g"));
         return InHome("g/sub");
       },
       BoxAnswer::Yes, 1, [] { return InHome("g/sub"); },
       [&](const std::string& F) {
         return std::vector<std::string>{Question(F), "The folder could not be created!"};
       }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Title);
    ScriptedUserDialogs Dialogs;
    if (C.Answer) Dialogs.AnswerNext(*C.Answer);
    std::string Folder = C.Folder();
    EXPECT_EQ(CheckFolder(Folder, Description), C.Result);
    EXPECT_EQ(Folder, C.Cleaned());
    EXPECT_EQ(Dialogs.Texts(), C.Texts(Folder));
    EXPECT_EQ(IsExistingFolder(Folder), C.Result == 0);
    EXPECT_TRUE(Dialogs.ScriptUsedUp());
    for (const RecordedBox& Box : Dialogs.Boxes) {
      if (Box.Request.Buttons == BoxButtons::YesNo) {
        EXPECT_EQ(Box.Request.Caption, "Confirm");
        EXPECT_EQ(Box.Request.Icon, BoxIcon::Question);
        EXPECT_EQ(Box.Request.DefaultButton, BoxAnswer::Yes);
      } else {
        EXPECT_EQ(Box.Request.Caption, "Error");
        EXPECT_EQ(Box.Request.Icon, BoxIcon::Error);
      }
    }
  }
}

TEST(Paths, ConfirmOverwriteAsksOnlyForExistingFiles) {
  ScriptedUserDialogs Dialogs;
  EXPECT_TRUE(ConfirmOverwrite(InHome("new.wav")));
  EXPECT_TRUE(Dialogs.Boxes.empty());
  Touch(InHome("old.wav"));
  Dialogs.AnswerNext(BoxAnswer::No);
  Dialogs.AnswerNext(BoxAnswer::Yes);
  EXPECT_FALSE(ConfirmOverwrite(InHome("old.wav")));
  EXPECT_TRUE(ConfirmOverwrite(InHome("old.wav")));
  ASSERT_EQ(Dialogs.Boxes.size(), 2u);
  const MessageBoxRequest& Asked = Dialogs.Boxes[0].Request;
  EXPECT_EQ(Asked.Text, "File\r\r" + InHome("old.wav") + "\r\rexists! Overwrite?");
  EXPECT_EQ(Asked.Caption, "Save");
  EXPECT_EQ(Asked.Icon, BoxIcon::Question);
  EXPECT_EQ(Asked.DefaultButton, BoxAnswer::No);
}

// Every save dialog goes through AskNewFileName: a name without its filter's extension
// gets it, before the overwrite question.
TEST(Paths, ASavedNameGetsItsFiltersExtension) {
  const struct {
    const char* Filter;
    const char* Typed;
    const char* Saved;
  } Cases[] = {
      {"Veltrone *.VT|*.VT", "bedroom-hum", "bedroom-hum.vt"},
      {"PNG image|*.png", "night-spectrum", "night-spectrum.png"},
      {"PNG image|*.png", "night.PNG", "night.PNG"},
      {"Wavefile *.wav|*.wav", "38.5 Hz", "38.5 Hz.wav"},
      {"Text|*.txt;*.text|All files|*.*", "notes.TEXT", "notes.TEXT"},
      {"Text|*.txt;*.text|All files|*.*", "notes", "notes.txt"},
      {"All files|*", "notes", "notes"},
      {"Text|*.txt", "folder", "folder"},  // an existing folder, for the writer to refuse
  };
  std::filesystem::create_directory(InHome("folder"));
  ScriptedUserDialogs Dialogs;
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Typed);
    Dialogs.ChooseFileNext(InHome(Case.Typed));
    EXPECT_EQ(AskNewFileName({FileDialogKind::Save, "Save", Case.Filter, {}, {}}), InHome(Case.Saved));
  }
  EXPECT_TRUE(Dialogs.Boxes.empty());

  Touch(InHome("old.wav"));
  Dialogs.ChooseFileNext(InHome("old"));
  Dialogs.AnswerNext(BoxAnswer::No);
  EXPECT_EQ(AskNewFileName({FileDialogKind::Save, "Save", "WAV file|*.wav", {}, {}}), std::nullopt);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Text, "File\r\r" + InHome("old.wav") + "\r\rexists! Overwrite?");
}

// A pipe, a device or a socket at the chosen name (or at the end of its link) is refused
// with a box that says so, without opening it: no save waits for a reader.
TEST(Paths, ASavedNameThatIsNoRegularFileIsRefused) {
  ASSERT_EQ(mkfifo(InHome("pipe.wav").c_str(), 0600), 0);
  fs::create_symlink(InHome("pipe.wav"), InHome("link.wav"));
  ScriptedUserDialogs Dialogs;
  for (const std::string Chosen : {InHome("pipe.wav"), InHome("link.wav"), std::string("/dev/null")}) {
    SCOPED_TRACE(Chosen);
    Dialogs.Boxes.clear();
    Dialogs.ChooseFileNext(Chosen);
    EXPECT_EQ(AskNewFileName({FileDialogKind::Save, "Save", "All files|*", {}, {}}), std::nullopt);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Request.Text,
              Chosen + "\r\ris not a file but a pipe, a device or a socket, so nothing can be "
                       "saved under this name.\r\rChoose another name.");
    EXPECT_EQ(Dialogs.Boxes[0].Request.Caption, "Save");
    EXPECT_EQ(Dialogs.Boxes[0].Request.Icon, BoxIcon::Error);
  }
  EXPECT_TRUE(fs::is_fifo(InHome("pipe.wav")));
}
