// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SoundProfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "settings/EnvelopeSettings.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "support/Paths.h"

namespace {

struct ProfileFloat {
  const char* Key;
  double TOptions::*Field;
};

const char* const SoundSection = "Sound";
const char* const EnvelopeSection = "Envelope";

// The keys of the profile in the order they are read and written; "Frequency" comes
// after the sound keys, "On" before the envelope keys.
const ProfileFloat SoundKeys[] = {
    {"Sound Duration", &TOptions::SoundDuration},
    {"Transition Time", &TOptions::TransitionTime},
};
const char* const FrequencyKey = "Frequency";
const char* const EnvOnKey = "On";

bool HoldsAProfileKey(const IniFile& Profile) {
  for (const ProfileFloat& Entry : SoundKeys)
    if (Profile.HasKey(SoundSection, Entry.Key)) return true;
  if (Profile.HasKey(SoundSection, FrequencyKey) || Profile.HasKey(EnvelopeSection, EnvOnKey))
    return true;
  for (const EnvelopeKey& Entry : EnvelopeKeys)
    if (Profile.HasKey(EnvelopeSection, Entry.Name)) return true;
  return false;
}

// Empty when FileName can be opened for reading, else why not. Only a file of its own is
// opened: opening a pipe would wait for a program to write to it.
std::string WhyUnreadable(const std::string& FileName) {
  if (IsExistingFolder(FileName)) return "It is a folder";
  std::error_code Error;
  const std::filesystem::file_status Status = std::filesystem::status(FileName, Error);
  if (std::filesystem::exists(Status) && !std::filesystem::is_regular_file(Status))
    return "It is not a file of its own (a device or pipe)";
  if (std::filesystem::exists(Status) &&
      std::filesystem::file_size(FileName, Error) > static_cast<std::uintmax_t>(MaxIniFileBytes))
    return "It is larger than " + std::to_string(MaxIniFileBytes >> 20) +
           " MiB, too large for a sound profile";
  std::FILE* File = std::fopen(FileName.c_str(), "rb");
  if (!File) return std::strerror(errno);
  std::fclose(File);
  return {};
}

}  // namespace

Outcome CheckSoundProfile(const std::string& FileName) {
  std::string Reason = WhyUnreadable(FileName);
  if (Reason.empty() && !HoldsAProfileKey(IniFile(FileName))) Reason = "It holds no sound profile";
  if (Reason.empty()) return {};
  return Failure{"Could not load the sound profile\r\r" + FileName + "\r\r" + Reason + ".",
                 "Error"};
}

void ReadSoundProfile(const std::string& FileName, TOptions& Target, double& MainFrequency) {
  const TOptions Defaults;
  const IniFile Profile(FileName);
  for (const ProfileFloat& Entry : SoundKeys)
    Target.*Entry.Field = Profile.ReadFloat(SoundSection, Entry.Key, Defaults.*Entry.Field);
  MainFrequency = Profile.ReadFloat(SoundSection, FrequencyKey, DefaultMainFrequency);
  Target.EnvOn = Profile.ReadBool(EnvelopeSection, EnvOnKey, Defaults.EnvOn);
  for (const EnvelopeKey& Entry : EnvelopeKeys)
    Target.Envelope.*Entry.Field =
        Profile.ReadFloat(EnvelopeSection, Entry.Name, Defaults.Envelope.*Entry.Field);
}

Outcome WriteSoundProfile(const std::string& FileName, const TOptions& Source, double MainFrequency) {
  IniFile Profile(FileName);
  for (const ProfileFloat& Entry : SoundKeys)
    Profile.WriteFloat(SoundSection, Entry.Key, Source.*Entry.Field);
  Profile.WriteFloat(SoundSection, FrequencyKey, MainFrequency);
  Profile.WriteBool(EnvelopeSection, EnvOnKey, Source.EnvOn);
  for (const EnvelopeKey& Entry : EnvelopeKeys)
    Profile.WriteFloat(EnvelopeSection, Entry.Name, Source.Envelope.*Entry.Field);
  if (Profile.UpdateFile()) return {};
  return Failure{"Could not write Options into\r\r" + FileName, "Error"};
}
