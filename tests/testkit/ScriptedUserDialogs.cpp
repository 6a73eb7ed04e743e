// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedUserDialogs.h"

#include <gtest/gtest.h>

ScriptedUserDialogs::ScriptedUserDialogs() { InstallUserDialogs(this); }

ScriptedUserDialogs::~ScriptedUserDialogs() { InstallUserDialogs(nullptr); }

BoxAnswer ScriptedUserDialogs::ShowMessage(const MessageBoxRequest& Request) {
  if (WhileShowing) WhileShowing(Request);
  BoxAnswer Answer = Request.DefaultButton;
  if (Request.Buttons == BoxButtons::YesNo) {
    if (Answers.empty()) {
      ADD_FAILURE() << "unscripted question: " << Request.Text;
    } else {
      Answer = Answers.front();
      Answers.pop_front();
    }
  }
  Boxes.push_back({Request, Answer});
  return Answer;
}

std::optional<std::string> ScriptedUserDialogs::AskFileName(const FileDialogRequest& Request) {
  std::optional<std::string> Answer;
  if (FileChoices.empty()) {
    ADD_FAILURE() << "unscripted file dialog: " << Request.Title;
  } else {
    Answer = FileChoices.front();
    FileChoices.pop_front();
  }
  FileDialogs.push_back({Request, Answer});
  return Answer;
}

std::vector<std::string> ScriptedUserDialogs::AskFileNames(const FileDialogRequest& Request) {
  std::vector<std::string> Answer;
  if (MultiFileChoices.empty()) {
    ADD_FAILURE() << "unscripted file dialog: " << Request.Title;
  } else {
    Answer = MultiFileChoices.front();
    MultiFileChoices.pop_front();
  }
  FileDialogs.push_back({Request, Answer.empty() ? std::nullopt : std::optional(Answer.front())});
  return Answer;
}

std::vector<std::string> ScriptedUserDialogs::Texts() const {
  std::vector<std::string> Result;
  for (const RecordedBox& Box : Boxes) Result.push_back(Box.Request.Text);
  return Result;
}
