// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MessageBoxes.h"

#include "support/UserDialogs.h"

void ErrorBox(const std::string& Text, const std::string& Caption) {
  CurrentUserDialogs().ShowMessage({Text, Caption, BoxIcon::Error, BoxButtons::Ok, BoxAnswer::Ok});
}

void InfoBox(const std::string& Text, const std::string& Caption) {
  CurrentUserDialogs().ShowMessage(
      {Text, Caption, BoxIcon::Information, BoxButtons::Ok, BoxAnswer::Ok});
}

bool QuestionBox(const std::string& Text) {
  return CurrentUserDialogs().ShowMessage({Text, "Question", BoxIcon::Question,
                                           BoxButtons::YesNo, BoxAnswer::Yes}) == BoxAnswer::Yes;
}

bool AskYesNo(const std::string& Text, const std::string& Caption) {
  return CurrentUserDialogs().ShowMessage({Text, Caption, BoxIcon::Question, BoxButtons::YesNo,
                                           BoxAnswer::No}) == BoxAnswer::Yes;
}

bool ShowFailure(const Outcome& Problem) {
  if (!Problem) return false;
  ErrorBox(Problem->Text, Problem->Caption);
  return true;
}
