// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the spectrum window analyses with, remembered in the settings file's [Spectrum]
// section: the band ("From", "To", in Hz), the resolution ("Resolution", in Hz; 0 for
// automatic) and, with an automatic resolution, how many half-overlapping windows the
// recording is cut into and averaged ("Windows").

#include <cstdint>
#include <string>

struct SpectrumChoice {
  double FromHz = 10;
  double ToHz = 500;
  double ResolutionHz = 0;  // 0: automatic, from the recording's length
  int32_t Windows = 5;
  bool operator==(const SpectrumChoice&) const = default;
};

class SpectrumSettings {
 public:
  explicit SpectrumSettings(std::string IniFileName);

  // The remembered choice; each value missing or not a number keeps its default (the
  // caller checks the whole).
  SpectrumChoice Load() const;
  // Writes the file at once; false (the file unchanged) when it cannot be written.
  bool Remember(const SpectrumChoice& Choice);

  static constexpr const char* Section = "Spectrum";

 private:
  std::string FileName;
};
