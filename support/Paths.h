// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paths, file names and folders in the platform's path syntax (on Linux "/" separates
// folders and there are no drives; a leading "//" is kept as a network path is).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FileDialogRequest;

// The separator of folders in paths: '/' on Linux and macOS, '\\' on Windows.
char PathDelimiter();

// Space, tab, line feed or carriage return.
inline bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }
std::string TrimBlanks(const std::string& Text);
// The same without a copy: a view of Text without its leading and trailing blanks. Inline:
// the readers trim every line.
inline std::string_view TrimBlanksView(std::string_view Text) {
  size_t First = 0;
  size_t End = Text.size();
  while (First < End && IsBlank(Text[First])) ++First;
  while (End > First && IsBlank(Text[End - 1])) --End;
  return Text.substr(First, End - First);
}
std::string TrimFolderName(const std::string& Folder);
std::string NormalizeFolderName(const std::string& Folder);
void CutToFolder(std::string& Path);
std::string ExtractFolder(const std::string& Path);
std::string ExtractName(const std::string& Path);
std::string ExtractExtension(const std::string& Path);
std::string StripExtension(const std::string& Path);
std::string UniqueFileName(const std::string& Path);
bool IsExistingFile(const std::string& Path);
bool IsExistingFolder(const std::string& Path);
bool IsFileNameChar(char C);
bool CheckPathName(const std::string& Path, std::string& Reason);
std::string MakeFileName(const std::string& Text);
std::string DateForFileName();
bool CreateFolderPath(const std::string& Folder);
// 0 when the folder can be used, 1 otherwise; Folder is cleaned in place.
int32_t CheckFolder(std::string& Folder, const std::string& Description);

// Asks "File ... exists! Overwrite?" when Path names an existing file.
bool ConfirmOverwrite(const std::string& Path);

// Name with the first "*.ext" extension of Filter ("Description|pattern[;pattern]|...")
// added in lower case, unless it already ends in one of the filter's extensions.
std::string WithFilterExtension(const std::string& Name, const std::string& Filter);

// Whether Path (or the end of its links) is a pipe, device or socket, which no save
// writes; nothing is opened to tell.
bool IsPipeOrDevice(const std::string& Path);
// Whether A and B name the same existing file (the same device and inode, links followed),
// however differently their names are written.
bool IsSameFile(const std::string& A, const std::string& B);
// The first of Inputs that Output names (IsSameFile), which a writer of Output would
// destroy; none when Output is none of them (or does not exist yet).
std::optional<std::string> InputAtOutput(const std::string& Output, const std::vector<std::string>& Inputs);

// True, after an error box (caption "Save") saying so, when IsPipeOrDevice(Path).
bool RefusedAsNoFile(const std::string& Path);

// The save dialog of Request, then ConfirmOverwrite for the chosen name with its filter's
// extension (WithFilterExtension; a folder stays as chosen): the name, or nothing when
// the dialog was cancelled or the overwrite declined, or the name was RefusedAsNoFile.
std::optional<std::string> AskNewFileName(const FileDialogRequest& Request);
