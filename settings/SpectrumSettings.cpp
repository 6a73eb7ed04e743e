// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SpectrumSettings.h"

#include <cmath>

#include "settings/IniFile.h"

namespace {

constexpr const char* FromKey = "From";
constexpr const char* ToKey = "To";
constexpr const char* ResolutionKey = "Resolution";
constexpr const char* WindowsKey = "Windows";

double Finite(double Value, double Default) { return std::isfinite(Value) ? Value : Default; }

}  // namespace

SpectrumSettings::SpectrumSettings(std::string IniFileName) : FileName(std::move(IniFileName)) {}

SpectrumChoice SpectrumSettings::Load() const {
  const IniFile Ini(FileName);
  const SpectrumChoice Default;
  SpectrumChoice Choice;
  Choice.FromHz = Finite(Ini.ReadFloat(Section, FromKey, Default.FromHz), Default.FromHz);
  Choice.ToHz = Finite(Ini.ReadFloat(Section, ToKey, Default.ToHz), Default.ToHz);
  Choice.ResolutionHz = Finite(Ini.ReadFloat(Section, ResolutionKey, Default.ResolutionHz), Default.ResolutionHz);
  Choice.Windows = Ini.ReadInteger(Section, WindowsKey, Default.Windows);
  return Choice;
}

bool SpectrumSettings::Remember(const SpectrumChoice& Choice) {
  IniFile Ini(FileName);
  Ini.WriteFloat(Section, FromKey, Choice.FromHz);
  Ini.WriteFloat(Section, ToKey, Choice.ToHz);
  Ini.WriteFloat(Section, ResolutionKey, Choice.ResolutionHz);
  Ini.WriteInteger(Section, WindowsKey, Choice.Windows);
  return Ini.UpdateFile();
}
