// SPDX-License-Identifier: GPL-3.0-or-later
// veltrone-report as a user runs it: the PDF read back with pdftotext, the HTML file, and
// the errors of unreadable inputs and an unwritable report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <regex>
#include <sstream>

#include "diary/DiaryEntry.h"
#include "analysis/RecordingWriter.h"
#include "tests/analysis/EncodedRecording.h"
#include "tests/report/ReportFixture.h"
#include "tests/testkit/RunProgram.h"

namespace {

const std::string Program = VELTRONE_REPORT_PROGRAM;

// The program runs without LeakSanitizer's check at its exit: started from this test (and
// from it alone), the sanitizer's own tracer dies of SIGSEGV while it stops the program's
// threads ("Tracer caught signal 11"), which is no leak of ours. The report's code is
// checked for leaks where the report dialog's tests run it in-process. The sanitizer reads
// its options when a program starts, so this test itself keeps the check.
const bool LeakCheckOffForTheProgram = setenv("ASAN_OPTIONS", "detect_leaks=0", 1) == 0;

// The text of a PDF with every run of white space as one blank.
std::string PdfText(const std::string& Pdf) {
  const std::string Text = TestHomeFolder() + "/report.txt";
  EXPECT_EQ(std::system(("pdftotext " + ShellQuoted(Pdf) + " " + ShellQuoted(Text)).c_str()), 0);
  return std::regex_replace(ReadWholeFile(Text), std::regex("\\s+"), " ");
}

TEST(ReportCommandLine, SummaryTellsTheExceedingBandAndWhatTheCalibrationAllows) {
  const ReportCase Case;
  const std::string Pdf = TestHomeFolder() + "/report.pdf";
  // The 40 Hz tone in SPL minus the curve there.
  const double Excess = ReportCase::ToneDbfs + 75 - ReportCase::ReferenceAt40Hz;
  struct Calibrated {
    std::vector<std::string> Args;
    std::string Expected;
  };
  const Calibrated Cases[] = {
      {{"--calibration", "75"}, "The levels in the 40 Hz band exceed the reference curve by ([0-9.]+) dB \\(night.wav\\)"},
      {{"--calibration", "60"}, "In no band do the levels exceed the reference curve."},
      {{}, "The recordings are not calibrated, so their levels are not compared with the reference curve."},
  };
  for (const Calibrated& C : Cases) {
    std::vector<std::string> Args{"-o", Pdf, "--protocol", Case.Protocol, "--recording", Case.Recording};
    Args.insert(Args.end(), C.Args.begin(), C.Args.end());
    const ProgramOutcome Run = RunProgram(Program, Args);
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    const std::string Text = PdfText(Pdf);
    std::smatch Found;
    ASSERT_TRUE(std::regex_search(Text, Found, std::regex(C.Expected))) << C.Expected << " in\n" << Text;
    if (Found.size() > 1) {
      EXPECT_NEAR(std::stod(Found[1]), Excess, 0.3) << Found[0];
    }
    EXPECT_NE(Text.find("3 matches by ear in 1 protocol have a median of 40.00 Hz"), std::string::npos) << Text;
    EXPECT_NE(Text.find("The strongest peak in the spectrum of night.wav lies at 40.0"), std::string::npos) << Text;
    EXPECT_NE(Text.find("What the measurement can and cannot show"), std::string::npos);
  }
}

TEST(ReportCommandLine, HoldsWhatTheUserTypedAndNoFolderOfTheirs) {
  const ReportCase Case;
  const std::string Pdf = TestHomeFolder() + "/report.pdf";
  const ProgramOutcome Run = RunProgram(Program, {"-o", Pdf, "--recording", Case.Recording, "--protocol", Case.Protocol,
                                                  "--name", "Ann Example", "--address", "1 Hum Lane, Leeds",
                                                  "--start", "2026-12-16T23:00:00"});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
  const std::string Text = PdfText(Pdf);
  EXPECT_NE(Text.find("Name: Ann Example"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Address: 1 Hum Lane, Leeds"), std::string::npos) << Text;
  EXPECT_NE(Text.find("night.wav: 2026-12-16 23:00:00 to 2026-12-16 23:00:08"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Octave checks"), std::string::npos) << Text;
  // The beat finder's table (its narrow cells wrapped).
  EXPECT_NE(Text.find("Beats arise only where both are sounds in the air"), std::string::npos) << Text;
  EXPECT_NE(Text.find("beats stopped at 40.02"), std::string::npos) << Text;
  EXPECT_EQ(Text.find(TestHomeFolder()), std::string::npos) << "the user's folder in the report";
}

// Five minutes from 23:00 UTC, the 40 Hz tone (55 dB SPL) on in the second and fourth;
// the diary notes it heard exactly then. Its per-minute levels follow the diary perfectly
// (r = 1), and its Leq over the recording, 55 dB + 10 lg(2/5), lies 2 dB above the curve.
TEST(ReportCommandLine, LevelsThatFollowTheDiaryAreSaidToInTheSummary) {
  setenv("TZ", "UTC", 1);
  const std::string Home = TestHomeFolder();
  constexpr int Rate = 2000;
  // White noise puts about 25 dB SPL into the 40 Hz band (and less than the curve into the
  // higher, wider bands), so that the filter's ringing
  // after the tone ends is lost in it and every quiet minute reads alike.
  std::mt19937 Generator(7);
  std::normal_distribution<double> Noise(0, 0.023);
  std::vector<float> Samples(5 * 60 * Rate);
  for (size_t I = 0; I < Samples.size(); ++I) {
    const size_t Minute = I / (60 * Rate);
    const double Tone = Minute == 1 || Minute == 3 ? 0.1 * std::sin(2 * M_PI * 40 * static_cast<double>(I) / Rate) : 0;
    Samples[I] = static_cast<float>(Tone + Noise(Generator));
  }
  WriteFloatWav(Home + "/diary.wav", Samples, Rate);
  WriteWholeFile(Home + "/HumDiary.tsv",
                 "time\theard\tplace\tnote\n"
                 "2026-12-16T23:00:10+00:00\t0\tbedroom\t\n2026-12-16T23:01:10+00:00\t3\tbedroom\tdrone\n"
                 "2026-12-16T23:02:10+00:00\t0\tbedroom\t\n2026-12-16T23:03:10+00:00\t3\tkitchen\t\n"
                 "2026-12-16T23:04:10+00:00\t0\tbedroom\t\n");
  const std::string Pdf = Home + "/report.pdf";
  const ProgramOutcome Run = RunProgram(Program, {"-o", Pdf, "--recording", Home + "/diary.wav", "--diary", Home + "/HumDiary.tsv",
                                                  "--start", "2026-12-16T23:00:00", "--calibration", "75"});
  unsetenv("TZ");
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
  const std::string Text = PdfText(Pdf);
  std::smatch Found;
  ASSERT_TRUE(std::regex_search(
      Text, Found,
      std::regex("The levels in the 40 Hz band exceed the reference curve by ([0-9.]+) dB \\(diary.wav\\) and rise and "
                 "fall with the diary, r = ([0-9.]+)\\.")))
      << Text;
  EXPECT_NEAR(std::stod(Found[1]), ReportCase::ToneDbfs + 75 - ReportCase::ReferenceAt40Hz + 10 * std::log10(2.0 / 5), 0.3);
  EXPECT_EQ(Found[2], "1.00");
  EXPECT_NE(Text.find("5 entries in HumDiary.tsv"), std::string::npos) << Text;
  EXPECT_NE(Text.find("2026-12-16T23:01:10+00:00 3 clear bedroom drone"), std::string::npos) << Text;
}

// The HTML report of the small case, calibrated; its path.
std::string WriteHtmlReport() {
  const ReportCase Case;
  const std::string Html = TestHomeFolder() + "/report.html";
  const ProgramOutcome Run =
      RunProgram(Program, {"-o", Html, "--recording", Case.Recording, "--protocol", Case.Protocol, "--calibration", "75"});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  return Html;
}

TEST(ReportCommandLine, HtmlIsOneFileWithItsFiguresInside) {
  const std::string Html = WriteHtmlReport();
  const std::string Text = ReadWholeFile(Html);
  EXPECT_NE(Text.find("exceed the reference curve by"), std::string::npos);
  // The two plots of the matches, the spectrum and the band over time, each inside the
  // file as a PNG picture.
  const std::string Embedded = "<img src=\"data:image/png;base64,";
  int Pictures = 0;
  for (size_t At = Text.find(Embedded); At != std::string::npos; At = Text.find(Embedded, At + 1)) {
    const size_t Start = At + Embedded.size();
    const size_t End = Text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=", Start);
    EXPECT_GT(End - Start, 1000u);
    EXPECT_EQ(Text.substr(Start, 12), "iVBORw0KGgoA") << "the PNG signature";
    EXPECT_EQ(Text[End], '"');
    ++Pictures;
  }
  EXPECT_EQ(Pictures, 4);
  EXPECT_EQ(Text.find("src=\"figure"), std::string::npos);
}

// What a shell command printed on its standard output.
std::string CommandOutput(const std::string& Command) {
  const std::string Output = TestHomeFolder() + "/command.txt";
  EXPECT_EQ(std::system((Command + " >" + ShellQuoted(Output) + " 2>&1").c_str()), 0) << Command;
  return ReadWholeFile(Output);
}

TEST(ReportCommandLine, HtmlIsValidHtml5InEnglishWithATextForEveryFigure) {
  const std::string Html = WriteHtmlReport();
  // The file without the pictures' data, which is too long for std::regex.
  std::string Text = ReadWholeFile(Html);
  const std::string Data = "data:image/png;base64,";
  for (size_t At = Text.find(Data); At != std::string::npos; At = Text.find(Data, At + 1))
    Text.erase(At + Data.size(), Text.find('"', At) - At - Data.size());
  EXPECT_EQ(Text.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u) << Text.substr(0, 200);
  const std::regex Image("<img [^>]*>");
  int Images = 0;
  for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Image); It != std::sregex_iterator(); ++It, ++Images)
    EXPECT_TRUE(std::regex_search(It->str(), std::regex(R"( alt="[^"]{10,}")"))) << "no text for a figure";
  EXPECT_EQ(Images, 4);
  // Attributes that HTML5 made obsolete in favour of style sheets.
  std::smatch Obsolete;
  EXPECT_FALSE(std::regex_search(Text, Obsolete, std::regex(R"(<[^>]* (align|bgcolor|border|cellpadding|cellspacing|valign)=)")))
      << Obsolete.str();

  const int Checked = std::system(("bash " + ShellQuoted(VELTRONE_HTML5_CHECK) + " " + ShellQuoted(Html) + " >" +
                                   ShellQuoted(TestHomeFolder() + "/check.txt") + " 2>&1").c_str());
  const std::string Found = ReadWholeFile(TestHomeFolder() + "/check.txt");
  if (WIFEXITED(Checked) && WEXITSTATUS(Checked) == 77) GTEST_SKIP() << Found;
  EXPECT_EQ(Checked, 0) << Found;
}

TEST(ReportCommandLine, PdfSaysWhatItIsAndItsTextReadsBackWithoutLigatures) {
  const ReportCase Case;
  const std::string Flac = TestHomeFolder() + "/office.flac";
  SyntheticRecording Office;
  Office.Seconds = 4;
  Office.SampleRate = 8000;
  Office.Channels = {{{50, 0.1}}};
  ASSERT_TRUE(WriteRecording(Flac, Office, Flac16()));
  const std::string Pdf = TestHomeFolder() + "/report.pdf";
  const ProgramOutcome Run = RunProgram(Program, {"-o", Pdf, "--recording", Flac, "--protocol", Case.Protocol});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;

  const std::string Info = CommandOutput("pdfinfo " + ShellQuoted(Pdf));
  EXPECT_THAT(Info, testing::ContainsRegex("Title: +Low-frequency noise: report of measurements\n"));
  EXPECT_THAT(Info, testing::ContainsRegex("Subject: +A low-frequency hum: the frequencies matched by ear"));
  EXPECT_THAT(Info, testing::ContainsRegex("Creator: +Veltrone 0\\.65\n"));
  EXPECT_THAT(Info, testing::Not(testing::HasSubstr("Error"))) << "a cross-reference that does not hold";

  if (std::system("command -v qpdf >/dev/null") == 0) {
    EXPECT_THAT(CommandOutput("qpdf --check " + ShellQuoted(Pdf)), testing::HasSubstr("No syntax or stream encoding errors"));
    // The embedded font programs are subsets: far smaller than DejaVu Sans, about 700 KB whole.
    const std::string Objects = CommandOutput("qpdf --json " + ShellQuoted(Pdf));
    const std::regex FontLength(R"("/Length1": (\d+))");
    int FontPrograms = 0;
    for (auto It = std::sregex_iterator(Objects.begin(), Objects.end(), FontLength);
         It != std::sregex_iterator(); ++It, ++FontPrograms)
      EXPECT_LT(std::stoi((*It)[1]), 100000) << "a font embedded whole";
    EXPECT_GT(FontPrograms, 0) << "no embedded font program";
    const std::string Trailer = CommandOutput("qpdf --show-object=trailer " + ShellQuoted(Pdf));
    std::smatch Root;
    ASSERT_TRUE(std::regex_search(Trailer, Root, std::regex(R"(/Root (\d+) 0 R)"))) << Trailer;
    EXPECT_THAT(CommandOutput("qpdf --show-object=" + Root[1].str() + " " + ShellQuoted(Pdf)),
                testing::HasSubstr("/Lang (en)"));
  }
  // Every font is embedded.
  const std::string Fonts = CommandOutput("pdffonts " + ShellQuoted(Pdf));
  std::istringstream Lines(Fonts);
  int FontCount = 0;
  for (std::string Line; std::getline(Lines, Line);) {
    if (Line.rfind("name", 0) == 0 || Line.rfind("---", 0) == 0) continue;
    ++FontCount;
    EXPECT_THAT(Line, testing::ContainsRegex(" yes +(yes|no) +yes ")) << "a font not embedded: " << Line;
  }
  EXPECT_GT(FontCount, 0) << Fonts;

  // The file name and the words with "fi", "fl" and "ffi" as they were written.
  const std::string Text = PdfText(Pdf);
  EXPECT_NE(Text.find("office.flac"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Beat finder"), std::string::npos) << Text;
  for (const char* Ligature : {"\uFB00", "\uFB01", "\uFB02", "\uFB03", "\uFB04"})
    EXPECT_EQ(Text.find(Ligature), std::string::npos) << "a ligature in the text";
}

// A report named like one of its inputs (or a link to it, or the same name written
// otherwise) would replace it: refused, the input left as it was.
TEST(ReportCommandLine, TheReportNeverReplacesItsOwnInput) {
  const ReportCase Case;
  const std::string Home = TestHomeFolder();
  const std::string Diary = Home + "/diary.tsv";
  WriteWholeFile(Diary, "time\theard\tplace\tnote\n2026-12-16T23:05:00+01:00\t3\tbedroom\t\n");
  std::filesystem::create_symlink(Case.Protocol, Home + "/link.pdf");
  const std::string Recording = ReadWholeFile(Case.Recording);
  const std::string Protocol = ReadWholeFile(Case.Protocol);
  const std::string Inputs[][2] = {{Case.Recording, Case.Recording},
                                   {Home + "/./night.wav", Case.Recording},
                                   {Home + "/link.pdf", Case.Protocol},
                                   {Diary, Diary}};
  for (const auto& [Out, Input] : Inputs) {
    const ProgramOutcome Run = RunProgram(Program, {"-o", Out, "--recording", Case.Recording, "--protocol",
                                                    Case.Protocol, "--diary", Diary, "--start", "2026-12-16T23:00:00"});
    EXPECT_EQ(Run.ExitCode, 1) << Out;
    EXPECT_NE(Run.Err.find("This is the file " + Input + ", which the report reads; it stays as it is."),
              std::string::npos)
        << Run.Err;
  }
  EXPECT_EQ(ReadWholeFile(Case.Recording), Recording);
  EXPECT_EQ(ReadWholeFile(Case.Protocol), Protocol);
  EXPECT_NE(ReadWholeFile(Diary).find("bedroom"), std::string::npos);
}

// A diary of a year's entries (521,640, 15.6 MB): the report tables only those within the
// recording, at most 100 rows with a note, and counts the others; a few pages.
TEST(ReportCommandLine, ALongDiaryGivesAFewPages) {
  setenv("TZ", "UTC", 1);
  const ReportCase Case;
  const std::string Home = TestHomeFolder();
  constexpr int64_t Start = 1797462000;  // 2026-12-16T23:00:00Z, the recording's start
  constexpr int Inside = 300;            // within its 8 seconds
  constexpr int Total = 521640;
  std::string Diary = "time\theard\tplace\tnote\n";
  for (int I = 0; I < Total; ++I) {
    const int64_t At = I < Inside ? Start + 1 + I / 50 : Start + 3600 + 60 * static_cast<int64_t>(I);
    Diary += FormatDiaryTime(At, 0) + "\t" + std::to_string(I % 6) + "\t\t\n";
  }
  WriteWholeFile(Home + "/year.tsv", Diary);
  const std::string Pdf = Home + "/report.pdf";
  const ProgramOutcome Run = RunProgram(Program, {"-o", Pdf, "--recording", Case.Recording, "--diary", Home + "/year.tsv",
                                                  "--start", "2026-12-16T23:00:00"});
  unsetenv("TZ");
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
  const std::string Text = PdfText(Pdf);
  EXPECT_NE(Text.find("521640 entries in year.tsv. 300 of them lie within the recordings and are listed here; 521340 "
                      "lie outside them"),
            std::string::npos)
      << Text.substr(0, 3000);
  EXPECT_NE(Text.find("100 of 300 rows; the others are left out"), std::string::npos);
  const std::string Info = Home + "/info.txt";
  ASSERT_EQ(std::system(("pdfinfo " + ShellQuoted(Pdf) + " > " + ShellQuoted(Info)).c_str()), 0);
  std::smatch Pages;
  const std::string Said = ReadWholeFile(Info);
  ASSERT_TRUE(std::regex_search(Said, Pages, std::regex("Pages:\\s+([0-9]+)")));
  EXPECT_LE(std::stoi(Pages[1]), 6);
}

// --pack writes the evidence pack as the window does: its folder passes sha256sum -c, the
// archive lies beside it; a folder that exists (or "new/..") and a second run are refused.
TEST(ReportCommandLine, PackWritesTheEvidencePackWithTheSameRules) {
  const ReportCase Case;
  const std::string Home = TestHomeFolder();
  std::filesystem::create_directories(Home + "/new");
  const std::vector<std::string> Inputs{"--recording", Case.Recording, "--protocol", Case.Protocol, "--calibration", "75"};
  const auto Run = [&](const std::string& Folder) {
    std::vector<std::string> Args{"--pack", Folder};
    Args.insert(Args.end(), Inputs.begin(), Inputs.end());
    return RunProgram(Program, Args);
  };
  const ProgramOutcome Made = Run(Home + "/Evidence");
  ASSERT_EQ(Made.ExitCode, 0) << Made.Err;
  EXPECT_EQ(std::system(("cd " + ShellQuoted(Home + "/Evidence") + " && sha256sum --quiet -c SHA256SUMS").c_str()), 0);
  EXPECT_EQ(ReadWholeFile(Home + "/Evidence/recordings/night.wav"), ReadWholeFile(Case.Recording));
  EXPECT_EQ(ReadWholeFile(Home + "/Evidence/report.pdf").substr(0, 5), "%PDF-");
  EXPECT_NE(ReadWholeFile(Home + "/Evidence/manifest.json").find("\"calibration_db\": 75.00"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_regular_file(Home + "/Evidence.zip"));

  const std::string Zip = ReadWholeFile(Home + "/Evidence.zip");
  for (const auto& [Folder, Message] : std::vector<std::pair<std::string, std::string>>{
           {Home + "/Evidence", "Evidence.zip: it exists already"},
           {Home + "/new/..", "This names no new folder"},
           {Home + "/new", "It exists already"}}) {
    const ProgramOutcome Refused = Run(Folder);
    EXPECT_EQ(Refused.ExitCode, 1) << Folder;
    EXPECT_NE(Refused.Err.find(Message), std::string::npos) << Refused.Err;
  }
  EXPECT_EQ(ReadWholeFile(Home + "/Evidence.zip"), Zip);
  EXPECT_TRUE(std::filesystem::is_empty(Home + "/new"));
  EXPECT_FALSE(std::filesystem::exists(Home + "/new.zip"));
  EXPECT_EQ(RunProgram(Program, {"-o", Home + "/r.pdf", "--pack", Home + "/Other", "--protocol", Case.Protocol}).ExitCode, 2);
}

TEST(ReportCommandLine, UnreadableInputsAndUnwritableReportsFailClearlyAndWriteNothing) {
  const ReportCase Case;
  const std::string Home = TestHomeFolder();
  std::filesystem::create_directories(Home + "/folder.pdf");
  WriteWholeFile(Home + "/text.wav", "not a recording");
  struct Failing {
    std::vector<std::string> Args;
    int ExitCode;
    std::string Message;
  };
  const Failing Cases[] = {
      {{"-o", Home + "/r.pdf", "--protocol", Home + "/missing.txt"}, 1, "missing.txt: No such file or directory"},
      {{"-o", Home + "/r.pdf", "--recording", Home + "/text.wav"}, 1, "text.wav"},
      {{"-o", Home + "/r.pdf", "--protocol", Case.Protocol, "--diary", Home + "/no-diary.tsv"}, 1, "no-diary.tsv"},
      {{"-o", Home + "/no/r.pdf", "--protocol", Case.Protocol}, 1, "the folder does not exist"},
      {{"-o", Home + "/folder.pdf", "--protocol", Case.Protocol}, 1, "Could not write the report"},
      {{"-o", Home + "/r.pdf", "--protocol", Case.Protocol, "--start", "yesterday"}, 2, "--start"},
      {{"-o", Home + "/r.pdf"}, 2, "at least one protocol or recording"},
      {{"-o", Home + "/r.pdf", "--protocol", Case.Protocol, "--calibration", "1e70"}, 2, "--calibration"},
      {{"-o", Home + "/r.pdf", "--protocol", Case.Protocol, "--calibration", "1e308"}, 2, "--calibration"},
      {{"--protocol", Case.Protocol}, 2, "--output"},
  };
  for (const Failing& C : Cases) {
    const ProgramOutcome Run = RunProgram(Program, C.Args);
    EXPECT_EQ(Run.ExitCode, C.ExitCode) << C.Message;
    EXPECT_NE(Run.Err.find(C.Message), std::string::npos) << Run.Err;
    EXPECT_FALSE(std::filesystem::exists(Home + "/r.pdf")) << C.Message;
  }
}

}  // namespace

namespace {

// Asked to assess, the summary leads with the verdict over the seconds assessed, in the
// band of the matches' median, and the whole recording's level is no longer compared.
TEST(ReportCommandLine, AnAssessmentLeadsTheSummaryWithItsVerdict) {
  const ReportCase Case;
  const std::string Recording = TestHomeFolder() + "/two-minutes.wav";
  ASSERT_TRUE(WriteRecording(Recording, {120, 1000, {{{40, 0.1}}}, 0.0005}, Wav16()));
  const std::string Pdf = TestHomeFolder() + "/report.pdf";
  const ProgramOutcome Run =
      RunProgram(Program, {"-o", Pdf, "--protocol", Case.Protocol, "--recording", Recording, "--calibration", "75",
                           "--start", "2026-12-16T23:00:00+00:00", "--procedure", "uk"});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
  const std::string Text = PdfText(Pdf);
  EXPECT_NE(Text.find("two-minutes.wav: In the 40 Hz band, which holds the hum at 40.00 Hz (the median of the blind "
                      "matches), the Leq over 1 min 57 s in 1 period"),
            std::string::npos)
      << Text;
  EXPECT_TRUE(std::regex_search(Text, std::regex("is 55\\.0 dB SPL: (5\\.9|6\\.0) dB above the night-time limit of the UK "
                                                 "procedure \\(49\\.0 dB\\)\\.")))
      << Text;
  EXPECT_NE(Text.find("Caution: the time assessed is shorter than the 5 minutes"), std::string::npos);
  EXPECT_EQ(Text.find("exceed the reference curve"), std::string::npos);
}

// A phone's AAC recording of the case's hum, a night recorded from a named input and a
// measurement microphone's file with a sensitivity: the report reads them, is calibrated
// by the file and names it and the input.
TEST(ReportCommandLine, NamesTheMicrophoneFileAndReadsAPhoneRecording) {
  const ReportCase Case;
  SyntheticRecording Night48k;
  Night48k.Seconds = 8;
  Night48k.SampleRate = 48000;
  Night48k.Channels = {{{40, 0.1}}};
  Night48k.NoiseRms = 0.0005;
  const std::string Phone = TestHomeFolder() + "/phone.m4a";
  ASSERT_EQ(WriteAac(Phone, Night48k.Samples(), 1, Night48k.SampleRate, {"ipod"}), "");
  const std::string Microphone = TestHomeFolder() + "/umik.txt";
  WriteWholeFile(Microphone, "\"Sens Factor =-1.378dB, SERNO: 7000000\"\n10 -3\n20000 0\n");
  const std::string Digest = TestHomeFolder() + "/digest.txt";
  ASSERT_EQ(std::system(("sha256sum " + ShellQuoted(Microphone) + " > " + ShellQuoted(Digest)).c_str()), 0);
  const std::string Sha256 = ReadWholeFile(Digest).substr(0, 64);

  // A night the program recorded from a chosen input names it in its tags.
  std::string Night;
  {
    RecordingWriter Writer(TestHomeFolder(), {2026, 12, 16, 23, 0, 0}, 48000, "UMIK-1 USB");
    const std::vector<float> Samples = Night48k.Samples();
    ASSERT_TRUE(Writer.Append(Samples.data(), Samples.size()));
    ASSERT_TRUE(Writer.Close());
    Night = Writer.Path();
  }

  const std::string Html = TestHomeFolder() + "/report.html";
  const ProgramOutcome Run = RunProgram(
      Program, {"-o", Html, "--recording", Phone, "--recording", Night, "--mic-calibration", Microphone});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
  const std::string Text = ReadWholeFile(Html);
  EXPECT_NE(Text.find("Calibration: a sine at full scale (0 dBFS) reads 113.38 dB SPL (the microphone's "
                      "sensitivity)"),
            std::string::npos);
  EXPECT_NE(Text.find("Microphone response: " + Microphone + " (first line: &quot;Sens Factor =-1.378dB, SERNO: "
                      "7000000&quot;; SHA-256 " + Sha256 + "), from 10.0 to 20000.0 Hz"),
            std::string::npos);
  EXPECT_NE(Text.find("A lossy recording: levels above"), std::string::npos);
  EXPECT_NE(Text.find("Hz, recorded from UMIK-1 USB."), std::string::npos);
}

}  // namespace
