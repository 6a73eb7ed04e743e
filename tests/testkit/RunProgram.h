// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a command-line program of the project from a test, in the test's home folder, with
// standard input not a terminal (the file Input), and returns its exit code and its two
// outputs.

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testkit/TestHome.h"

struct ProgramOutcome {
  int ExitCode;
  std::string Out;
  std::string Err;
};

inline std::string ShellQuoted(const std::string& Text) {
  std::string Quoted = "'";
  for (char C : Text) Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Quoted + "'";
}

inline ProgramOutcome RunProgram(const std::string& Program, const std::vector<std::string>& Args,
                                 const std::string& Input = "/dev/null") {
  const std::string OutPath = TestHomeFolder() + "/stdout.txt";
  const std::string ErrPath = TestHomeFolder() + "/stderr.txt";
  std::string Command = "cd " + ShellQuoted(TestHomeFolder()) + " && " + ShellQuoted(Program);
  for (const std::string& Arg : Args) Command += " " + ShellQuoted(Arg);
  Command += " <" + ShellQuoted(Input) + " >" + ShellQuoted(OutPath) + " 2>" + ShellQuoted(ErrPath);
  const int Status = std::system(Command.c_str());
  EXPECT_TRUE(WIFEXITED(Status)) << Command;
  return {WEXITSTATUS(Status), ReadWholeFile(OutPath), ReadWholeFile(ErrPath)};
}
