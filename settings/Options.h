// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every user setting in one record, read from and written to the settings file
// "Veltrone.ini". The file also carries the main frequency of the main window.

#include <cstdint>
#include <memory>
#include <string>

#include "support/Failure.h"
#include "synth/EnvelopeParams.h"

class IniFile;

// The program's version, recorded in the settings file.
inline constexpr double ProgramVersion = 0.65;

// The lowest main frequency the frequency field accepts, in hertz; the stimulation
// frequency must lie above it.
inline constexpr double MinFrequency = 1;

// Half the sample rate of 44100 Hz. A sine at or above it cannot be sampled (it would
// play as a lower tone or as silence), so every frequency the program plays or writes
// must lie below it.
inline constexpr double MaxFrequency = 22050;

// The refusal of a frequency at or above MaxFrequency; What names the frequency
// ("The Frequency", "The start frequency", ...).
inline std::string FrequencyTooHighText(const std::string& What) {
  return What + " must be below 22050 Hz,\rhalf the sample rate of 44100 Hz.";
}

// The main frequency when neither the settings file nor a profile holds one, in hertz.
inline constexpr double DefaultMainFrequency = 60;

// How the temporary folder is named in the messages of the folder check.
inline constexpr const char* TempFolderDescription = "folder to store temporary data";

class TOptions {
 public:
  std::string TempFolder;
  std::string ProtocolFolder;
  std::string BatchFolder;
  std::string LastProfilePath;
  double SoundDuration = 3;
  bool AutoSoundDuration = true;
  double TransitionTime = 0;
  double DeltaFrequency = 1;
  std::shared_ptr<::IniFile> IniFile;
  bool HideFrequency = false;
  int32_t LeftMouseButtonTask = 0;
  int32_t RightMouseButtonTask = 0;
  bool ChangeFrequency = true;
  double BatchStartFrequency = 1;
  double BatchEndFrequency = 98;
  double BatchFrequencyStep = 1;
  double BatchDuration = 30;
  double BatchTransitionTime = 0.2;
  std::string BatchFilenamePostfix = "Test";
  double StimulationFrequency = 100;
  double StimulationTime = 60;
  double StimulationVolume = 0.5;
  bool EnvOn = true;
  EnvelopeParams Envelope;
  bool AboutBoxShowed = false;
  double Version = 0;

  // Opens the settings file (SettingsFilePath()) and reads every key, with defaults,
  // also "Sound"/"Frequency" into MainFrequency (Hz). A folder key that is missing or
  // empty gives today's default folder (DefaultTempFolder, DefaultDocumentsFolder), and
  // Save writes a folder that equals its default empty, so the defaults follow the
  // user's XDG folders.
  void Load(double& MainFrequency);
  // Writes every key and MainFrequency back; the failure is the box "Could not write
  // Options into" the file.
  [[nodiscard]] Outcome Save(double MainFrequency);
};
