// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Options.h"

#include "settings/EnvelopeSettings.h"
#include "settings/IniFile.h"
#include "support/AppPaths.h"
#include "support/Paths.h"

namespace {

// Calls the visitor for every key of the settings file, in file order, with the field
// it belongs to and the field's default.
template <class Visitor>
void ForEachKey(TOptions& O, double& Frequency, Visitor& V) {
  const TOptions D;
  const std::string Documents = DefaultDocumentsFolder();
  V.Folder("Paths", "Temp Folder", O.TempFolder, DefaultTempFolder());
  V.Folder("Paths", "Protocol Folder", O.ProtocolFolder, Documents);
  V.Folder("Paths", "Batch Folder", O.BatchFolder, Documents);
  V.Folder("Paths", "Last Profile Path", O.LastProfilePath, Documents);
  V.Float("Sound", "Sound Duration", O.SoundDuration, D.SoundDuration);
  V.Bool("Sound", "Auto Sound Duration", O.AutoSoundDuration, D.AutoSoundDuration);
  V.Float("Sound", "Transition Time", O.TransitionTime, D.TransitionTime);
  V.Float("Sound", "Delta Frequency", O.DeltaFrequency, D.DeltaFrequency);
  V.Float("Sound", "Frequency", Frequency, DefaultMainFrequency);
  V.Bool("Controls", "Hide Frequency", O.HideFrequency, D.HideFrequency);
  V.Integer("Controls", "Left Mouse Button Task", O.LeftMouseButtonTask, D.LeftMouseButtonTask);
  V.Integer("Controls", "Right Mouse Button Task", O.RightMouseButtonTask, D.RightMouseButtonTask);
  V.Bool("Controls", "Change Frequency", O.ChangeFrequency, D.ChangeFrequency);
  V.Float("Batch", "Start Frequency", O.BatchStartFrequency, D.BatchStartFrequency);
  V.Float("Batch", "End Frequency", O.BatchEndFrequency, D.BatchEndFrequency);
  V.Float("Batch", "Frequency Step", O.BatchFrequencyStep, D.BatchFrequencyStep);
  V.Float("Batch", "Duration", O.BatchDuration, D.BatchDuration);
  V.Float("Batch", "Transition Time", O.BatchTransitionTime, D.BatchTransitionTime);
  V.String("Batch", "Filename Postfix", O.BatchFilenamePostfix, D.BatchFilenamePostfix);
  V.Float("Stimulation", "Frequency", O.StimulationFrequency, D.StimulationFrequency);
  V.Float("Stimulation", "Time", O.StimulationTime, D.StimulationTime);
  V.Float("Stimulation", "Volume", O.StimulationVolume, D.StimulationVolume);
  V.Bool("Envelope", "On", O.EnvOn, D.EnvOn);
  for (const EnvelopeKey& Key : EnvelopeKeys)
    V.Float("Envelope", Key.Name, O.Envelope.*Key.Field, D.Envelope.*Key.Field);
  V.Bool("General", "About Box Showed", O.AboutBoxShowed, D.AboutBoxShowed);
  V.Version("General", "Version", O.Version, D.Version);
}

struct Reader {
  const IniFile& Ini;
  // An empty value stands for the default folder of the day.
  void Folder(const char* S, const char* K, std::string& Field, const std::string& Default) {
    // A value that normalises to nothing (blanks, or only delimiters such as "/") is none.
    const std::string Value = NormalizeFolderName(Ini.ReadString(S, K, ""));
    Field = Value.empty() ? NormalizeFolderName(Default) : Value;
  }
  void String(const char* S, const char* K, std::string& Field, const std::string& Default) {
    Field = Ini.ReadString(S, K, Default);
  }
  void Bool(const char* S, const char* K, bool& Field, bool Default) {
    Field = Ini.ReadBool(S, K, Default);
  }
  void Integer(const char* S, const char* K, int32_t& Field, int32_t Default) {
    Field = Ini.ReadInteger(S, K, Default);
  }
  void Float(const char* S, const char* K, double& Field, double Default) {
    Field = Ini.ReadFloat(S, K, Default);
  }
  void Version(const char* S, const char* K, double& Field, double Default) {
    Float(S, K, Field, Default);
  }
};

struct Writer {
  IniFile& Ini;
  // A folder that is the default is written empty, so it follows a later change of the
  // user's XDG folders.
  // A folder whose name ends in a blank keeps its delimiter, which reading takes off
  // again: the settings file trims a value's blanks, and the folder's own would be lost.
  void Folder(const char* S, const char* K, const std::string& Field, const std::string& Default) {
    if (Field == NormalizeFolderName(Default)) return Ini.WriteString(S, K, "");
    const bool EndsInBlank = !Field.empty() && TrimBlanks(Field.substr(Field.size() - 1)).empty();
    Ini.WriteString(S, K, EndsInBlank ? Field + PathDelimiter() : Field);
  }
  void String(const char* S, const char* K, const std::string& Field, const std::string&) {
    Ini.WriteString(S, K, Field);
  }
  void Bool(const char* S, const char* K, bool Field, bool) { Ini.WriteBool(S, K, Field); }
  void Integer(const char* S, const char* K, int32_t Field, int32_t) {
    Ini.WriteInteger(S, K, Field);
  }
  void Float(const char* S, const char* K, double Field, double) { Ini.WriteFloat(S, K, Field); }
  // The file records the version of the program that wrote it.
  void Version(const char* S, const char* K, double, double) {
    Ini.WriteFloat(S, K, ProgramVersion);
  }
};

}  // namespace

void TOptions::Load(double& MainFrequency) {
  IniFile = std::make_shared<::IniFile>(SettingsFilePath());
  Reader Read{*IniFile};
  ForEachKey(*this, MainFrequency, Read);
  // The default temporary folder is the program's own: made without asking.
  if (TempFolder == NormalizeFolderName(DefaultTempFolder()) && !IsExistingFolder(TempFolder))
    CreateFolderPath(TempFolder);
}

Outcome TOptions::Save(double MainFrequency) {
  std::string FileName = SettingsFilePath();
  try {
    if (!IniFile) IniFile = std::make_shared<::IniFile>(FileName);
    FileName = IniFile->FileName();
    // The settings file's own folder is the one folder a save may create.
    CreateFolderPath(ExtractFolder(FileName));
    Writer Write{*IniFile};
    ForEachKey(*this, MainFrequency, Write);
    if (IniFile->UpdateFile()) return {};
  } catch (const std::exception&) {
  }
  return Failure{"Could not write Options into\r\r" + FileName, "Error"};
}
