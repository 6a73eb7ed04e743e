// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real veltrone-analyse.

#include <sys/wait.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;
using testing::MatchesRegex;

namespace {

ProgramOutcome RunAnalyse(const std::vector<std::string>& Args) {
  return RunProgram(VELTRONE_ANALYSE_PROGRAM, Args);
}

class AnalyseCommandLine : public testing::Test {
 protected:
  void SetUp() override {
    Hum = TestHomeFolder() + "/hum.wav";
    // Below the two tones lie the harmonics of the 16-bit rounding, near -110 dBFS.
    ASSERT_TRUE(WriteRecording(Hum, {10, 8000, {{{50, 0.1}, {100, 0.01}, {700, 0.5}}}}, Wav16()));
  }
  std::string Hum;
};

TEST_F(AnalyseCommandLine, TsvHasTheHeaderAndOneLinePerPeakStrongestFirst) {
  const ProgramOutcome Run = RunAnalyse({"--format", "tsv", "--top", "2", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Err, "");  // no progress line when standard error is not a terminal
  EXPECT_THAT(Run.Out, MatchesRegex("file\tfrequency_hz\tlevel_dbfs\tprominence_db\n" + Hum +
                                    "\t50\\.00\t-20\\.0\t[0-9]+\\.[0-9]\n" + Hum +
                                    "\t100\\.00\t-40\\.0\t[0-9]+\\.[0-9]\n"));
}

TEST_F(AnalyseCommandLine, TabsAndLineBreaksInANameKeepTheTsvColumns) {
  const std::string Odd = TestHomeFolder() + "/night\tone\nand\rtwo.wav";
  std::filesystem::copy_file(Hum, Odd);
  const std::string Shown = TestHomeFolder() + "/night one and two.wav";
  const std::vector<std::string> Cases[] = {{"--top", "2"}, {"--bands"}, {"--interval", "5"}};
  for (const std::vector<std::string>& Options : Cases) {
    std::vector<std::string> Args = Options;
    Args.insert(Args.end(), {"--format", "tsv", Odd});
    const ProgramOutcome Run = RunAnalyse(Args);
    ASSERT_EQ(Run.ExitCode, 0) << Run.Err;
    std::istringstream Lines(Run.Out);
    std::string Line;
    std::getline(Lines, Line);  // the header: as many tabs as every line
    const auto Tabs = std::count(Line.begin(), Line.end(), '\t');
    int Rows = 0;
    while (std::getline(Lines, Line)) {
      ++Rows;
      EXPECT_EQ(std::count(Line.begin(), Line.end(), '\t'), Tabs) << Line;
      EXPECT_EQ(Line.rfind(Shown + "\t", 0), 0u) << Line;
      EXPECT_EQ(Line.find('\r'), std::string::npos) << Line;
    }
    EXPECT_GE(Rows, 2) << Options[0];
  }
}

// Standard input is copied into a temporary file (the readers seek), removed at the end.
TEST_F(AnalyseCommandLine, AMinusReadsARecordingFromStandardInput) {
  const std::string Temporary = TestHomeFolder() + "/tmp";
  std::filesystem::create_directory(Temporary);
  const char* Before = std::getenv("TMPDIR");
  const std::string Kept = Before ? Before : "";
  setenv("TMPDIR", Temporary.c_str(), 1);
  for (const std::vector<std::string>& Options : {std::vector<std::string>{"--top", "2"}, {"--bands"}}) {
    std::vector<std::string> Named = Options, Piped = Options;
    Named.insert(Named.end(), {"--format", "tsv", Hum});
    Piped.insert(Piped.end(), {"--format", "tsv", "-"});
    const ProgramOutcome FromFile = RunAnalyse(Named);
    const ProgramOutcome FromInput = RunProgram(VELTRONE_ANALYSE_PROGRAM, Piped, Hum);
    EXPECT_EQ(FromInput.ExitCode, 0) << FromInput.Err;
    std::string Expected = FromFile.Out;
    for (size_t At = Expected.find(Hum); At != std::string::npos; At = Expected.find(Hum, At))
      Expected.replace(At, Hum.size(), "-");
    EXPECT_EQ(FromInput.Out, Expected) << Options[0];
    EXPECT_TRUE(std::filesystem::is_empty(Temporary)) << "the copy is removed";
  }
  if (Before) setenv("TMPDIR", Kept.c_str(), 1);
  else unsetenv("TMPDIR");
  const ProgramOutcome Both = RunAnalyse({"--bands", "--diary", "-", "-"});
  EXPECT_EQ(Both.ExitCode, 2);
  EXPECT_THAT(Both.Err, HasSubstr("standard input"));
}

TEST_F(AnalyseCommandLine, BandTopAndJson) {
  const ProgramOutcome Run =
      RunAnalyse({"--from", "80", "--to", "800", "--top", "1", "--format", "json", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, MatchesRegex("\\{\n  \"files\": \\[\n    \\{\"file\": \"" + Hum +
                                    "\", \"sample_rate_hz\": 8000, \"seconds\": 10\\.000, "
                                    "\"resolution_hz\": [0-9.]+, \"peaks\": \\[\\{\"frequency_hz\": "
                                    "700\\.00, \"level_dbfs\": -6\\.0, \"prominence_db\": [0-9.]+, "
                                    "\"name\": \"\"\\}\\]\\}\n  \\]\n\\}\n"));
}

TEST_F(AnalyseCommandLine, TextNamesTheFileAndItsPeaks) {
  const ProgramOutcome Run = RunAnalyse({Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr(Hum + ": 10.0 s at 8000 Hz, resolution 0.300 Hz\n"));
  EXPECT_THAT(Run.Out, HasSubstr("     50.00 Hz    -20.0 dBFS"));
}

TEST_F(AnalyseCommandLine, MoreWindowsAveragedGiveACoarserResolution) {
  const ProgramOutcome Run = RunAnalyse({"--windows", "11", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr(Hum + ": 10.0 s at 8000 Hz, resolution 0.600 Hz\n"));
  EXPECT_THAT(Run.Out, HasSubstr("     50.00 Hz    -20.0 dBFS"));
}

TEST_F(AnalyseCommandLine, AFileThatFailsIsNamedAndTheNextOneGoesOn) {
  const std::string Bad = TestHomeFolder() + "/notes.txt";
  WriteWholeFile(Bad, "no sound here");
  const ProgramOutcome Run = RunAnalyse({"--format", "tsv", Bad, Hum});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_THAT(Run.Err, HasSubstr("veltrone-analyse: " + Bad + ": not a readable recording"));
  EXPECT_THAT(Run.Out, HasSubstr(Hum + "\t50.00\t-20.0\t"));
}

// Broken MP3 files: one line of ours each on standard error, none of the decoder's own.
TEST_F(AnalyseCommandLine, ABrokenMp3IsNotAReadableRecordingAndTheDecoderStaysQuiet) {
  std::string OneFrame = "\xff\xfb\x90\x64";
  for (int I = 0; I < 400; ++I) OneFrame += static_cast<char>(I * 7919 % 251);
  std::string Resyncing = OneFrame + std::string(4000, '\0') + OneFrame;
  for (int I = 0; I < 20000; ++I) Resyncing += static_cast<char>(I * 104729 % 256);
  for (const std::string& Bytes : {OneFrame, Resyncing}) {
    const std::string Mp3 = TestHomeFolder() + "/broken.mp3";
    WriteWholeFile(Mp3, Bytes);
    const ProgramOutcome Run = RunAnalyse({"--format", "tsv", Mp3});
    EXPECT_EQ(Run.ExitCode, 1);
    EXPECT_EQ(Run.Err, "veltrone-analyse: " + Mp3 +
                           ": not a readable recording (its content is damaged or of a format "
                           "that cannot be read).\n");
  }
}

TEST_F(AnalyseCommandLine, WrongCommandLinesExitWith2) {
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{}, {"--format", "xml", Hum}, {"--from", "500", "--to", "10", Hum},
        {"--top", "0", Hum}, {"--from", "-1", Hum}, {"--color", Hum}, {"--to", "nan", Hum},
        {"--from", "nan", Hum}, {"--to", "inf", Hum}, {"--from", "-inf", Hum},
        {"--windows", "0", Hum}, {"--windows", "101", Hum},
        {"--from", "0", "--to", "0.001", Hum}, {"--from", "0", "--to", "1e-12", Hum}}) {
    const ProgramOutcome Run = RunAnalyse(Args);
    EXPECT_EQ(Run.ExitCode, 2) << testing::PrintToString(Args);
    EXPECT_NE(Run.Err, "");
    EXPECT_EQ(Run.Out, "");
  }
}

// A limit is named readably, not as a number of hundreds of digits.
TEST_F(AnalyseCommandLine, BandLimitsAreNamedReadably) {
  const ProgramOutcome Run = RunAnalyse({"--to", "nan", Hum});
  EXPECT_EQ(Run.ExitCode, 2);
  EXPECT_THAT(Run.Err, HasSubstr("--to: must be a number of hertz, not nan"));
  const ProgramOutcome Negative = RunAnalyse({"--from", "-1", Hum});
  EXPECT_THAT(Negative.Err, HasSubstr("--from: must be 0 or more Hz, not -1"));
  EXPECT_LT(Negative.Err.size(), 200u);
  const ProgramOutcome Narrow = RunAnalyse({"--from", "40", "--to", "40.5", Hum});
  EXPECT_THAT(Narrow.Err, HasSubstr("--to: must lie at least 1 Hz above --from"));
}

// A band above half the sample rate is cut there, with a note.
TEST_F(AnalyseCommandLine, ABandAboveTheRecordingIsCutWithANote) {
  const ProgramOutcome Run = RunAnalyse({"--to", "1e308", "--format", "tsv", "--top", "1", Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_EQ(Run.Err, "veltrone-analyse: " + Hum + ": The band is cut at 4000 Hz, half the sample rate.\n");
  EXPECT_THAT(Run.Out, HasSubstr(Hum + "\t700.00\t-6.0\t"));
}

// A file name that is not UTF-8 is escaped as veltrone-results escapes it.
TEST_F(AnalyseCommandLine, JsonEscapesAFileNameThatIsNotUtf8) {
  const std::string Odd = TestHomeFolder() + "/hum\xff\xfe.wav";
  std::filesystem::copy_file(Hum, Odd);
  const ProgramOutcome Run = RunAnalyse({"--format", "json", "--top", "1", Odd});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr("{\"file\": \"" + TestHomeFolder() + "/hum\\ufffd\\ufffd.wav\""));
}

}  // namespace
