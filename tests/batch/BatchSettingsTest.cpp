// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchSettings.h"
#include "support/MessageBoxes.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/testkit/ScriptedUserDialogs.h"
#include "tests/testkit/TestHome.h"
#include "settings/Options.h"
#include "support/Locale.h"

namespace {

class BatchSettingsCheck : public testing::Test {
 protected:
  void SetUp() override {
    Texts = ShowBatchSettings(Settings);
    Texts.Folder = TestHomeFolder();
  }

  // The texts of the boxes shown while reading Texts as the front ends do (the folder,
  // then the values); Result is 0 when everything was accepted.
  std::vector<std::string> Read() {
    ScriptedUserDialogs Dialogs;
    Result = ReadAll();
    return Dialogs.Texts();
  }
  int32_t ReadAll() {
    return ReadBatchFolder(Texts, Settings) && !ShowFailure(ReadBatchValues(Texts, Settings)) ? 0
                                                                                               : -1;
  }

  TOptions Settings;
  BatchSettingsText Texts;
  int32_t Result = 0;
};

TEST_F(BatchSettingsCheck, ShowsNumbersWithAPointWhateverTheLocale) {
  LocaleFormats Comma;
  Comma.DecimalSeparator = ',';
  SetLocale(Comma);
  const BatchSettingsText Shown = ShowBatchSettings(Settings);
  EXPECT_EQ(Shown.StartFrequency, "1");
  EXPECT_EQ(Shown.EndFrequency, "98");
  EXPECT_EQ(Shown.FrequencyStep, "1");
  EXPECT_EQ(Shown.Duration, "30");
  EXPECT_EQ(Shown.TransitionTime, "0.2");
  EXPECT_EQ(Shown.FilenamePostfix, "Test");
}

TEST_F(BatchSettingsCheck, EachRuleWithItsMessage) {
  const std::string PositiveSteps =
      "\"End frequency\" must be greater or equal than \"start frequency\",\r\r"
      "when using positive steps.";
  const std::string Transition =
      "The transition time must be a floating point number\r"
      "between 0 and the half sound duration.";
  const struct {
    const char *Start, *End, *Step, *Duration, *TransitionTime;
    std::string Message;  // "" when accepted
  } Cases[] = {
      {"1", "98", "1", "30", "0.2", ""},
      {"2,5", "98", "0,5", "30", "0,2", ""},
      {"-5", "98", "1", "30", "0.2", "The start frequency must be a positive floating point number"},
      {"", "98", "1", "30", "0.2", "The start frequency must be a positive floating point number"},
      {"1", "abc", "1", "30", "0.2", "The end frequency must be a positive floating point number"},
      {"22049.99", "100", "-1", "30", "0.2", ""},
      {"22050", "100", "-1", "30", "0.2",
       "The start frequency must be below 22050 Hz,\rhalf the sample rate of 44100 Hz."},
      {"100", "1e9", "1", "30", "0.2",
       "The end frequency must be below 22050 Hz,\rhalf the sample rate of 44100 Hz."},
      {"1", "98", "x", "30", "0.2", "The frequency step must be a floating point number"},
      {"50", "51", "0", "30", "0.2", "Frequency Step = 0"},
      {"50", "50", "0", "30", "0.2", ""},
      {"50", "50", "1", "30", "0.2", "The Frequency Steps must be smaller than the whole range."},
      {"10", "20", "10", "30", "0.2", ""},
      {"10", "20", "15", "30", "0.2", "The Frequency Steps must be smaller than the whole range."},
      {"100", "50", "10", "30", "0.2", PositiveSteps},
      {"50", "100", "-10", "30", "0.2",
       "End frequency must be <= Start frequency, when using negative steps."},
      {"100", "50", "-10", "30", "0.2", ""},
      {"1", "98", "1", "0", "0.2", "The duration must be a floating point number\rbigger than zero."},
      {"1", "98", "1", "", "0.2", "The duration must be a floating point number\rbigger than zero."},
      {"1", "98", "1", "30", "15", ""},
      {"1", "98", "1", "30", "15.001", Transition},
      {"1", "98", "1", "30", "-0.1", Transition},
  };
  for (const auto& Case : Cases) {
    Texts.StartFrequency = Case.Start;
    Texts.EndFrequency = Case.End;
    Texts.FrequencyStep = Case.Step;
    Texts.Duration = Case.Duration;
    Texts.TransitionTime = Case.TransitionTime;
    const std::vector<std::string> Boxes = Read();
    SCOPED_TRACE(std::string(Case.Start) + " " + Case.End + " " + Case.Step + " " +
                 Case.Duration + " " + Case.TransitionTime);
    if (Case.Message.empty()) {
      EXPECT_EQ(Result, 0);
      EXPECT_TRUE(Boxes.empty());
    } else {
      EXPECT_NE(Result, 0);
      EXPECT_EQ(Boxes, std::vector<std::string>{Case.Message});
    }
  }
}

// The postfix is part of every file name: characters that no file name may hold are
// refused, a folder separator and ".." above all; other letters are welcome.
TEST_F(BatchSettingsCheck, ThePostfixHoldsOnlyFileNameCharacters) {
  const std::pair<const char*, const char*> Cases[] = {
      {"/../../escaped", ".."}, {"a/b", "/"},  {"..", ".."},   {"a\\b", "\\"}, {"x:y", ":"},
      {"Run?", "?"},            {"tab\t", "\t"}, {"a*", "*"},    {"<", "<"},
      {"Test", ""},             {"", ""},      {"Run 2.1", ""}, {"Pr\xC3\xBC" "fung", ""},
  };
  for (const auto& [Postfix, Forbidden] : Cases) {
    Texts.FilenamePostfix = Postfix;
    const std::vector<std::string> Boxes = Read();
    if (*Forbidden == 0) {
      EXPECT_EQ(Result, 0) << Postfix;
      EXPECT_TRUE(Boxes.empty()) << Postfix;
    } else {
      EXPECT_NE(Result, 0) << Postfix;
      EXPECT_EQ(Boxes, std::vector<std::string>{"The filename postfix must not contain \"" +
                                                std::string(Forbidden) + "\"."});
    }
  }
}

TEST_F(BatchSettingsCheck, AcceptedValuesAreStored) {
  Texts.Folder = TestHomeFolder() + "//";
  Texts.FilenamePostfix = "Run 2";
  Texts.StartFrequency = "2,5";
  Texts.EndFrequency = "10";
  Texts.FrequencyStep = "0.5";
  Texts.Duration = "4";
  Texts.TransitionTime = "2";
  EXPECT_TRUE(Read().empty());
  EXPECT_EQ(Result, 0);
  EXPECT_EQ(Settings.BatchFolder, TestHomeFolder());
  EXPECT_EQ(Texts.Folder, TestHomeFolder());
  EXPECT_EQ(Settings.BatchFilenamePostfix, "Run 2");
  EXPECT_EQ(Settings.BatchStartFrequency, 2.5);
  EXPECT_EQ(Settings.BatchEndFrequency, 10);
  EXPECT_EQ(Settings.BatchFrequencyStep, 0.5);
  EXPECT_EQ(Settings.BatchDuration, 4);
  EXPECT_EQ(Settings.BatchTransitionTime, 2);
}

TEST_F(BatchSettingsCheck, ValuesReadBeforeAFailingCheckStayStored) {
  Texts.FilenamePostfix = "Kept";
  Texts.StartFrequency = "5";
  Texts.EndFrequency = "-1";
  Texts.Duration = "7";
  Read();
  EXPECT_NE(Result, 0);
  EXPECT_EQ(Settings.BatchFilenamePostfix, "Kept");
  EXPECT_EQ(Settings.BatchStartFrequency, 5);
  EXPECT_EQ(Settings.BatchEndFrequency, -1);
  EXPECT_EQ(Settings.BatchDuration, 30);  // not read
}

TEST_F(BatchSettingsCheck, MissingFolderNotCreatedOnNoStopsWithoutFurtherMessage) {
  Texts.Folder = TestHomeFolder() + "/new/";
  Texts.StartFrequency = "-5";
  ScriptedUserDialogs Dialogs;
  Dialogs.AnswerNext(BoxAnswer::No);
  Result = ReadAll();
  EXPECT_NE(Result, 0);
  ASSERT_EQ(Dialogs.Boxes.size(), 1u);
  EXPECT_EQ(Dialogs.Boxes[0].Request.Buttons, BoxButtons::YesNo);
  EXPECT_FALSE(std::filesystem::exists(TestHomeFolder() + "/new"));
  EXPECT_EQ(Texts.Folder, TestHomeFolder() + "/new");
  EXPECT_EQ(Settings.BatchStartFrequency, 1);
}

TEST_F(BatchSettingsCheck, EmptyFolderAsksToTypeOneIn) {
  Texts.Folder = "  ";
  EXPECT_EQ(Read(), std::vector<std::string>{"Please type in a batch folder to save results."});
  EXPECT_NE(Result, 0);
  EXPECT_EQ(Texts.Folder, "");
}

}  // namespace
