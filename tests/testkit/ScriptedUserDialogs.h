// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A user-dialog implementation for tests: records every message box and file dialog,
// answers questions and file dialogs from a script. A question or file dialog that the
// script does not answer fails the test and takes the default (cancel for files).
// Installs itself on construction and uninstalls itself on destruction.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/UserDialogs.h"

struct RecordedBox {
  MessageBoxRequest Request;
  BoxAnswer Answer;
};

struct RecordedFileDialog {
  FileDialogRequest Request;
  std::optional<std::string> Answer;  // the first file of a dialog that chooses several
};

class ScriptedUserDialogs final : public UserDialogs {
 public:
  ScriptedUserDialogs();
  ~ScriptedUserDialogs() override;

  // The answer to the next Yes/No question.
  void AnswerNext(BoxAnswer Answer) { Answers.push_back(Answer); }
  // The answer to the next file dialog: a full path, or std::nullopt to cancel.
  void ChooseFileNext(std::optional<std::string> Path) { FileChoices.push_back(std::move(Path)); }
  // The answer to the next dialog that chooses several files: the paths, none to cancel.
  void ChooseFilesNext(std::vector<std::string> Paths) { MultiFileChoices.push_back(std::move(Paths)); }
  // Called while a box is shown (e.g. to look at the window meanwhile).
  std::function<void(const MessageBoxRequest&)> WhileShowing;

  BoxAnswer ShowMessage(const MessageBoxRequest& Request) override;
  std::optional<std::string> AskFileName(const FileDialogRequest& Request) override;
  std::vector<std::string> AskFileNames(const FileDialogRequest& Request) override;

  std::vector<RecordedBox> Boxes;
  std::vector<RecordedFileDialog> FileDialogs;

  // The texts of all recorded boxes, in order.
  std::vector<std::string> Texts() const;
  // Questions or file answers still waiting in the script.
  bool ScriptUsedUp() const {
    return Answers.empty() && FileChoices.empty() && MultiFileChoices.empty();
  }

 private:
  std::deque<BoxAnswer> Answers;
  std::deque<std::optional<std::string>> FileChoices;
  std::deque<std::vector<std::string>> MultiFileChoices;
};
