// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchSettings.h"

#include <cmath>

#include "settings/Options.h"
#include "support/Numbers.h"
#include "support/Paths.h"

namespace {

Failure Refuse(const std::string& Message) { return {Message, "Error"}; }

// The part of Postfix that no file name may hold, or "" when there is none. The postfix
// ends up in every file name: a folder separator or ".." would lead out of the batch
// folder. Letters beyond ASCII stay allowed, as names on this system hold them.
std::string ForbiddenInPostfix(const std::string& Postfix) {
  if (Postfix.find("..") != std::string::npos) return "..";
  for (size_t I = 0; I < Postfix.size(); ++I)
    if (static_cast<unsigned char>(Postfix[I]) < 128 && !IsFileNameChar(Postfix[I]))
      return Postfix.substr(I, 1);
  return "";
}

}  // namespace

BatchSettingsText ShowBatchSettings(const TOptions& Settings) {
  BatchSettingsText Texts;
  Texts.StartFrequency = DisplayGeneral(Settings.BatchStartFrequency);
  Texts.EndFrequency = DisplayGeneral(Settings.BatchEndFrequency);
  Texts.FrequencyStep = DisplayGeneral(Settings.BatchFrequencyStep);
  Texts.Duration = DisplayGeneral(Settings.BatchDuration);
  Texts.TransitionTime = DisplayGeneral(Settings.BatchTransitionTime);
  Texts.FilenamePostfix = Settings.BatchFilenamePostfix;
  Texts.Folder = Settings.BatchFolder;
  return Texts;
}

bool ReadBatchFolder(BatchSettingsText& Texts, TOptions& Settings) {
  Settings.BatchFolder = Texts.Folder;
  const int32_t FolderError = CheckFolder(Settings.BatchFolder, "batch folder to save results");
  Texts.Folder = Settings.BatchFolder;
  return FolderError == 0;
}

Outcome ReadBatchValues(const BatchSettingsText& Texts, TOptions& Settings) {
  Settings.BatchFilenamePostfix = Texts.FilenamePostfix;
  const std::string Forbidden = ForbiddenInPostfix(Settings.BatchFilenamePostfix);
  if (!Forbidden.empty())
    return Refuse("The filename postfix must not contain \"" + Forbidden + "\".");

  int32_t Code = 0;
  ParseFloat(Texts.StartFrequency, Settings.BatchStartFrequency, Code);
  if (Code != 0 || !(Settings.BatchStartFrequency >= 0))
    return Refuse("The start frequency must be a positive floating point number");
  if (Settings.BatchStartFrequency >= MaxFrequency)
    return Refuse(FrequencyTooHighText("The start frequency"));

  ParseFloat(Texts.EndFrequency, Settings.BatchEndFrequency, Code);
  if (Code != 0 || !(Settings.BatchEndFrequency >= 0))
    return Refuse("The end frequency must be a positive floating point number");
  if (Settings.BatchEndFrequency >= MaxFrequency)
    return Refuse(FrequencyTooHighText("The end frequency"));

  ParseFloat(Texts.FrequencyStep, Settings.BatchFrequencyStep, Code);
  if (Code != 0) return Refuse("The frequency step must be a floating point number");

  const double Start = Settings.BatchStartFrequency;
  const double End = Settings.BatchEndFrequency;
  const double Step = Settings.BatchFrequencyStep;
  if (Step == 0 && !NearlyEqual(static_cast<float>(Start), static_cast<float>(End)))
    return Refuse("Frequency Step = 0");
  if (std::fabs(static_cast<long double>(Step)) >
      std::fabs(static_cast<long double>(End) - static_cast<long double>(Start)))
    return Refuse("The Frequency Steps must be smaller than the whole range.");
  if (Step > 0 && End < Start)
    return Refuse(
        "\"End frequency\" must be greater or equal than \"start frequency\",\r\r"
        "when using positive steps.");
  if (Step < 0 && End > Start)
    return Refuse("End frequency must be <= Start frequency, when using negative steps.");

  ParseFloat(Texts.Duration, Settings.BatchDuration, Code);
  if (Code != 0 || !(Settings.BatchDuration > 0))
    return Refuse("The duration must be a floating point number\rbigger than zero.");

  ParseFloat(Texts.TransitionTime, Settings.BatchTransitionTime, Code);
  if (Code != 0 || !(Settings.BatchTransitionTime >= 0) ||
      Settings.BatchTransitionTime > Settings.BatchDuration / 2)
    return Refuse(
        "The transition time must be a floating point number\r"
        "between 0 and the half sound duration.");

  return {};
}
