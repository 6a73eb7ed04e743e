// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user-dialog interface on Qt: QMessageBox for boxes and questions, QFileDialog for
// open and save dialogs, each modal over the active window. Installs itself while it
// lives (main keeps one for the program's run).

#include <QString>
#include <QStringList>

#include "support/UserDialogs.h"

class QFileDialog;

class QtUserDialogs final : public UserDialogs {
 public:
  QtUserDialogs();
  ~QtUserDialogs() override;
  QtUserDialogs(const QtUserDialogs&) = delete;
  QtUserDialogs& operator=(const QtUserDialogs&) = delete;

  BoxAnswer ShowMessage(const MessageBoxRequest& Request) override;
  std::optional<std::string> AskFileName(const FileDialogRequest& Request) override;
  std::vector<std::string> AskFileNames(const FileDialogRequest& Request) override;

  // "Description|pattern|Description|pattern" as Qt's "Description (pattern);;...";
  // several patterns of one entry, separated by ";", become space separated.
  static QString QtFilter(const std::string& Filter);

 private:
  // The files chosen in a dialog set up from Request with Mode; empty when cancelled.
  static QStringList ChosenFiles(const FileDialogRequest& Request, int Mode);
};
