// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/ProtocolReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "protocol/ProtocolFile.h"
#include "support/MessageBoxes.h"
#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/TestHome.h"

using testing::ElementsAre;

namespace {

// True when done; false after the failure's box.
bool Done(const Outcome& Problem) { return !ShowFailure(Problem); }


std::vector<double> ElapsedTimes(const ProtocolContent& Content) {
  std::vector<double> Result;
  for (const ProtocolMatch& Match : Content.Matches) Result.push_back(Match.ElapsedSeconds);
  return Result;
}

TEST(ProtocolReader, ReadsWhatTheProgramWrites) {
  ScriptedUserDialogs Dialogs;
  const std::string Name = TestHomeFolder() + "/HumProtocol_14.12.2024_1.txt";
  TProtocolFile Protocol;
  ASSERT_TRUE(Done(Protocol.Create(Name, "14.12.2024")));
  ASSERT_TRUE(Done(Protocol.AppendLine("14:03:27", "63.00")));
  ASSERT_TRUE(Done(Protocol.AppendLine("14:04:01", "58.50")));
  ASSERT_TRUE(Done(Protocol.AppendNote("# Octave check\t14:05:00\tA 117.00 Hz\tB 29.25 Hz\tC 58.50 Hz\tanswer C")));
  // Read while still open: the lines already on disk count.
  std::string Error;
  std::optional<ProtocolContent> Content = ReadProtocolFile(Name, Error);
  ASSERT_TRUE(Content) << Error;
  EXPECT_TRUE(Content->HasHeader);
  EXPECT_EQ(Content->Date, "14.12.2024");
  EXPECT_THAT(ElapsedTimes(*Content), ElementsAre(0, 34));
  EXPECT_EQ(ClockTimeText(Content->ClockSecondsOf(Content->Matches[1])), "14:04:01");
  EXPECT_THAT(Content->Frequencies(), ElementsAre(63.0, 58.5));
  ASSERT_EQ(Content->OctaveChecks.size(), 1u);
  EXPECT_EQ(Content->OctaveChecks[0].Answer, 2);
  EXPECT_TRUE(Content->SkippedLines.empty());
  EXPECT_TRUE(Done(Protocol.Close()));
  EXPECT_TRUE(Dialogs.Boxes.empty());
}

struct HandEdited {
  const char* Name;
  std::string Text;
  std::vector<double> Frequencies;
  std::vector<int> SkippedLines;
};

class ProtocolReaderHandEdited : public testing::TestWithParam<HandEdited> {};

TEST_P(ProtocolReaderHandEdited, TakesWhatItUnderstandsAndCountsTheRest) {
  const ProtocolContent Content = ParseProtocolText(GetParam().Text);
  EXPECT_EQ(Content.Frequencies(), GetParam().Frequencies);
  EXPECT_EQ(Content.SkippedLines, GetParam().SkippedLines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolReaderHandEdited,
    testing::Values(
        HandEdited{"LineFeedsBlankLinesAndCommas",
                   "Veltrone protocol on 14.12.2024\n\nTime\tFrequency / Hz\n14:03:27\t63,50\n\n"
                   "  \n14:04:01\t58.5\n",
                   {63.5, 58.5}, {}},
        HandEdited{"BlanksForTabsHzAndTwelveHourClock",
                   "Time Frequency / Hz\n2:03:27 PM 63.00 Hz\n2:04 PM\t61\n",
                   {63, 61}, {}},
        HandEdited{"CommentsAreNotSkippedLines",
                   "# headphones on\n14:03:27\t63.00\n#\n", {63}, {}},
        HandEdited{"MalformedLinesAreSkippedAndCounted",
                   "Veltrone protocol on 14.12.2024\r\n\r\nTime\tFrequency / Hz\r\n"
                   "garbage\r\n14:03:27\tabc\r\n25:00:00\t60.00\r\n14:03:27\t-5\r\n"
                   "14:03:27\t0.00\r\n63.00\r\n14:05:00\t64.00\r\n"
                   "# Octave check\t14:06:00\tA 1 Hz\tanswer A\r\n",
                   {64}, {4, 5, 6, 7, 8, 9, 11}},
        HandEdited{"CarriageReturnLineEnds",
                   "Veltrone protocol on 14.12.2024\r\rTime\tFrequency / Hz\r14:03:27\t63.00\r"
                   "14:04:01\t58.50\r",
                   {63, 58.5}, {}},
        HandEdited{"OnlyTheHeader",
                   "Veltrone protocol on 14.12.2024\r\n\r\nTime\tFrequency / Hz\r\n", {}, {}},
        HandEdited{"NothingAtAll", "", {}, {}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// What a hostile or broken file holds: none of it is a match, each line is counted.
INSTANTIATE_TEST_SUITE_P(
    Hostile, ProtocolReaderHandEdited,
    testing::Values(
        HandEdited{"ExtremeTinyAndNonFiniteMatches",
                   "14:00:00\t1e-300\n14:01:00\t1e300\n14:02:00\tnan\n14:03:00\tinf\n"
                   "14:04:00\t-inf\n14:05:00\t2000000\n14:06:00\t60.00\n",
                   {60}, {1, 2, 3, 4, 5, 6}},
        // The main frequency is set from 1 Hz to below 22050 Hz, half the sample rate:
        // nothing else can be a match.
        HandEdited{"OutsideTheMainFrequencysRange",
                   "14:00:00\t0.5\n14:01:00\t0.99\n14:02:00\t1\n14:03:00\t22049.99\n"
                   "14:04:00\t22050\n14:05:00\t30000\n",
                   {1, 22049.99}, {1, 2, 5, 6}},
        HandEdited{"UnterminatedLastLineIsStillBeingWritten",
                   "14:00:00\t60.00\r\n14:01:00\t6", {60}, {2}},
        HandEdited{"OverlongLine",
                   "14:00:00\t60.00\n14:01:00\t" + std::string(5000, '0') + "61\n14:02:00\t62\n",
                   {60, 62}, {2}},
        HandEdited{"NulBytesAndBinary",
                   std::string("14:00:00\t60.00\n\0\0\0\n\xff\xfe\x01\n14:01\0\t61\n", 31),
                   {60}, {2, 3, 4}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The program's own lines, at the edges of their form and just past them, read as the
// same lines with blanks for the tab, which are read the general way.
TEST(ProtocolReader, WrittenLinesReadAsTheirHandEditedForm) {
  const std::vector<std::string> Lines = {
      "00:00:00\t38.50", "23:59:59\t38.5", "12:00:00\t0038.50", "12:00:00\t38", "12:00:00\t38.",
      "12:00:00\t1", "12:00:00\t0.99", "12:00:00\t22049.99", "12:00:00\t22050.00",
      "12:00:00\t38.123456789012", "12:00:00\t38.1234567890123456789", "12:00:00\t0.1e3",
      "12:00:00\t38.50.1", "24:00:00\t38.50", "12:60:00\t38.50", "12:00:60\t38.50",
      "1:00:00\t38.50", "12:00:00\t\t38.50", "12:00:00\t1234567890123456"};
  std::string Written, Edited;
  for (const std::string& Line : Lines) {
    std::string Blanks = Line;
    std::replace(Blanks.begin(), Blanks.end(), '\t', ' ');
    Written += Line + "\r\n";
    Edited += Blanks + "\r\n";
  }
  const ProtocolContent FromWritten = ParseProtocolText(Written), FromEdited = ParseProtocolText(Edited);
  EXPECT_EQ(FromWritten.Frequencies(), FromEdited.Frequencies());
  EXPECT_EQ(ElapsedTimes(FromWritten), ElapsedTimes(FromEdited));
  EXPECT_EQ(FromWritten.SkippedLines, FromEdited.SkippedLines);
  EXPECT_THAT(FromWritten.Frequencies(),
              ElementsAre(38.5, 38.5, 38.5, 38, 38, 1, 22049.99, 38.123456789012,
                          38.1234567890123456789, 100, 38.5, 38.5));
  EXPECT_THAT(FromWritten.SkippedLines, ElementsAre(7, 9, 13, 14, 15, 16, 19));
  EXPECT_EQ(ClockTimeText(FromWritten.ClockSecondsOf(FromWritten.Matches.back())), "12:00:00");
}

// Of many skipped lines the count is kept, and the numbers of the first ones.
TEST(ProtocolReader, ManySkippedLinesAreCountedAndTheFirstListed) {
  std::string Text = "14:00:00\t60.00\n";
  for (int Line = 0; Line < 100000; ++Line) Text += "x\n";
  const ProtocolContent Content = ParseProtocolText(Text);
  EXPECT_EQ(Content.SkippedCount, 100000);
  EXPECT_THAT(Content.SkippedLines, ElementsAre(2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
  EXPECT_EQ(SkippedLinesText(Content),
            "100000 line(s) not understood and skipped: 2 3 4 5 6 7 8 9 10 11 ...");
}

TEST(ProtocolReader, ElapsedTimeGoesOnPastMidnight) {
  const ProtocolContent Content =
      ParseProtocolText("23:59:00\t60.00\n00:01:30\t61.00\n00:02:00\t62.00\n");
  ASSERT_EQ(Content.Matches.size(), 3u);
  EXPECT_EQ(Content.Matches[1].ElapsedSeconds, 150);
  EXPECT_EQ(Content.Matches[2].ElapsedSeconds, 180);
}

struct ClockCase {
  const char* Text;
  double Seconds;  // NaN: no time
};

class ClockTime : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockTime, SecondsSinceMidnight) {
  const std::optional<double> Seconds = ParseClockTime(GetParam().Text);
  if (std::isnan(GetParam().Seconds))
    EXPECT_FALSE(Seconds) << GetParam().Text;
  else
    EXPECT_EQ(Seconds, GetParam().Seconds) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockTime,
                         testing::Values(ClockCase{"14:03:27", 50607}, ClockCase{"2:03:27 PM", 50607},
                                         ClockCase{"12:00:05 AM", 5}, ClockCase{"12:00:05 pm", 43205},
                                         ClockCase{"14.03.27", 50607}, ClockCase{"14:03", 50580},
                                         ClockCase{"25:00:00", NAN}, ClockCase{"13:00 PM", NAN},
                                         ClockCase{"14", NAN}, ClockCase{"abc", NAN}));

struct UnreadableCase {
  const char* Name;
  const char* Reason;
};

class ProtocolReaderUnreadable : public testing::TestWithParam<UnreadableCase> {};

TEST_P(ProtocolReaderUnreadable, SaysWhy) {
  const std::string Path = TestHomeFolder() + "/" + GetParam().Name;
  std::filesystem::create_directory(TestHomeFolder() + "/Folder");
  WriteWholeFile(TestHomeFolder() + "/Picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  std::string Error;
  EXPECT_FALSE(ReadProtocolFile(Path, Error));
  EXPECT_EQ(Error, GetParam().Reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProtocolReaderUnreadable,
                         testing::Values(UnreadableCase{"Missing.txt", "No such file or directory"},
                                         UnreadableCase{"Folder", "Is a folder"},
                                         UnreadableCase{"Picture.png", "Not a Veltrone protocol"}));

// The file is read in pieces of 64 KiB: wherever a piece ends (inside a line, between the
// CR and the LF of a line end), the lines come out as from the whole text at once.
TEST(ProtocolReader, LinesCutBetweenReadingPiecesAreReadWhole) {
  const std::string Line = "14:00:00\t60.25\r\n";
  for (size_t Shift = 0; Shift < Line.size(); ++Shift) {
    std::string Text = "# " + std::string(Shift, 'x') + "\r\n";
    size_t Matches = 1;
    for (; Text.size() < 3 * 65536; ++Matches) Text += Line;
    Text += "bad\r\n14:00:01\t61.50\r";  // a lone CR ends the last line
    const std::string Name = TestHomeFolder() + "/cut.txt";
    std::ofstream(Name, std::ios::binary) << Text;
    std::string Error;
    const std::optional<ProtocolContent> Content = ReadProtocolFile(Name, Error);
    ASSERT_TRUE(Content) << Error;
    const ProtocolContent Whole = ParseProtocolText(Text);
    EXPECT_EQ(Content->Frequencies(), Whole.Frequencies()) << "shift " << Shift;
    EXPECT_EQ(Content->Matches.size(), Matches) << "shift " << Shift;
    // A CR LF split in two would count as two line ends, and the numbers would drift.
    EXPECT_THAT(Content->SkippedLines, ElementsAre(Matches + 1)) << "shift " << Shift;
    EXPECT_EQ(Content->Frequencies().back(), 61.5) << "shift " << Shift;
  }
}

// Endless or huge inputs are read as a stream up to a limit, not held whole.
TEST(ProtocolReader, EndlessFilesAreRefusedAtTheSizeLimit) {
  for (const std::string Path : {"/dev/zero", "/dev/urandom"}) {
    std::string Error;
    EXPECT_FALSE(ReadProtocolFile(Path, Error)) << Path;
    EXPECT_EQ(Error, "More than 16 MiB, too large for a protocol file") << Path;
  }
}

// A named pipe that no program writes to: read as empty at once, not waited for in its
// opening (which would freeze the results window). If the reader waits, a writer comes
// after the test's patience to let it go.
TEST(ProtocolReader, ANamedPipeWithoutAWriterIsNotWaitedFor) {
  const std::string Pipe = TestHomeFolder() + "/pipe.txt";
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
  auto Reading = std::async(std::launch::async, [&] {
    std::string Error;
    return ReadProtocolFile(Pipe, Error);
  });
  const bool Waited = Reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
  if (Waited) close(open(Pipe.c_str(), O_WRONLY));
  EXPECT_FALSE(Waited) << "the reader waited for a writer";
  const std::optional<ProtocolContent> Content = Reading.get();
  ASSERT_TRUE(Content);
  EXPECT_TRUE(Content->Matches.empty());
}

}  // namespace
