// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/SpectrumTable.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/PeakReport.h"
#include "support/Numbers.h"

namespace {

// Text as a CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& Text) {
  if (Text.find_first_of(",\"\r\n") == std::string::npos) return Text;
  std::string Quoted = "\"";
  for (const char C : Text) Quoted += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Quoted + '"';
}

// The level of Spectrum at Hz, linear in dB between its two nearest bins; none beyond
// its highest bin.
std::optional<double> LevelAt(const PowerSpectrum& Spectrum, double Hz) {
  if (Spectrum.BinHz <= 0 || Spectrum.LevelDb.empty()) return std::nullopt;
  const double Position = Hz / Spectrum.BinHz;
  const double Last = static_cast<double>(Spectrum.LevelDb.size() - 1);
  // Within a rounding error of the last bin counts as on it.
  if (Position > Last + 1e-9 || Position < 0) return std::nullopt;
  const size_t Below = std::min(static_cast<size_t>(Position), Spectrum.LevelDb.size() - 1);
  if (Below + 1 >= Spectrum.LevelDb.size()) return Spectrum.LevelDb[Below];
  const double Fraction = Position - static_cast<double>(Below);
  return Spectrum.LevelDb[Below] + Fraction * (Spectrum.LevelDb[Below + 1] - Spectrum.LevelDb[Below]);
}

}  // namespace

std::string SpectraAsCsv(const std::vector<NamedAnalysis>& Recordings, const PeakSearch& Band,
                         const std::string& ExportedAt) {
  std::string Text;
  const NamedAnalysis* Finest = nullptr;
  for (const NamedAnalysis& Recording : Recordings) {
    Text += "# " + AnalysisSummary(Recording.Name, *Recording.Analysis) + '\n';
    for (const std::string& Note : Recording.Analysis->Notes) Text += "# " + Note + '\n';
    const double Bin = Recording.Analysis->Spectrum.BinHz;
    if (Bin > 0 && (Finest == nullptr || Bin < Finest->Analysis->Spectrum.BinHz)) Finest = &Recording;
  }
  Text += "# Band: " + DisplayGeneral(Band.FromHz) + " to " + DisplayGeneral(Band.ToHz) + " Hz\n";
  if (Finest != nullptr) {
    Text += "# Frequency grid: every " + FixedPoint(Finest->Analysis->Spectrum.BinHz, 4) +
            " Hz, the bin spacing of the finest spectrum (" + Finest->Name + ")";
    Text += Recordings.size() > 1 ? "; the levels of coarser spectra are interpolated linearly in dB "
                                    "between their two nearest bins, empty beyond their highest bin\n"
                                  : "\n";
  }
  Text += "# Levels in dBFS of a sine's peak amplitude\n";
  Text += "# Exported " + ExportedAt + '\n';
  Text += "frequency_hz";
  for (const NamedAnalysis& Recording : Recordings) Text += ',' + CsvField(Recording.Name + " (dBFS)");
  Text += '\n';
  if (Finest == nullptr) return Text;
  const double Step = Finest->Analysis->Spectrum.BinHz;
  for (double K = std::ceil(Band.FromHz / Step - 1e-9);; ++K) {
    const double Hz = K * Step;
    if (Hz > Band.ToHz + 1e-9) break;
    std::string Line = FixedPoint(Hz, 4);
    bool Any = false;
    for (const NamedAnalysis& Recording : Recordings) {
      const std::optional<double> Level = LevelAt(Recording.Analysis->Spectrum, Hz);
      Line += ',' + (Level ? FixedPoint(*Level, 2) : std::string());
      Any = Any || Level.has_value();
    }
    if (!Any) break;  // above every spectrum
    Text += Line + '\n';
  }
  return Text;
}
