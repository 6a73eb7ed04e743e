// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The manifest of an evidence pack: SHA256SUMS, which `sha256sum -c` checks in the pack's
// folder, and manifest.json with the equipment, the calibration, the times and the
// program's version.

#include <optional>
#include <string>
#include <vector>

struct HashedFile {
  std::string Name;    // inside the pack, '/' between folders
  std::string Sha256;  // 64 hexadecimal digits
  // The original's own name (bytes as the system has them, without its folder) where the
  // pack holds it under another; empty when the names are the same.
  std::string Original;
};

struct RecordingFacts {
  std::string Name;   // inside the pack
  std::string Start;  // ISO 8601 with the UTC offset, "2026-12-16T23:00:00+01:00"; empty when unknown
  double Seconds = 0;
};

struct PackFacts {
  std::string Version;                // of the program
  std::string MadeUtc;                // "2026-12-17T00:10:00+00:00"
  std::string Equipment;              // as typed, may be empty
  std::optional<double> CalibrationDb;  // dB SPL of a 0 dBFS sine; none: not calibrated
  std::string Report;                 // its name inside the pack
  std::vector<RecordingFacts> Recordings;
};

// One line per file: the digest, two blanks, the name; as sha256sum writes them, a name
// with a backslash, line feed or carriage return stands escaped ("\\", "\n", "\r") on a
// line that begins with a backslash, so that `sha256sum -c` reads every name back.
std::string Sha256Sums(const std::vector<HashedFile>& Files);

// {"program", "version", "made_utc", "report", "equipment", "calibration_db",
//  "recordings": [{"file", "start", "seconds"}], "files": [{"file", "sha256"}]}; a file
// with an Original also has "original_name" (bytes not UTF-8 as U+FFFD) and
// "original_name_hex" (its bytes, two lower-case hexadecimal digits each).
std::string ManifestJson(const PackFacts& Facts, const std::vector<HashedFile>& Files);

// The time now in UTC as ISO 8601: "2026-12-17T00:10:00+00:00".
std::string UtcNowText();
