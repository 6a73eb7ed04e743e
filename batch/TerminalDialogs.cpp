// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/TerminalDialogs.h"

#include <string>

BoxAnswer TerminalDialogs::ShowMessage(const MessageBoxRequest& Request) {
  if (BeforeOutput) BeforeOutput();
  Err << Request.Caption << ": " << BoxTextWithLineBreaks(Request.Text);
  if (Request.Buttons != BoxButtons::YesNo) {
    Err << '\n';
    return BoxAnswer::Ok;
  }
  if (AssumeYes) {
    Err << " yes (--yes)\n";
    return BoxAnswer::Yes;
  }
  if (!CanAsk) {
    Err << "\nAnswered no: standard input is not a terminal. Pass --yes to answer yes.\n";
    return BoxAnswer::No;
  }
  return Ask(Request);
}

BoxAnswer TerminalDialogs::Ask(const MessageBoxRequest& Request) {
  const bool YesIsDefault = Request.DefaultButton == BoxAnswer::Yes;
  for (;;) {
    Err << (YesIsDefault ? " [Y/n] " : " [y/N] ") << std::flush;
    std::string Line;
    if (!std::getline(In, Line)) {
      Err << '\n';
      return BoxAnswer::No;
    }
    if (Line.empty()) return Request.DefaultButton;
    if (Line == "y" || Line == "Y" || Line == "yes" || Line == "Yes") return BoxAnswer::Yes;
    if (Line == "n" || Line == "N" || Line == "no" || Line == "No") return BoxAnswer::No;
    Err << "Please answer y or n.";
  }
}
