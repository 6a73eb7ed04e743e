// veltrone-report as a user runs it: the PDF read back with pdftotext, the HTML file, and
// the errors of unreadable inputs and an unwritable report.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <regex>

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
  // The beat finder's table (its heading set with the "fi" ligature, which pdftotext keeps;
  // its narrow cells wrapped).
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

TEST(ReportCommandLine, HtmlIsOneFileWithItsFiguresInside) {
  const ReportCase Case;
  const std::string Html = TestHomeFolder() + "/report.html";
  const ProgramOutcome Run =
      RunProgram(Program, {"-o", Html, "--recording", Case.Recording, "--protocol", Case.Protocol, "--calibration", "75"});
  ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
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
