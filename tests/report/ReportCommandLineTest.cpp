// veltrone-report as a user runs it: the PDF read back with pdftotext, the HTML file, and
// the errors of unreadable inputs and an unwritable report.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

#include "tests/report/ReportFixture.h"
#include "tests/testkit/RunProgram.h"

namespace {

const std::string Program = VELTRONE_REPORT_PROGRAM;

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
  EXPECT_EQ(Text.find(TestHomeFolder()), std::string::npos) << "the user's folder in the report";
}

TEST(ReportCommandLine, HtmlIsOneFileWithItsFiguresInside) {
  const ReportCase Case;
  const std::string Html = TestHomeFolder() + "/report.html";
  const ProgramOutcome Run =
      RunProgram(Program, {"-o", Html, "--recording", Case.Recording, "--protocol", Case.Protocol, "--calibration", "75"});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
  const std::string Text = ReadWholeFile(Html);
  EXPECT_NE(Text.find("exceed the reference curve by"), std::string::npos);
  // The spectrum and the band over time, each inside the file as a PNG picture.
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
  EXPECT_EQ(Pictures, 2);
  EXPECT_EQ(Text.find("src=\"figure"), std::string::npos);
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
      {{"-o", Home + "/no/r.pdf", "--protocol", Case.Protocol}, 1, "the folder does not exist"},
      {{"-o", Home + "/folder.pdf", "--protocol", Case.Protocol}, 1, "Could not write the report"},
      {{"-o", Home + "/r.pdf", "--protocol", Case.Protocol, "--start", "yesterday"}, 2, "--start"},
      {{"-o", Home + "/r.pdf"}, 2, "at least one protocol or recording"},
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
