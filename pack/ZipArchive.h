// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A ZIP archive of files of a folder, written through libzip: to a temporary file beside
// the archive, renamed into place when complete, so a failure leaves no partial archive.

#include <string>
#include <vector>

#include "support/Failure.h"

// Writes the files Names (relative to Folder, '/' between folders) into the archive at
// ZipPath, each under Top + "/" + its name; an existing archive of that name is replaced.
// A failure's text is the archive's path and the reason, "/x/Evidence.zip: Disk full".
Outcome WriteZip(const std::string& ZipPath, const std::string& Folder, const std::string& Top,
                 const std::vector<std::string>& Names);
