// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "support/Locale.h"
#include "support/MessageBoxes.h"
#include "support/UserDialogs.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr bool PathsHaveDrives = true;
#else
constexpr bool PathsHaveDrives = false;
#endif

// Ends a folder or, where paths have drives, a drive name.
bool IsFolderEnd(char C) { return C == PathDelimiter() || (PathsHaveDrives && C == ':'); }

void RemoveTrailingDelimiters(std::string& Text) {
  while (!Text.empty() && Text.back() == PathDelimiter()) Text.pop_back();
}

// The number of bytes of the UTF-8 character that begins at Index (1 for a byte that
// does not begin a complete sequence).
size_t CharacterLength(const std::string& Text, size_t Index) {
  const auto Lead = static_cast<unsigned char>(Text[Index]);
  const size_t Length = Lead >= 0xF0 && Lead < 0xF8 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 1;
  if (Length == 1 || Index + Length > Text.size()) return 1;
  for (size_t I = Index + 1; I < Index + Length; ++I)
    if ((static_cast<unsigned char>(Text[I]) & 0xC0) != 0x80) return 1;
  return Length;
}

}  // namespace

char PathDelimiter() {
#ifdef _WIN32
  return '\\';
#else
  return '/';
#endif
}

std::string TrimBlanks(const std::string& Text) { return std::string(TrimBlanksView(Text)); }

std::string TrimFolderName(const std::string& Folder) {
  std::string Result = TrimBlanks(Folder);
  RemoveTrailingDelimiters(Result);
  return Result;
}

std::string NormalizeFolderName(const std::string& Folder) {
  const std::string Trimmed = TrimFolderName(Folder);
  // Runs of delimiters shrink to one from the second character on, so a leading pair
  // (a network path) stays.
  std::string Result;
  for (size_t I = 0; I < Trimmed.size(); ++I) {
    if (I >= 2 && Trimmed[I] == PathDelimiter() && Result.back() == PathDelimiter()) continue;
    Result += Trimmed[I];
  }
  return Result;
}

void CutToFolder(std::string& Path) {
  while (!Path.empty() && !IsFolderEnd(Path.back())) Path.pop_back();
}

std::string ExtractFolder(const std::string& Path) {
  std::string Folder = Path;
  CutToFolder(Folder);
  if (!Folder.empty() && Folder.back() == PathDelimiter()) Folder.pop_back();
  return Folder;
}

std::string ExtractName(const std::string& Path) {
  // A separator as the first character does not count.
  for (size_t I = Path.size(); I > 1; --I)
    if (IsFolderEnd(Path[I - 1])) return Path.substr(I);
  return Path;
}

std::string ExtractExtension(const std::string& Path) {
  const size_t Dot = Path.rfind('.');
  return Dot == std::string::npos ? std::string() : Path.substr(Dot + 1);
}

std::string StripExtension(const std::string& Path) {
  std::string Result = Path;
  for (int Removed = 0; Removed < 3 && !Result.empty(); ++Removed) {
    if (Result.back() == '.' || Result.back() == PathDelimiter()) break;
    Result.pop_back();
  }
  if (Result.empty() || Result.back() != '.') return Path;
  Result.pop_back();
  return Result;
}

std::string UniqueFileName(const std::string& Path) {
  const std::string Found = ExtractExtension(Path);
  const std::string Extension = Found.empty() ? Found : std::string(1, '.') + Found;
  const std::string Stem = StripExtension(Path);
  for (unsigned long long N = 1;; ++N) {
    std::string Candidate = Stem + std::to_string(N) + Extension;
    if (!IsExistingFile(Candidate)) return Candidate;
  }
}

bool IsExistingFile(const std::string& Path) {
  if (Path.empty()) return false;
  std::error_code Error;
  // Only regular files: a directory is never a file, and opening a pipe could block.
  if (!fs::is_regular_file(fs::path(Path), Error)) return false;
  std::ifstream File(Path, std::ios::binary);
  return File.is_open();
}

bool IsExistingFolder(const std::string& Path) {
  const std::string Trimmed = TrimBlanks(Path);
  if (Trimmed.empty()) return false;
  std::error_code Error;
  return fs::is_directory(fs::path(Trimmed), Error);
}

bool IsFileNameChar(char C) {
  const auto Byte = static_cast<unsigned char>(C);
  if (Byte < 32 || Byte > 126) return false;
  switch (C) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return false;
    default:
      return true;
  }
}

bool CheckPathName(const std::string& Path, std::string& Reason) {
  Reason = "The path must contain at least one character.";
  const std::string Trimmed = TrimBlanks(Path);
  if (Trimmed.empty()) return false;
  bool ColonSeen = false;
  for (size_t I = 0; I < Trimmed.size(); ++I) {
    const char C = Trimmed[I];
    if (C == ':') {
      if (ColonSeen) {
        Reason = "only one colon (:) is allowed in path names.";
        return false;
      }
      ColonSeen = true;
    } else if (C != PathDelimiter() && !IsFileNameChar(C)) {
      // The whole UTF-8 character is named, with the value of its first byte.
      Reason = "the character \"" + Trimmed.substr(I, CharacterLength(Trimmed, I)) + "\" (ascii #" +
               std::to_string(static_cast<unsigned char>(C)) + ") is not allowed in path names.";
      return false;
    }
  }
  return true;
}

