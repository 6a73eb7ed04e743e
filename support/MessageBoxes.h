// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's message boxes, on the installed user-dialog implementation.

#include <string>

#include "support/Failure.h"

void ErrorBox(const std::string& Text, const std::string& Caption);
void InfoBox(const std::string& Text, const std::string& Caption);
// Caption "Question", Yes and No with Yes as default; true for Yes.
bool QuestionBox(const std::string& Text);
// Yes and No with No as default; true for Yes.
bool AskYesNo(const std::string& Text, const std::string& Caption);
// Shows the error box of Problem when there is one; true when it did.
bool ShowFailure(const Outcome& Problem);
