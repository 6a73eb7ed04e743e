#include "protocol/BeatFinderLine.h"

#include <cmath>

#include "support/Numbers.h"

namespace {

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
  std::string Line = "# Beat finder\t" + Finding.Time + "\tcentre " + DisplayFixed(Finding.CentreHz) +
                     " Hz (" + SourceName(Finding.Source) + ")\t";
  if (Finding.BeatsStopped)
    return Line + "beats stopped at " + DisplayFixed(Finding.CentreHz + Finding.OffsetHz) + " Hz\toffset " +
           SignedOffset(Finding.OffsetHz) + " Hz";
  return Line + "no beats at any offset\toffsets tried " + SignedOffset(Finding.LowestOffsetHz) + " to " +
         SignedOffset(Finding.HighestOffsetHz) + " Hz";
}
