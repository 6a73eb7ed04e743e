#pragma once
// The batch settings as the user types them (dialog fields or command-line options),
// and their checks. Shared by the batch dialog and veltrone-batch, so both accept and
// refuse the same input with the same messages.

#include <cstdint>
#include <string>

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

// Reads Texts into the batch fields of Settings, checking each value right after it is
// stored. The first failing check shows its error box and gives -1, leaving the values
// read so far stored; 0 when every check passed. Texts.Folder receives the cleaned
// folder in every case.
int32_t ReadBatchSettings(BatchSettingsText& Texts, TOptions& Settings);
