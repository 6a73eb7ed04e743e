// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PeakReport.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "analysis/PeakNames.h"
#include "support/JsonText.h"
#include "support/Numbers.h"
#include "support/TsvText.h"

std::string FixedPoint(double Value, int Decimals) {
  if (std::isnan(Value)) return "nan";
  if (std::isinf(Value)) return Value < 0 ? "-inf" : "inf";
  // From 1e15 on the fixed form is a row of digits no reader takes in: an exponent then.
  const auto Format = std::fabs(Value) < 1e15 ? std::chars_format::fixed : std::chars_format::scientific;
  char Text[128];
  const auto End = std::to_chars(Text, Text + sizeof Text, Value, Format, Decimals);
  if (End.ec != std::errc()) return "too large";
  std::string Result(Text, End.ptr);
  if (Result.starts_with('-') && Result.find_first_not_of("-0.") == std::string::npos)
    Result.erase(0, 1);  // no "-0.0"
  return Result;
}

namespace {

std::string Padded(const std::string& Text, size_t Width) {
  return Text.size() >= Width ? Text : std::string(Width - Text.size(), ' ') + Text;
}

}  // namespace

std::string AnalysisSummary(const std::string& File, const RecordingAnalysis& Analysis) {
  return File + ": " + FixedPoint(Analysis.Seconds, 1) + " s at " + FixedPoint(Analysis.SampleRate, 0) +
         " Hz, resolution " + FixedPoint(Analysis.Spectrum.ResolutionHz, 3) + " Hz";
}

std::vector<std::string> ExportProvenance(const std::string& File, const RecordingAnalysis& Analysis,
                                          const PeakSearch& Search, const std::string& ExportedAt) {
  std::vector<std::string> Lines = {
      AnalysisSummary(File, Analysis),
      "Band searched: " + DisplayGeneral(Search.FromHz) + " to " + DisplayGeneral(Search.ToHz) + " Hz"};
  Lines.insert(Lines.end(), Analysis.Notes.begin(), Analysis.Notes.end());
  Lines.push_back("Exported " + ExportedAt);
  return Lines;
}

std::string PeaksAsText(const std::string& File, const RecordingAnalysis& Analysis) {
  std::string Text = AnalysisSummary(File, Analysis) + "\n";
  if (Analysis.Peaks.empty()) return Text + "  no peaks in the band\n";
  const std::vector<std::string> Names = NamePeaks(Analysis.Peaks, Analysis.Spectrum.ResolutionHz);
  for (size_t I = 0; I < Analysis.Peaks.size(); ++I) {
    const SpectrumPeak& Peak = Analysis.Peaks[I];
    Text += Padded(FixedPoint(Peak.FrequencyHz, 2), 10) + " Hz" +
            Padded(FixedPoint(Peak.LevelDbfs, 1), 9) + " dBFS" +
            Padded(FixedPoint(Peak.ProminenceDb, 1), 8) + " dB above the floor" +
            (Names[I].empty() ? "" : ", " + Names[I]) + "\n";
  }
  return Text;
}

std::string PeaksTsvHeader() { return "file\tfrequency_hz\tlevel_dbfs\tprominence_db\n"; }

std::string PeaksAsTsv(const std::string& File, const std::vector<SpectrumPeak>& Peaks) {
  std::string Text;
  for (const SpectrumPeak& Peak : Peaks)
    Text += TsvField(File) + '\t' + FixedPoint(Peak.FrequencyHz, 2) + '\t' + FixedPoint(Peak.LevelDbfs, 1) +
            '\t' + FixedPoint(Peak.ProminenceDb, 1) + '\n';
  return Text;
}

std::string PeaksAsCsv(const std::vector<SpectrumPeak>& Peaks, const std::vector<std::string>& Comments) {
  std::string Text;
  for (const std::string& Comment : Comments) Text += "# " + Comment + '\n';
  Text += "frequency_hz,level_dbfs,prominence_db\n";
  for (const SpectrumPeak& Peak : Peaks)
    Text += FixedPoint(Peak.FrequencyHz, 2) + ',' + FixedPoint(Peak.LevelDbfs, 1) + ',' +
            FixedPoint(Peak.ProminenceDb, 1) + '\n';
  return Text;
}

std::string PeaksAsJson(const std::string& File, const RecordingAnalysis& Analysis) {
  std::string Text = "{\"file\": " + JsonString(File) +
                     ", \"sample_rate_hz\": " + FixedPoint(Analysis.SampleRate, 0) +
                     ", \"seconds\": " + FixedPoint(Analysis.Seconds, 3) +
                     ", \"resolution_hz\": " + FixedPoint(Analysis.Spectrum.ResolutionHz, 4) +
                     ", \"peaks\": [";
  const std::vector<std::string> Names = NamePeaks(Analysis.Peaks, Analysis.Spectrum.ResolutionHz);
  for (size_t I = 0; I < Analysis.Peaks.size(); ++I) {
    const SpectrumPeak& Peak = Analysis.Peaks[I];
    Text += std::string(I == 0 ? "" : ", ") + "{\"frequency_hz\": " + FixedPoint(Peak.FrequencyHz, 2) +
            ", \"level_dbfs\": " + FixedPoint(Peak.LevelDbfs, 1) +
            ", \"prominence_db\": " + FixedPoint(Peak.ProminenceDb, 1) +
            ", \"name\": " + JsonString(Names[I]) + "}";
  }
  return Text + "]}";
}

