// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the program talks to the user: message boxes, yes/no questions and
// open/save file dialogs. The GUI installs a Qt implementation; tests install a
// scripted one. Until one is installed, boxes go to standard error and questions
// take their default button (what the command-line tools use).

#include <optional>
#include <string>
#include <vector>

enum class BoxIcon { Error, Information, Question, Warning };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

struct MessageBoxRequest {
  std::string Text;  // may hold "\r" line breaks; implementations show them as line breaks
  std::string Caption;
  BoxIcon Icon = BoxIcon::Information;
  BoxButtons Buttons = BoxButtons::Ok;
  BoxAnswer DefaultButton = BoxAnswer::Ok;
};

enum class FileDialogKind { Open, Save };

struct FileDialogRequest {
  FileDialogKind Kind = FileDialogKind::Save;
  std::string Title;
  std::string Filter;         // "Description|pattern", e.g. "ASCII Text|*.txt"
  std::string FileName;       // proposed file name (full path or bare name)
  std::string InitialFolder;  // folder the dialog starts in
};

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // Shows a modal message box and returns the button the user chose.
  virtual BoxAnswer ShowMessage(const MessageBoxRequest& Request) = 0;
  // Shows a modal file dialog; the chosen full path, or nothing when cancelled.
  // The dialog never asks about overwriting: the program asks its own question.
  virtual std::optional<std::string> AskFileName(const FileDialogRequest& Request) = 0;
  // Shows a modal open dialog in which several existing files can be chosen; their full
  // paths, or none when cancelled. Without an implementation of its own: AskFileName.
  virtual std::vector<std::string> AskFileNames(const FileDialogRequest& Request);
};

// Installs the implementation used from now on (nullptr restores the standard-error one).
// The caller keeps ownership.
void InstallUserDialogs(UserDialogs* Dialogs);
UserDialogs& CurrentUserDialogs();

// Replaces every "\r" of a box text by a line break.
std::string BoxTextWithLineBreaks(const std::string& Text);
