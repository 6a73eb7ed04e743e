// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch settings as the user types them (dialog fields or command-line options),
// and their checks. Shared by the batch dialog and veltrone-batch, so both accept and
// refuse the same input with the same messages.

#include <string>

#include "support/Failure.h"

class TOptions;

struct BatchSettingsText {
  std::string Folder;
  std::string FilenamePostfix;
  std::string StartFrequency;
  std::string EndFrequency;
  std::string FrequencyStep;
  std::string Duration;
  std::string TransitionTime;
};

// The batch fields of Settings as the fields show them (numbers with a point: 1, 0.2).
BatchSettingsText ShowBatchSettings(const TOptions& Settings);

// Reads Texts.Folder into the batch folder of Settings and checks it with CheckFolder,
// which may ask to create it and reports what stops it; Texts.Folder receives the cleaned
// folder. True when the folder can be used.
bool ReadBatchFolder(BatchSettingsText& Texts, TOptions& Settings);

// Reads the other texts into the batch fields of Settings, checking each value right
// after it is stored. The first failing check ends it with its failure (captioned
// "Error"), leaving the values read so far stored.
[[nodiscard]] Outcome ReadBatchValues(const BatchSettingsText& Texts, TOptions& Settings);
