// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound profiles: the parameters of one hum sound (duration, transition time, main
// frequency, the random envelope) in a small ini file, twelve keys in the sections
// "Sound" and "Envelope", with the value formats and defaults of the settings file.

#include <string>

#include "support/Failure.h"

class TOptions;

// Reads every key of the profile FileName, each with its default, into the sound and
// envelope fields of Target and into MainFrequency. A missing or unreadable file, or a
// value that does not convert, gives the defaults. Nothing is range-tested.
void ReadSoundProfile(const std::string& FileName, TOptions& Target, double& MainFrequency);

// Nothing when FileName can be read and holds at least one key of a sound profile;
// otherwise the failure "Could not load the sound profile" naming the file and the reason.
[[nodiscard]] Outcome CheckSoundProfile(const std::string& FileName);

// Writes the twelve keys into FileName, keeping every other line of an existing file.
// The failure is the box "Could not write Options into" the file.
[[nodiscard]] Outcome WriteSoundProfile(const std::string& FileName, const TOptions& Source, double MainFrequency);
