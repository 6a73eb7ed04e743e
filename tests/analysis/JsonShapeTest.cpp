// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON of every command-line tool has one shape: an object whose "files" array holds
// an object per file; every array holds objects (a series), never bare numbers, and every
// value is a number, a string, true/false or null. Read back with Qt's JSON parser.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/analysis/SyntheticRecording.h"
#include "tests/testkit/RunProgram.h"
#include "tests/testkit/TestHome.h"

namespace {

// The path of each array inside Value that holds something other than objects.
void FindBareArrays(const QJsonValue& Value, const std::string& Path, std::vector<std::string>& Found) {
  if (Value.isObject()) {
    const QJsonObject Object = Value.toObject();
    for (auto It = Object.begin(); It != Object.end(); ++It)
      FindBareArrays(It.value(), Path + "." + It.key().toStdString(), Found);
  } else if (Value.isArray()) {
    const QJsonArray Array = Value.toArray();
    for (qsizetype I = 0; I < Array.size(); ++I) {
      if (!Array[I].isObject()) Found.push_back(Path + "[" + std::to_string(I) + "]");
      FindBareArrays(Array[I], Path + "[]", Found);
    }
  }
}

TEST(JsonOfEveryTool, IsAnObjectWithAFilesArrayOfObjectsAndSeriesOfObjects) {
  const std::string Home = TestHomeFolder();
  ASSERT_TRUE(WriteRecording(Home + "/hum.wav", {6, 8000, {{{50, 0.1}}}}, Wav16()));
  ASSERT_TRUE(WriteRecording(Home + "/other.wav", {4, 8000, {{{40, 0.2}}}}, Wav16()));
  WriteWholeFile(Home + "/a.txt", "Veltrone protocol on 14.12.2024\n\nTime\tFrequency / Hz\n14:03:27\t63.00\n"
                                  "14:04:01\t61.50\n");
  const struct {
    const char* Program;
    std::vector<std::string> Args;
    size_t Files;
  } Runs[] = {
      {VELTRONE_ANALYSE_PROGRAM, {"--format", "json", "hum.wav", "other.wav"}, 2},
      {VELTRONE_ANALYSE_PROGRAM, {"--format", "json", "--bands", "hum.wav"}, 1},
      {VELTRONE_ANALYSE_PROGRAM, {"--format", "json", "--interval", "2", "hum.wav", "other.wav"}, 2},
      {VELTRONE_RESULTS_PROGRAM, {"--format", "json", "a.txt", "a.txt"}, 2},
  };
  for (const auto& Run : Runs) {
    const std::string Called = std::string(Run.Program) + " " + testing::PrintToString(Run.Args);
    const ProgramOutcome Outcome = RunProgram(Run.Program, Run.Args);
    ASSERT_EQ(Outcome.ExitCode, 0) << Called << Outcome.Err;
    QJsonParseError Error{};
    const QJsonDocument Document = QJsonDocument::fromJson(QByteArray::fromStdString(Outcome.Out), &Error);
    ASSERT_EQ(Error.error, QJsonParseError::NoError) << Called << "\n" << Outcome.Out;
    ASSERT_TRUE(Document.isObject()) << Called;
    const QJsonValue Files = Document.object().value("files");
    ASSERT_TRUE(Files.isArray()) << Called;
    EXPECT_EQ(static_cast<size_t>(Files.toArray().size()), Run.Files) << Called;
    for (const QJsonValue& File : Files.toArray())
      EXPECT_TRUE(File.toObject().value("file").isString()) << Called;
    std::vector<std::string> Bare;
    FindBareArrays(Document.object(), "", Bare);
    EXPECT_THAT(Bare, testing::IsEmpty()) << Called;
  }
}

}  // namespace
