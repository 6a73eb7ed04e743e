// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/UserDialogs.h"

#include <gtest/gtest.h>

#include "../testkit/ScriptedUserDialogs.h"

TEST(UserDialogs, WithoutAnImplementationQuestionsTakeTheirDefaultAndFilesCancel) {
  MessageBoxRequest Question{"Proceed?", "Question", BoxIcon::Question, BoxButtons::YesNo,
                             BoxAnswer::No};
  testing::internal::CaptureStderr();
  EXPECT_EQ(CurrentUserDialogs().ShowMessage(Question), BoxAnswer::No);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Question: Proceed?\n");
  EXPECT_FALSE(CurrentUserDialogs().AskFileName({}).has_value());
}

TEST(UserDialogs, ScriptedDialogsRecordAndAnswerThenUninstall) {
  {
    ScriptedUserDialogs Script;
    Script.AnswerNext(BoxAnswer::Yes);
    Script.ChooseFileNext("/tmp/x.txt");
    EXPECT_EQ(CurrentUserDialogs().ShowMessage({"a\rb", "Info"}), BoxAnswer::Ok);
    EXPECT_EQ(CurrentUserDialogs().ShowMessage(
                  {"q", "Question", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::No}),
              BoxAnswer::Yes);
    FileDialogRequest Save;
    Save.Title = "Save";
    EXPECT_EQ(CurrentUserDialogs().AskFileName(Save), "/tmp/x.txt");
    ASSERT_EQ(Script.Boxes.size(), 2u);
    EXPECT_EQ(Script.Boxes[0].Request.Caption, "Info");
    EXPECT_EQ(Script.FileDialogs[0].Request.Title, "Save");
    EXPECT_TRUE(Script.ScriptUsedUp());
  }
  EXPECT_EQ(dynamic_cast<ScriptedUserDialogs*>(&CurrentUserDialogs()), nullptr);
}

TEST(UserDialogs, LineBreaksReplaceCarriageReturns) {
  EXPECT_EQ(BoxTextWithLineBreaks("a\r\rb"), "a\n\nb");
}
