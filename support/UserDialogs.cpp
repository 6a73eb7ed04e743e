// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/UserDialogs.h"

#include <iostream>

namespace {

// Boxes go to standard error; questions take their default button; file dialogs cancel.
class StandardErrorDialogs final : public UserDialogs {
 public:
  BoxAnswer ShowMessage(const MessageBoxRequest& Request) override {
    std::cerr << Request.Caption << ": " << BoxTextWithLineBreaks(Request.Text) << '\n';
    return Request.DefaultButton;
  }
  std::optional<std::string> AskFileName(const FileDialogRequest&) override { return std::nullopt; }
};

StandardErrorDialogs StandardErrorInstance;
UserDialogs* Installed = nullptr;

}  // namespace

std::vector<std::string> UserDialogs::AskFileNames(const FileDialogRequest& Request) {
  std::optional<std::string> Chosen = AskFileName(Request);
  if (!Chosen) return {};
  return {*Chosen};
}

void InstallUserDialogs(UserDialogs* Dialogs) { Installed = Dialogs; }

UserDialogs& CurrentUserDialogs() {
  return Installed ? *Installed : StandardErrorInstance;
}

std::string BoxTextWithLineBreaks(const std::string& Text) {
  std::string Result = Text;
  for (char& C : Result)
    if (C == '\r') C = '\n';
  return Result;
}
