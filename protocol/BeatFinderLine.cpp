// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/BeatFinderLine.h"

#include <algorithm>
#include <cmath>

#include "support/Numbers.h"

namespace {

constexpr std::string_view Prefix = "# Beat finder\t";

const char* SourceName(BeatCentreSource Source) {
  switch (Source) {
    case BeatCentreSource::SpectrumPeak: return "spectrum peak";
    case BeatCentreSource::SavedMatch: return "saved match";
    case BeatCentreSource::FrequencySet: break;
  }
  return "frequency set";
}

// "+0.25", "-0.50", "0.00".
std::string SignedOffset(double Hz) {
  const std::string Digits = DisplayFixed(std::fabs(Hz));
  if (Digits == DisplayFixed(0)) return Digits;
  return (Hz < 0 ? "-" : "+") + Digits;
}

}  // namespace

std::string FormatBeatFinderLine(const BeatFinding& Finding) {
  std::string Line = std::string(Prefix) + Finding.Time + "\tcentre " + DisplayFixed(Finding.CentreHz) +
                     " Hz (" + SourceName(Finding.Source) + ")\t";
  if (Finding.BeatsStopped)
    return Line + "beats stopped at " + DisplayFixed(Finding.CentreHz + Finding.OffsetHz) + " Hz\toffset " +
           SignedOffset(Finding.OffsetHz) + " Hz";
  return Line + "no beats at any offset\toffsets tried " + SignedOffset(Finding.LowestOffsetHz) + " to " +
         SignedOffset(Finding.HighestOffsetHz) + " Hz";
}

bool IsBeatFinderLine(std::string_view Line) {
  return Line.starts_with(Prefix) && std::count(Line.begin(), Line.end(), '\t') == 4;
}

std::vector<std::string> BeatFinderFields(std::string_view Line) {
  std::vector<std::string> Fields;
  if (!IsBeatFinderLine(Line)) return Fields;
  for (std::string_view Rest = Line.substr(Prefix.size());;) {
    const size_t Tab = Rest.find('\t');
    Fields.emplace_back(Rest.substr(0, Tab));
    if (Tab == std::string_view::npos) return Fields;
    Rest.remove_prefix(Tab + 1);
  }
}
