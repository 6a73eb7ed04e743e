#pragma once
// The program's message boxes, on the installed user-dialog implementation.

#include <string>

void ErrorBox(const std::string& Text, const std::string& Caption);
void InfoBox(const std::string& Text, const std::string& Caption);
// Caption "Question", Yes and No with Yes as default; true for Yes.
bool QuestionBox(const std::string& Text);
// Yes and No with No as default; true for Yes.
bool AskYesNo(const std::string& Text, const std::string& Caption);
