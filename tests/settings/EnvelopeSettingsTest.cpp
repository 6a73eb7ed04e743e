// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/EnvelopeSettings.h"

#include <gtest/gtest.h>

#include "tests/testkit/ScriptedUserDialogs.h"
#include "support/MessageBoxes.h"

namespace {

// 0 when every text was accepted, -1 after the box of the first refused.
int32_t Read(const EnvelopeSettingsText& Texts, EnvelopeParams& Params) {
  return ShowFailure(ReadEnvelopeSettings(Texts, Params)) ? -1 : 0;
}

TEST(EnvelopeSettings, EachRuleWithItsMessage) {
  const struct {
    std::string EnvelopeSettingsText::* Field;
    const char* Text;
    std::string Message;  // "" when accepted
  } Cases[] = {
      {&EnvelopeSettingsText::PeaksPerSecond, "0", ""},
      {&EnvelopeSettingsText::PeaksPerSecond, "-1",
       "Envelope peaks per second must be a positive floating point number"},
      {&EnvelopeSettingsText::MinHeight, "1.2",
       "Envelope min height must be a floating point number\r\rbetween 0 and 1"},
      {&EnvelopeSettingsText::MaxHeight, "", 
       "Envelope max height must be a floating point number\r\rbetween 0 and 1"},
      {&EnvelopeSettingsText::MaxHeight, "0,2", "Envelope min height must be smaller than max height"},
      {&EnvelopeSettingsText::MaxHeight, "0,3", ""},
      {&EnvelopeSettingsText::MinLength, "-0.1",
       "Envelope min length must be a positive floating point number"},
      {&EnvelopeSettingsText::MaxLength, "-0.1",
       "Envelope max length must be a positive floating point number\r\rbigger than min length"},
      {&EnvelopeSettingsText::MinTransition, "x",
       "Envelope min transition must be a positive floating point number"},
      {&EnvelopeSettingsText::MaxTransition, "0.02",
       "Envelope max transition must be a positive floating point number\r\r"
       "bigger than min transition"},
      {&EnvelopeSettingsText::Speed, "0",
       "Envelope speed must be a floating point number\r\rbigger than zero."},
      // Bounds of the work of one envelope (the defaults: 6 peaks per second, max
      // transition 0.08 s, speed 1).
      {&EnvelopeSettingsText::PeaksPerSecond, "10000", ""},
      {&EnvelopeSettingsText::PeaksPerSecond, "10001",
       "Envelope peaks per second times speed must not be above 10000."},
      {&EnvelopeSettingsText::Speed, "1e6",
       "Envelope peaks per second times speed must not be above 10000."},
      {&EnvelopeSettingsText::MaxTransition, "30", ""},
      {&EnvelopeSettingsText::MaxTransition, "30.5",
       "Envelope max transition divided by speed must not be above 30 seconds."},
      {&EnvelopeSettingsText::Speed, "0.001",
       "Envelope max transition divided by speed must not be above 30 seconds."},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EnvelopeParams Settings;
    EnvelopeSettingsText Texts = ShowEnvelopeSettings(Settings);
    Texts.*Case.Field = Case.Text;
    ScriptedUserDialogs Dialogs;
    const int32_t Result = Read(Texts, Settings);
    if (Case.Message.empty()) {
      EXPECT_EQ(Result, 0);
      EXPECT_TRUE(Dialogs.Boxes.empty());
    } else {
      EXPECT_NE(Result, 0);
      EXPECT_EQ(Dialogs.Texts(), std::vector<std::string>{Case.Message});
    }
  }
}

TEST(EnvelopeSettings, StoresEveryValue) {
  EnvelopeParams Settings;
  const EnvelopeSettingsText Texts{"3", "0,1", "0.9", "0.05", "0.5", "0.01", "0.2", "2"};
  ScriptedUserDialogs Dialogs;
  EXPECT_EQ(Read(Texts, Settings), 0);
  EXPECT_EQ(Settings.PeaksPerSecond, 3);
  EXPECT_EQ(Settings.MinHeight, 0.1);
  EXPECT_EQ(Settings.MaxHeight, 0.9);
  EXPECT_EQ(Settings.MinLength, 0.05);
  EXPECT_EQ(Settings.MaxLength, 0.5);
  EXPECT_EQ(Settings.MinTransition, 0.01);
  EXPECT_EQ(Settings.MaxTransition, 0.2);
  EXPECT_EQ(Settings.Speed, 2);
}

}  // namespace
