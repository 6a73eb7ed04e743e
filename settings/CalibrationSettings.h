// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calibration of each input device, remembered in the settings file's
// [Calibration] section: one key per device name, the value the level in dB SPL of a
// 0 dBFS sine from that device (LevelScale's offset); and in the [Channel] section the
// channel of its recordings that is measured (1 for the first). Characters that an ini
// key cannot hold (= [ ] ; # and line breaks) stand as '_' in the key.

#include <optional>
#include <string>

// The calibrations taken anywhere (the level in dB SPL of a 0 dBFS sine): from a very
// sensitive microphone on a quiet input (20) to a recorder that clips only far above
// any sound in a home (200). A value outside is a typing error, never a calibration.
inline constexpr double MinCalibrationDb = 20;
inline constexpr double MaxCalibrationDb = 200;
inline bool IsPlausibleCalibration(double Db) { return Db >= MinCalibrationDb && Db <= MaxCalibrationDb; }

class CalibrationSettings {
 public:
  explicit CalibrationSettings(std::string IniFileName);

  // The remembered offset of Device; none when it was never calibrated or the file holds
  // no plausible calibration for it.
  std::optional<double> OffsetFor(const std::string& Device) const;
  // The remembered channel of Device (1 for the first); none when it was never calibrated.
  std::optional<int> ChannelFor(const std::string& Device) const;
  // Remembers the offset of Device, and the channel it holds for (at least 1), in the file
  // at once; false (the file unchanged) when it cannot be written.
  bool Remember(const std::string& Device, double OffsetDb, int Channel);

  static constexpr const char* Section = "Calibration";
  static constexpr const char* ChannelSection = "Channel";

 private:
  std::string FileName;
};
