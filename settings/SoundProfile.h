#pragma once
// Sound profiles: the parameters of one hum sound (duration, transition time, main
// frequency, the random envelope) in a small ini file, twelve keys in the sections
// "Sound" and "Envelope", with the value formats and defaults of the settings file.

#include <string>

class TOptions;

// Reads every key of the profile FileName, each with its default, into the sound and
// envelope fields of Target and into MainFrequency. A missing or unreadable file, or a
// value that does not convert, gives the defaults. Nothing is range-tested.
void ReadSoundProfile(const std::string& FileName, TOptions& Target, double& MainFrequency);

// True when FileName can be read and holds at least one key of a sound profile;
// otherwise an error box "Could not load the sound profile" names the file and the reason.
bool CheckSoundProfile(const std::string& FileName);

// Writes the twelve keys into FileName, keeping every other line of an existing file.
// False after the error box "Could not write Options into" the file.
bool WriteSoundProfile(const std::string& FileName, const TOptions& Source, double MainFrequency);
