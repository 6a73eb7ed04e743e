// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/TerminalDialogs.h"

#include <sstream>

#include <gtest/gtest.h>

namespace {

const MessageBoxRequest Question{"Proceed?", "Question", BoxIcon::Question, BoxButtons::YesNo,
                                 BoxAnswer::Yes};

struct Terminal {
  Terminal(bool AssumeYes, bool CanAsk, const std::string& Typed)
      : In(Typed), Dialogs(AssumeYes, CanAsk, In, Err) {}
  std::istringstream In;
  std::ostringstream Err;
  TerminalDialogs Dialogs;
};

TEST(TerminalDialogs, BoxesGoToStandardErrorWithLineBreaks) {
  Terminal T(false, true, "");
  int Breaks = 0;
  T.Dialogs.BeforeOutput = [&Breaks] { ++Breaks; };
  EXPECT_EQ(T.Dialogs.ShowMessage({"Job canceled.\r\rSee above", "Stop", BoxIcon::Error,
                                   BoxButtons::Ok, BoxAnswer::Ok}),
            BoxAnswer::Ok);
  EXPECT_EQ(T.Err.str(), "Stop: Job canceled.\n\nSee above\n");
  EXPECT_EQ(Breaks, 1);
}

TEST(TerminalDialogs, QuestionsAnsweredByYesByTheUserOrNo) {
  const struct {
    bool AssumeYes, CanAsk;
    const char* Typed;
    BoxAnswer Default, Answer;
    const char* Shown;
  } Cases[] = {
      {true, false, "", BoxAnswer::No, BoxAnswer::Yes, "Question: Proceed? yes (--yes)\n"},
      {false, false, "y\n", BoxAnswer::Yes, BoxAnswer::No,
       "Question: Proceed?\nAnswered no: standard input is not a terminal. Pass --yes to answer "
       "yes.\n"},
      {false, true, "y\n", BoxAnswer::No, BoxAnswer::Yes, "Question: Proceed? [y/N] "},
      {false, true, "\n", BoxAnswer::Yes, BoxAnswer::Yes, "Question: Proceed? [Y/n] "},
      {false, true, "\n", BoxAnswer::No, BoxAnswer::No, "Question: Proceed? [y/N] "},
      {false, true, "maybe\nno\n", BoxAnswer::Yes, BoxAnswer::No,
       "Question: Proceed? [Y/n] Please answer y or n. [Y/n] "},
      {false, true, "", BoxAnswer::Yes, BoxAnswer::No, "Question: Proceed? [Y/n] \n"},  // end of input
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Shown);
    Terminal T(Case.AssumeYes, Case.CanAsk, Case.Typed);
    MessageBoxRequest Request = Question;
    Request.DefaultButton = Case.Default;
    EXPECT_EQ(T.Dialogs.ShowMessage(Request), Case.Answer);
    EXPECT_EQ(T.Err.str(), Case.Shown);
  }
}

}  // namespace
