// SPDX-License-Identifier: GPL-3.0-or-later
// Measurement microphones' response files: the forms they come in, what is refused, and
// the response applied to the band levels, the spectrum and the calibration.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "analysis/EvidenceReport.h"
#include "analysis/MicrophoneCorrection.h"
#include "analysis/MicrophoneResponse.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/RecordingEvidence.h"
#include "analysis/ThirdOctaveBands.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;

namespace {

std::string CalibrationFile(const std::string& Text, const char* Name = "mic.txt") {
  const std::string Path = TestHomeFolder() + "/" + Name;
  WriteWholeFile(Path, Text);
  return Path;
}

struct FormCase {
  const char* Name;
  const char* Text;
  size_t Points;
  double LowestHz, HighestHz;
  std::optional<double> DbfsAt94;
};

void PrintTo(const FormCase& Case, std::ostream* Out) { *Out << Case.Name; }

class MicrophoneFileForms : public testing::TestWithParam<FormCase> {};

TEST_P(MicrophoneFileForms, AreRead) {
  const FormCase& Case = GetParam();
  const Result<MicrophoneResponse> Read = ReadMicrophoneResponse(CalibrationFile(Case.Text));
  ASSERT_TRUE(Read.Ok()) << Read.Problem().Text;
  const MicrophoneResponse& Microphone = Read.Value();
  EXPECT_EQ(Microphone.Points.size(), Case.Points);
  EXPECT_EQ(Microphone.LowestHz(), Case.LowestHz);
  EXPECT_EQ(Microphone.HighestHz(), Case.HighestHz);
  ASSERT_EQ(Microphone.DbfsAt94.has_value(), Case.DbfsAt94.has_value());
  if (Case.DbfsAt94) EXPECT_DOUBLE_EQ(*Microphone.DbfsAt94, *Case.DbfsAt94);
  EXPECT_EQ(Microphone.FirstLine,
            std::string(Case.Text).substr(0, std::string(Case.Text).find_first_of("\r\n")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, MicrophoneFileForms,
    testing::Values(
        FormCase{
            "MiniDsp",
            "\"Sens Factor =-1.378dB, SERNO: 7000000\"\n10.054\t-2.1\n20.1\t-0.8\n19987\t-1.5\n", 3,
            10.054, 19987, -18 - 1.378},
        FormCase{"SensitivityInDbfs",
                 "* UMIK-1 sensitivity -19.4 dBFS @ 94 dB SPL\n5 -6 12.5\n1000 0 0\n", 2, 5, 1000,
                 -19.4},
        FormCase{"NinetyFourFirst", "# 94 dB SPL reads -21.25 dBFS\r\n20 0.5\r\n200 0.25\r\n", 2,
                 20, 200, -21.25},
        // A Dayton file's first line gives the analogue sensitivity in dBV: no calibration.
        FormCase{"DaytonDbv", "*1000Hz -40.3\n20,-0.3\n20000,1.1\n", 2, 20, 20000, std::nullopt},
        FormCase{"CommentsAndBlankLines",
                 "* made by a calibration service\n\n  # 0 degrees\n8;-9.5\n16;+1\n", 2, 8, 16,
                 std::nullopt}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MicrophoneFile, IsRefusedNamingTheFileAndTheLine) {
  const struct {
    const char* Text;
    const char* Reason;
  } Cases[] = {
      {"10 -1\n20 x\n", "line 2 is no frequency and response"},
      {"10 -1\n20 -1 0 7\n", "line 2 is no frequency and response"},
      {"20 -1\n10 -1\n", "line 2: the frequencies must rise from line to line"},
      {"0 -1\n", "line 1 gives no frequency above 0 Hz"},
      {"20 -300\n", "line 1 gives no frequency above 0 Hz with a response within ±100 dB"},
      {"* only a comment\n", "no line of frequency and response"},
  };
  for (const auto& Case : Cases) {
    const std::string Path = CalibrationFile(Case.Text);
    const Result<MicrophoneResponse> Read = ReadMicrophoneResponse(Path);
    ASSERT_FALSE(Read.Ok()) << Case.Text;
    EXPECT_EQ(Read.Problem().Text.rfind(Path + ": not a microphone calibration file (", 0), 0u)
        << Read.Problem().Text;
    EXPECT_THAT(Read.Problem().Text, HasSubstr(Case.Reason));
  }
  const Result<MicrophoneResponse> Missing = ReadMicrophoneResponse(TestHomeFolder() + "/none.txt");
  ASSERT_FALSE(Missing.Ok());
  EXPECT_EQ(Missing.Problem().Text,
            TestHomeFolder() + "/none.txt: cannot be read (No such file or directory).");
}

TEST(MicrophoneFile, InterpolatesOverLogFrequencyInsideItsRange) {
  const Result<MicrophoneResponse> Read =
      ReadMicrophoneResponse(CalibrationFile("10 -12\n40 -2\n100 0\n"));
  ASSERT_TRUE(Read.Ok());
  const MicrophoneResponse& Microphone = Read.Value();
  // 20 Hz lies half way from 10 to 40 Hz on a log scale.
  EXPECT_NEAR(*Microphone.ResponseAt(20), -7, 1e-12);
  EXPECT_NEAR(*Microphone.ResponseAt(63), -2 + 2 * std::log(63.0 / 40) / std::log(100.0 / 40),
              1e-12);
  EXPECT_EQ(*Microphone.ResponseAt(10), -12);
  EXPECT_EQ(*Microphone.ResponseAt(100), 0);
  EXPECT_FALSE(Microphone.ResponseAt(9.99));
  EXPECT_FALSE(Microphone.ResponseAt(100.01));
}

// A 10 Hz and a 40 Hz sine; the microphone rolls off by 12 dB at 10 Hz and its file ends
// at 100 Hz.
class CorrectedBands : public testing::Test {
 protected:
  void SetUp() override {
    Recording = TestHomeFolder() + "/two.wav";
    ASSERT_TRUE(WriteRecording(
        Recording, {20, 8000, {{{HumBands()[0].MidHz, 0.1}, {HumBands()[6].MidHz, 0.1}}}},
        Wav16()));
    const Result<MicrophoneResponse> Read =
        ReadMicrophoneResponse(CalibrationFile("10 -12\n40 0\n100 0\n"));
    ASSERT_TRUE(Read.Ok());
    Microphone = std::make_shared<const MicrophoneResponse>(Read.Value());
  }
  std::string Recording;
  std::shared_ptr<const MicrophoneResponse> Microphone;
};

TEST_F(CorrectedBands, RollOffRaisesTheBandAndBandsOutsideTheFileAreMarked) {
  const RecordingEvidence Plain = GatherEvidence(Recording, {});
  EvidenceRequest Request;
  Request.Microphone = Microphone;
  const RecordingEvidence Corrected = GatherEvidence(Recording, Request);
  ASSERT_TRUE(Plain.Ok() && Corrected.Ok()) << Plain.Error << Corrected.Error;
  const std::vector<ThirdOctaveBand>& Bands = HumBands();
  for (size_t B = 0; B < Bands.size(); ++B) {
    SCOPED_TRACE(Bands[B].Label());
    if (Bands[B].MidHz > 100) {
      EXPECT_TRUE(Corrected.OutsideMicrophoneRange(B));
      EXPECT_FALSE(Corrected.Bands.Measured[B]);
      continue;
    }
    // The response at the mid frequency, on the straight line over log frequency.
    const double Response =
        Bands[B].MidHz >= 40 ? 0 : -12 + 12 * std::log(Bands[B].MidHz / 10) / std::log(4.0);
    ASSERT_TRUE(Corrected.Bands.Measured[B]);
    EXPECT_NEAR(Corrected.Bands.Bands[B].LeqDb - Plain.Bands.Bands[B].LeqDb, -Response, 1e-3);
    // L90 is read from the Fast level's histogram of 0.05 dB bins.
    EXPECT_NEAR(Corrected.Bands.Bands[B].L90Db - Plain.Bands.Bands[B].L90Db, -Response, 0.05);
  }
  EXPECT_NEAR(Corrected.Bands.Bands[0].LeqDb - Plain.Bands.Bands[0].LeqDb, 12, 1e-3);
  const std::string Table = BandsAsText("two.wav", Corrected);
  EXPECT_THAT(Table, HasSubstr("\n       125   outside the microphone's calibrated range\n"));
  EXPECT_THAT(Table, HasSubstr("microphone response " + Microphone->Path +
                               " (first line: 10 -12), corrected at "
                               "each band's mid frequency from 10.0 to 100.0 Hz\n"));
  const std::string Json = BandsAsJson("two.wav", Corrected);
  EXPECT_THAT(Json, HasSubstr("\"band_hz\": 125, \"leq_db\": null"));
  EXPECT_THAT(Json, HasSubstr("\"outside_calibrated_range_hz\": [125, 160, 200]}"));
}

TEST_F(CorrectedBands, TheSpectrumIsCorrectedBeforeThePeaksAreFound) {
  PeakSearch Search;
  Search.FromHz = 20;
  Search.ToHz = 200;
  const RecordingAnalysis Plain = AnalyseFile(Recording, Search);
  const RecordingAnalysis Corrected = AnalyseFile(Recording, Search, {}, Microphone.get());
  ASSERT_FALSE(Plain.Peaks.empty());
  ASSERT_FALSE(Corrected.Peaks.empty());
  EXPECT_EQ(Plain.Spectrum.LevelDb.size(), Corrected.Spectrum.LevelDb.size());
  for (size_t Bin = 0; Bin < Plain.Spectrum.LevelDb.size(); ++Bin) {
    const double Hz = Plain.Spectrum.FrequencyOf(static_cast<double>(Bin));
    const double Response = Hz < 10 || Hz > 100 ? 0
                            : Hz >= 40          ? 0
                                                : -12 + 12 * std::log(Hz / 10) / std::log(4.0);
    ASSERT_NEAR(Corrected.Spectrum.LevelDb[Bin] - Plain.Spectrum.LevelDb[Bin], -Response, 1e-3)
        << Hz << " Hz";
  }
  // The peak between its bins moves by a slope's share of a bin at most.
  EXPECT_NEAR(Corrected.Peaks[0].FrequencyHz, Plain.Peaks[0].FrequencyHz,
              Plain.Spectrum.BinHz / 100);
  EXPECT_THAT(Corrected.Notes,
              testing::Contains(HasSubstr("the spectrum above 100.0 Hz lies outside the "
                                          "microphone's calibrated range")));
}

TEST(MicrophoneCalibration, TheSensitivityCalibratesUnlessACalibrationIsGiven) {
  const std::string Hum = TestHomeFolder() + "/hum.wav";
  ASSERT_TRUE(WriteRecording(Hum, {20, 8000, {{{HumBands()[5].MidHz, 0.1}}}}, Wav16()));
  const std::string File =
      CalibrationFile("\"Sens Factor =-1.378dB, SERNO: 7000000\"\n5 0\n1000 0\n");
  // 94 dB SPL reads -19.378 dBFS, so a 0 dBFS sine is 113.378 dB SPL and a -20 dBFS one 93.4.
  ProgramOutcome Run =
      RunProgram(VELTRONE_ANALYSE_PROGRAM, {"--bands", "--mic-calibration", File, Hum});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
  EXPECT_THAT(Run.Out, HasSubstr("levels in dB SPL (a 0 dBFS sine is 113.4 dB SPL)"));
  EXPECT_THAT(Run.Out, HasSubstr("\n      31.5    93.4"));
  Run = RunProgram(VELTRONE_ANALYSE_PROGRAM,
                   {"--bands", "--calibration", "100", "--mic-calibration", File, Hum});
  EXPECT_THAT(Run.Out, HasSubstr("levels in dB SPL (a 0 dBFS sine is 100.0 dB SPL)"));
  Run = RunProgram(VELTRONE_ANALYSE_PROGRAM,
                   {"--bands", "--mic-calibration", TestHomeFolder() + "/none.txt", Hum});
  EXPECT_EQ(Run.ExitCode, 1);
  EXPECT_EQ(Run.Out, "");
  EXPECT_EQ(Run.Err, "veltrone-analyse: " + TestHomeFolder() +
                         "/none.txt: cannot be read (No such file or directory).\n");
}

}  // namespace
