// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every test runs with HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME in a fresh temporary
// folder (removed afterwards), the point as decimal separator and the random generator
// back on the clock, so no test reads or writes the user's files or another test's state.

#include <string>
#include <vector>

#include <gtest/gtest.h>

// The fresh home folder of the running test.
const std::string& TestHomeFolder();

// Registers the listener that sets all of that up around each test.
void InstallTestHome();

// Reads a whole file as bytes ("" when missing).
std::string ReadWholeFile(const std::string& Path);
// Writes Text as the whole file.
void WriteWholeFile(const std::string& Path, const std::string& Text);
// The names in Folder, hidden ones too, sorted.
std::vector<std::string> NamesInFolder(const std::string& Folder);
