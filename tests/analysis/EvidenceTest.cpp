// SPDX-License-Identifier: GPL-3.0-or-later
// Calibration from a calibrator's tone, the start time of recordings, the spectrogram and
// its picture.

#include <sndfile.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis/BandLevelMeter.h"
#include "analysis/BandStatistics.h"
#include "analysis/CalibratorTone.h"
#include "analysis/RecordingClock.h"
#include "analysis/RecordingWriter.h"
#include "analysis/SoundFile.h"
#include "analysis/Spectrogram.h"
#include "analysis/SpectrogramPicture.h"
#include "support/PngImage.h"
#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/TestHome.h"

using testing::HasSubstr;

namespace {

struct CalibrationCase {
  const char* Name;
  SyntheticRecording Recording;
  double CalibratorDb;
  double OffsetDb;  // when accepted
  const char* Refusal;  // nullptr when accepted
};

void PrintTo(const CalibrationCase& Case, std::ostream* Out) { *Out << Case.Name; }

const CalibrationCase CalibrationCases[] = {
    // 94 dB SPL is the RMS level; peak amplitude 0.5 reads -6.02 dBFS: 0 dBFS is 100.02.
    {"Tone94dBAt1kHz", {8, 48000, {{{1000, 0.5}}}, 0.0005}, 94, 94 - 20 * std::log10(0.5), nullptr},
    {"Tone114dBAt250Hz", {8, 44100, {{{250, 0.1}}}}, 114, 134, nullptr},
    {"CalibratorsMayBeOffByAPercent", {6, 48000, {{{990, 0.3}}}}, 94, 94 - 20 * std::log10(0.3), nullptr},
    {"NoiseOnly", {8, 48000, {{}}, 0.1}, 94, 0, "no clear calibrator tone"},
    {"TwoTones", {8, 48000, {{{250, 0.2}, {1000, 0.2}}}}, 94, 0, "no clear calibrator tone"},
    {"ToneInLoudNoise", {8, 48000, {{{1000, 0.1}}}, 0.05}, 94, 0, "no clear calibrator tone"},
    {"AToneOfAnotherFrequency", {8, 48000, {{{440, 0.3}}}}, 94, 0, "no clear calibrator tone"},
    {"Clipped", {8, 48000, {{{1000, 1.2}}}}, 94, 0, "clips"},
    {"TooShort", {2, 48000, {{{1000, 0.3}}}}, 94, 0, "too short"},
    {"RateTooLow", {8, 1000, {{{250, 0.3}}}}, 94, 0, "sample rate is too low"},
};

class Calibration : public testing::TestWithParam<CalibrationCase> {};

TEST_P(Calibration, DerivesTheOffsetOrSaysWhyNot) {
  const CalibrationCase& Case = GetParam();
  const std::string Path = TestHomeFolder() + "/calibrator.wav";
  ASSERT_TRUE(WriteRecording(Path, Case.Recording, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  const CalibrationResult Result = CalibrateFromFile(Path, Case.CalibratorDb);
  if (Case.Refusal == nullptr) {
    EXPECT_TRUE(Result.Ok) << Result.Message;
    EXPECT_NEAR(Result.OffsetDb, Case.OffsetDb, 0.05);
  } else {
    EXPECT_FALSE(Result.Ok);
    EXPECT_THAT(Result.Message, HasSubstr(Case.Refusal));
  }
  EXPECT_THAT(Result.Message, testing::StartsWith(Path + ": "));
}

INSTANTIATE_TEST_SUITE_P(Recordings, Calibration, testing::ValuesIn(CalibrationCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A 1 kHz tone whose fifth second is silent, or 3 dB quieter: the refusal names the
// silent second, or the real spread.
TEST(Calibration, AnUnsteadyToneIsRefusedWithWhatWasFound) {
  constexpr int Rate = 48000;
  for (const double Fifth : {0.0, 0.5 / std::sqrt(2.0)}) {
    std::vector<float> Samples(8 * Rate);
    for (size_t I = 0; I < Samples.size(); ++I)
      Samples[I] = static_cast<float>((I / Rate == 4 ? Fifth : 0.5) * std::sin(2 * M_PI * 1000 * static_cast<double>(I) / Rate));
    const std::string Path = TestHomeFolder() + "/calibrator.wav";
    WriteFloatWav(Path, Samples, Rate);
    const CalibrationResult Result = CalibrateFromFile(Path, 94);
    EXPECT_FALSE(Result.Ok);
    EXPECT_THAT(Result.Message, HasSubstr(Fifth == 0 ? "the calibrator's tone stops: second 5 of the recording is silent"
                                                     : "its level varies by 3.0 dB"));
  }
}

// Calibrated by a 94 dB tone of amplitude 0.5, a 31.5 Hz sine of amplitude 0.05 (20 dB
// lower) is 74 dB SPL in its band: the calibrator and the bands agree on the convention.
TEST(Calibration, AndBandLevelsAgreeOnTheSoundPressure) {
  const std::string Path = TestHomeFolder() + "/calibrator.wav";
  ASSERT_TRUE(WriteRecording(Path, {6, 48000, {{{1000, 0.5}}}}, Wav16()));
  const CalibrationResult Calibrated = CalibrateFromFile(Path, 94);
  ASSERT_TRUE(Calibrated.Ok) << Calibrated.Message;
  const ThirdOctaveBand& Band = HumBands()[5];
  const std::vector<float> Samples = SyntheticRecording{10, 48000, {{{Band.MidHz, 0.05}}}}.Samples();
  BandLevelMeter Meter(48000);
  Meter.Push(Samples.data(), Samples.size());
  Meter.Finish();
  EXPECT_NEAR(SummariseBands(Meter, LevelScale{Calibrated.OffsetDb}).Bands[5].L90Db, 74.0, 0.1);
}

TEST(RecordingClock, FileNamesCarryTheStartInTheCLocale) {
  const ClockTime Start{2026, 12, 16, 23, 0, 5};
  EXPECT_EQ(RecordingFileName(Start), "Recording_2026-12-16_23-00-05.flac");
  EXPECT_EQ(StartFromFileName("/home/me/nights/" + RecordingFileName(Start)), Start);
  EXPECT_EQ(StartFromFileName("Recording_2026-12-16_23-00-05 kitchen.flac"), Start);
  for (const char* Other : {"Recording_2026-13-16_23-00-05.flac", "Recording_2026-12-16.flac",
                            "night.flac", "MyRecording_2026-12-16_23-00-05.flac"})
    EXPECT_FALSE(StartFromFileName(Other)) << Other;
}

TEST(RecordingClock, TypedTimesWithOrWithoutSeconds) {
  EXPECT_EQ(ParseRecordingStart("2026-12-16 23:30"), (ClockTime{2026, 12, 16, 23, 30, 0}));
  EXPECT_EQ(ParseRecordingStart("2026-12-16T01:02:03"), (ClockTime{2026, 12, 16, 1, 2, 3}));
  for (const char* Wrong : {"", "23:30", "2026-12-16", "2026-12-16 25:00", "yesterday 23:00"})
    EXPECT_FALSE(ParseRecordingStart(Wrong)) << Wrong;
}

// With an offset, the wall clock and offset as written, and the moment they name; the
// forms of the diary's times, no others.
TEST(RecordingClock, TypedTimesWithAnOffsetKeepIt) {
  const ClockTime Dhaka{2027, 1, 4, 23, 37, 8, 360};
  EXPECT_EQ(ParseRecordingStart("2027-01-04T23:37:08+06:00"), Dhaka);
  EXPECT_EQ(ParseRecordingStart("2027-01-04 23:37:08+0600"), Dhaka);
  EXPECT_EQ(ParseRecordingStart("2027-01-04T23:37Z"), (ClockTime{2027, 1, 4, 23, 37, 0, 0}));
  EXPECT_EQ(ParseRecordingStart("2027-01-04T23:37:08-03:30"), (ClockTime{2027, 1, 4, 23, 37, 8, -210}));
  for (const char* Wrong : {"2027-01-04T23:37:08+25:00", "2027-01-04T23:37:08+06", "2027-01-04T23:37:08 +06:00"})
    EXPECT_FALSE(ParseRecordingStart(Wrong)) << Wrong;
  EXPECT_EQ(Dhaka.IsoText(), "2027-01-04T23:37:08+06:00");
  EXPECT_EQ(StartText(Dhaka), "2027-01-04 23:37:08+06:00");
  EXPECT_EQ(MomentOf(Dhaka).UtcSeconds, ParseDiaryTime("2027-01-04T17:37:08Z")->UtcSeconds);
  EXPECT_EQ(StartText(ClockTime{2027, 1, 4, 23, 37, 8}), "2027-01-04 23:37:08 (local time, offset assumed)");
  EXPECT_EQ(WithOffset(ClockTime{2027, 1, 4, 23, 37, 8}).UtcOffsetMinutes,
            LocalTimeToUtc(2027, 1, 4, 23, 37, 8).UtcOffsetMinutes);
}

// The program's own recording carries its start with the offset in its Vorbis comment
// DATE, which comes before the name's clock time.
TEST(RecordingClock, TheProgramsRecordingTellsItsStartWithItsOffset) {
  const ClockTime Start{2027, 1, 4, 23, 37, 8, 360};
  std::string Path;
  {
    RecordingWriter Writer(TestHomeFolder(), Start, 8000);
    const std::vector<float> Samples(8000, 0.1f);
    ASSERT_TRUE(Writer.Append(Samples.data(), Samples.size())) << Writer.Error();
    Path = Writer.Path();
  }
  EXPECT_EQ(Path, TestHomeFolder() + "/Recording_2027-01-04_23-37-08.flac");
  EXPECT_EQ(StartFromDateTag(Path), Start);
  EXPECT_EQ(RecordingStart(Path), Start);
}

TEST(RecordingClock, TheBroadcastWaveChunkGivesTheStart) {
  const std::string Path = TestHomeFolder() + "/bwf.wav";
  SF_INFO Info{};
  Info.samplerate = 8000;
  Info.channels = 1;
  Info.format = Wav16();
  SNDFILE* File = sf_open(Path.c_str(), SFM_WRITE, &Info);
  ASSERT_NE(File, nullptr);
  SF_BROADCAST_INFO Broadcast{};
  std::memcpy(Broadcast.origination_date, "2026-12-16", 10);
  std::memcpy(Broadcast.origination_time, "22:45:10", 8);
  ASSERT_EQ(sf_command(File, SFC_SET_BROADCAST_INFO, &Broadcast, sizeof Broadcast), SF_TRUE);
  const std::vector<float> Samples(800, 0.1f);
  sf_writef_float(File, Samples.data(), static_cast<sf_count_t>(Samples.size()));
  sf_close(File);
  EXPECT_EQ(RecordingStart(Path), (ClockTime{2026, 12, 16, 22, 45, 10}));
}

// A WAV file the program saves keeps its start in the bext chunk, the offset in its
// description, and reads it back whole.
TEST(RecordingClock, TheProgramsWavFileTellsItsStartWithItsOffset) {
  const std::string Path = TestHomeFolder() + "/saved.wav";
  const ClockTime Start{2027, 1, 4, 23, 37, 8, -210};
  WriteMonoWav(Path, std::vector<float>(800, 0.1f), 8000, Start);
  EXPECT_EQ(StartFromBroadcastInfo(Path), Start);
  EXPECT_EQ(RecordingStart(Path), Start);
  EXPECT_EQ(BroadcastOffsetText(Start), "UTC offset -03:30");
}

TEST(Spectrogram, ShowsAToneInItsRowAtItsLevelOncePerSecond) {
  const std::vector<float> Samples = SyntheticRecording{6.5, 48000, {{{123, 0.1}}}}.Samples();
  Spectrogram Picture(48000);
  Picture.Push(Samples.data(), Samples.size());
  Picture.Finish();
  ASSERT_EQ(Picture.Columns(), 7u);  // the last half second is a column of its own
  EXPECT_NEAR(Picture.RowHz(0), 10, 1);
  EXPECT_NEAR(Picture.RowHz(Picture.Rows() - 1), 500, 1);
  for (size_t Column = 0; Column < Picture.Columns(); ++Column) {
    size_t Loudest = 0;
    for (size_t Row = 0; Row < Picture.Rows(); ++Row)
      if (Picture.LevelDb(Column, Row) > Picture.LevelDb(Column, Loudest)) Loudest = Row;
    EXPECT_NEAR(Picture.RowHz(Loudest), 123, 1);
    EXPECT_NEAR(Picture.LevelDb(Column, Loudest), -20, 1.5);  // at most half a bin off
    EXPECT_LT(Picture.LevelDb(Column, Picture.Rows() / 2), -80);  // 255 Hz: far from it
  }
}

// A recording that fills the columns has them merged in pairs by power: columns of a
// tone whose amplitude alternates between 0.1 and 0.3 become columns of their mean power.
TEST(Spectrogram, MergesItsColumnsInPairsByPowerOnceTheyAreFull) {
  constexpr double Rate = 1000, Column = 0.05;
  Spectrogram Picture(Rate, Column);
  const size_t Row = Picture.Rows() / 2;
  const double Hz = Picture.RowHz(Row);
  const size_t PerColumn = static_cast<size_t>(Rate * Column);
  std::vector<float> Samples(PerColumn * Spectrogram::MaxColumns);
  for (size_t I = 0; I < Samples.size(); ++I) {
    const double Amplitude = (I / PerColumn) % 2 == 0 ? 0.1 : 0.3;
    Samples[I] = static_cast<float>(Amplitude * std::sin(2 * std::numbers::pi * Hz * static_cast<double>(I) / Rate));
  }
  Picture.Push(Samples.data(), Samples.size());
  Picture.Finish();
  ASSERT_EQ(Picture.Columns(), Spectrogram::MaxColumns / 2);
  EXPECT_DOUBLE_EQ(Picture.ColumnSeconds(), 2 * Column);
  const double Expected = 10 * std::log10((0.1 * 0.1 + 0.3 * 0.3) / 2);  // a sine's peak level
  for (const size_t Each : {size_t{1}, Picture.Columns() / 2, Picture.Columns() - 1})
    EXPECT_NEAR(Picture.LevelDb(Each, Row), Expected, 0.3) << Each;
}

// The picture decodes: signature, size, a valid compressed image and the text chunks.
TEST(SpectrogramPicture, IsAValidPngThatSaysWhatItShows) {
  const std::vector<float> Samples = SyntheticRecording{4, 8000, {{{100, 0.1}}}}.Samples();
  Spectrogram Picture(8000);
  Picture.Push(Samples.data(), Samples.size());
  Picture.Finish();
  const std::string Png = EncodePng(SpectrogramPicture(Picture, LevelScale{100}, "Spectrogram of x.wav", {}));
  ASSERT_EQ(Png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const auto Number = [&Png](size_t At) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(Png[At])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(Png[At + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(Png[At + 2])) << 8) | static_cast<uint8_t>(Png[At + 3]);
  };
  const uint32_t Width = Number(16), Height = Number(20);
  EXPECT_EQ(Width, 4u + 6 + 16);  // four columns, the gap and the colour bar
  EXPECT_EQ(Height, Picture.Rows());
  std::string Compressed, Text;
  for (size_t At = 8; At < Png.size();) {
    const uint32_t Length = Number(At);
    const std::string Type = Png.substr(At + 4, 4);
    const std::string Data = Png.substr(At + 8, Length);
    const uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(Png.data() + At + 4), Length + 4);
    EXPECT_EQ(Number(At + 8 + Length), Crc) << Type;
    if (Type == "IDAT") Compressed += Data;
    if (Type == "tEXt") Text += Data + "\n";
    At += 12 + Length;
  }
  std::string Raw((Width * 3 + 1) * Height, '\0');
  uLongf RawSize = Raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(Raw.data()), &RawSize,
                       reinterpret_cast<const Bytef*>(Compressed.data()), Compressed.size()),
            Z_OK);
  EXPECT_EQ(RawSize, Raw.size());
  EXPECT_THAT(Text, HasSubstr("Spectrogram of x.wav"));
  EXPECT_THAT(Text, HasSubstr("dB SPL (top)"));
  EXPECT_THAT(Text, HasSubstr("Hz at the bottom"));
}

}  // namespace