std::string MakeFileName(const std::string& Text) {
  if (Text.empty()) return "Noname";
  std::string Result;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (IsFileNameChar(Text[I])) {
      Result += Text[I];
    } else {
      Result += '_';  // one underscore for a whole UTF-8 character
      I += CharacterLength(Text, I) - 1;
    }
  }
  return Result;
}

std::string DateForFileName() { return MakeFileName(ShortDateNow()); }

bool CreateFolderPath(const std::string& Folder) {
  if (Folder.empty()) return false;
  std::error_code Error;
  fs::create_directories(fs::path(Folder), Error);
  return fs::is_directory(fs::path(Folder), Error);
}

int32_t CheckFolder(std::string& Folder, const std::string& Description) {
  Folder = TrimFolderName(Folder);
  if (IsExistingFile(Folder)) {
    ErrorBox("The " + Description + " " + "\r" + Folder + "\r" + "points to an existing FILE." +
                 "\r\r" + "Please choose a path to a DIRECTORY!",
             "Error");
    return 1;
  }
  if (Folder.empty()) {
    ErrorBox("Please type in a " + Description + ".", "Error");
    return 1;
  }
  if (IsExistingFolder(Folder)) return 0;
  const MessageBoxRequest Question{"The folder " + Folder + "\r" + "does not exist." + "\r\r" +
                                       "Would you like it to be created?",
                                   "Confirm", BoxIcon::Question, BoxButtons::YesNo, BoxAnswer::Yes};
  if (CurrentUserDialogs().ShowMessage(Question) != BoxAnswer::Yes) return 1;
  std::string Reason;
  if (!CheckPathName(Folder, Reason)) {
    ErrorBox("The " + Description + " could not be created, because" + "\r\r" + Reason, "Error");
    return 1;
  }
  if (!CreateFolderPath(Folder)) {
    ErrorBox("The folder could not be created!", "Error");
    return 1;
  }
  return 0;
}

bool ConfirmOverwrite(const std::string& Path) {
  if (!IsExistingFile(Path)) return true;
  return AskYesNo("File\r\r" + Path + "\r" + "\r" + "exists! Overwrite?", "Save");
}

// A file saved as "bedroom-hum" or "38.5 Hz" gets the extension by which the program and
// its open dialogs find it again.
std::string WithFilterExtension(const std::string& Name, const std::string& Filter) {
  const auto Lower = [](std::string Text) {
    for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Text;
  };
  std::string First;
  size_t Begin = 0;
  for (bool IsPattern = false; Begin <= Filter.size(); IsPattern = !IsPattern) {
    const size_t End = std::min(Filter.find('|', Begin), Filter.size());
    // The patterns of an entry, separated by ';'.
    for (size_t At = Begin; IsPattern && At < End;) {
      const size_t Stop = std::min(Filter.find(';', At), End);
      const std::string Pattern = TrimBlanks(Filter.substr(At, Stop - At));
      if (Pattern.size() > 2 && Pattern.starts_with("*.") &&
          Pattern.find_first_of("*?", 1) == std::string::npos) {
        const std::string Extension = Lower(Pattern.substr(1));
        if (Lower(Name).ends_with(Extension)) return Name;
        if (First.empty()) First = Extension;
      }
      At = Stop + 1;
    }
    Begin = End + 1;
  }
  return Name + First;
}

bool IsPipeOrDevice(const std::string& Path) {
  // Nothing is opened to tell: opening a pipe for writing waits for a reader.
  std::error_code Error;
  const fs::file_status Status = fs::status(fs::path(Path), Error);
  return !Error && fs::exists(Status) && !fs::is_regular_file(Status) && !fs::is_directory(Status);
}

bool IsSameFile(const std::string& A, const std::string& B) {
  std::error_code Error;  // a missing file is no other file
  return fs::equivalent(fs::path(A), fs::path(B), Error) && !Error;
}

std::optional<std::string> InputAtOutput(const std::string& Output, const std::vector<std::string>& Inputs) {
  for (const std::string& Input : Inputs)
    if (IsSameFile(Output, Input)) return Input;
  return std::nullopt;
}

bool RefusedAsNoFile(const std::string& Path) {
  if (!IsPipeOrDevice(Path)) return false;
  ErrorBox(Path + "\r\ris not a file but a pipe, a device or a socket, so nothing can be saved "
                  "under this name.\r\rChoose another name.",
           "Save");
  return true;
}

std::optional<std::string> AskNewFileName(const FileDialogRequest& Request) {
  std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(Request);
  if (!Chosen) return std::nullopt;
  // A folder stays as chosen, for its writer to refuse.
  if (!IsExistingFolder(*Chosen)) Chosen = WithFilterExtension(*Chosen, Request.Filter);
  if (RefusedAsNoFile(*Chosen)) return std::nullopt;
  if (!ConfirmOverwrite(*Chosen)) return std::nullopt;
  return Chosen;
}
