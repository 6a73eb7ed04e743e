// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user-dialog implementation of veltrone-batch: boxes go to standard error as
// "Caption: text"; a question is answered Yes with --yes, asked on the terminal when
// standard input is one, and otherwise answered No with a note on how to answer Yes.

#include <functional>
#include <istream>
#include <ostream>

#include "support/UserDialogs.h"

class TerminalDialogs final : public UserDialogs {
 public:
  TerminalDialogs(bool AssumeYes, bool CanAsk, std::istream& In, std::ostream& Err)
      : AssumeYes(AssumeYes), CanAsk(CanAsk), In(In), Err(Err) {}

  // Called before anything is written (ends a progress line that is being drawn).
  std::function<void()> BeforeOutput;

  BoxAnswer ShowMessage(const MessageBoxRequest& Request) override;
  std::optional<std::string> AskFileName(const FileDialogRequest&) override {
    return std::nullopt;
  }

 private:
  BoxAnswer Ask(const MessageBoxRequest& Request);

  bool AssumeYes;
  bool CanAsk;
  std::istream& In;
  std::ostream& Err;
};
