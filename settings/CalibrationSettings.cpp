// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CalibrationSettings.h"

#include <cmath>
#include <cstring>

#include "settings/IniFile.h"

namespace {

std::string KeyOf(const std::string& Device) {
  std::string Key = Device.empty() ? std::string("default") : Device;
  for (char& C : Key)
    if (std::strchr("=[];#\r\n", C) != nullptr) C = '_';
  if (Key.front() == ' ') Key.front() = '_';
  if (Key.back() == ' ') Key.back() = '_';
  return Key;
}

}  // namespace

CalibrationSettings::CalibrationSettings(std::string IniFileName) : FileName(std::move(IniFileName)) {}

std::optional<double> CalibrationSettings::OffsetFor(const std::string& Device) const {
  const IniFile Ini(FileName);
  const std::string Key = KeyOf(Device);
  if (!Ini.HasKey(Section, Key)) return std::nullopt;
  const double Offset = Ini.ReadFloat(Section, Key, NAN);
  if (!IsPlausibleCalibration(Offset)) return std::nullopt;
  return Offset;
}

std::optional<int> CalibrationSettings::ChannelFor(const std::string& Device) const {
  const IniFile Ini(FileName);
  const std::string Key = KeyOf(Device);
  if (!Ini.HasKey(ChannelSection, Key)) return std::nullopt;
  const int32_t Channel = Ini.ReadInteger(ChannelSection, Key, 0);
  if (Channel < 1) return std::nullopt;
  return Channel;
}

bool CalibrationSettings::Remember(const std::string& Device, double OffsetDb, int Channel) {
  IniFile Ini(FileName);
  Ini.WriteFloat(Section, KeyOf(Device), OffsetDb);
  Ini.WriteInteger(ChannelSection, KeyOf(Device), Channel);
  return Ini.UpdateFile();
}
