// SPDX-License-Identifier: GPL-3.0-or-later
// veltrone-report: the report of a case from protocols and recordings, as PDF or HTML,
// without a window (the offscreen platform unless another is set).

#include <CLI/CLI.hpp>
#include <algorithm>
#include <QApplication>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/Procedures.h"
#include "analysis/ThirdOctaveBands.h"
#include "report/ReportDocument.h"
#include "report/ReportFile.h"
#include "report/ReportMaterial.h"
#include "report/ReportPack.h"
#include "settings/CalibrationSettings.h"
#include "support/Paths.h"
#include "support/StandardInputCopy.h"
#include "support/Terminal.h"
#include "support/TextLines.h"
#include "support/UserDialogs.h"

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

const char* HelpFooter =
    "The report holds who and where (only as given by --name and --address), the period,\n"
    "the equipment and calibration, the statistics and plots of the matches by ear of\n"
    "each --protocol, their octave checks, the spectrum with its peaks and the\n"
    "third-octave band levels against the UK reference curve of each --recording, with\n"
    "--diary the diary and how the levels of each recording follow it (its start must be\n"
    "known: from the file or --start), a short summary and what the measurement can and cannot show. Files are named without\n"
    "their folders. An OUT ending in .html gives one HTML file with its figures inside.\n"
    "--pack FOLDER writes the evidence pack instead: the new folder FOLDER (in a folder that\n"
    "exists) with the report as report.pdf, copies of every input, manifest.json and\n"
    "SHA256SUMS (checked with sha256sum -c in FOLDER), and FOLDER.zip beside it. A FOLDER\n"
    "that exists, or whose last part is . or .., and an existing FOLDER.zip are refused.\n"
    "\n"
    "--periods, --heard, --procedure, --band and --control assess each recording as\n"
    "veltrone-analyse does (see veltrone-analyse(1)), its start known; the summary on\n"
    "the first page then leads with each verdict instead of the whole recording's levels.\n"
    "\n"
    "Exit status: 0 when the report (or the pack with its archive) was written; 1 when an\n"
    "input could not be read or the report not written (nothing is written then), or the\n"
    "pack's archive could not be written (its folder stays complete); 2 for a wrong\n"
    "command line.";

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ReportRequest Request;
  std::string Out;
  std::string Start;

  CLI::App App{"Writes the report of a low-frequency hum: matches by ear, recordings,\n"
               "band levels against the criteria, on a few A4 pages (PDF) or as HTML."};
  App.footer(HelpFooter);
  App.set_version_flag("--version", std::string("veltrone-report ") + VELTRONE_VERSION);
  std::string PackFolder;
  CLI::Option* Output = App.add_option("-o,--output", Out, "The report file: OUT.pdf, or OUT.html");
  CLI::Option* Pack = App.add_option("--pack", PackFolder, "The evidence pack: the new folder FOLDER and FOLDER.zip");
  Output->excludes(Pack);
  App.add_option("--protocol", Request.Protocols, "A protocol of matches by ear (repeatable)")->take_all();
  App.add_option("--recording", Request.Recordings, "A recording to measure (repeatable)")->take_all();
  std::string Diary;
  App.add_option("--diary", Diary, "The hum diary: how its entries agree with the band levels");
  App.add_option("--start", Start,
                 "When the recordings started, e.g. 2026-12-16T23:00:00 (local time) or with +01:00");
  App.add_option("--calibration", Request.CalibrationDb, "dB SPL of a 0 dBFS sine: levels in dB SPL")
      ->check(CLI::Range(MinCalibrationDb, MaxCalibrationDb));
  App.add_option("--periods", Request.Assessment.PeriodsPath, "Assess the periods of this file (start, end, kind, label)");
  App.add_flag("--heard", Request.Assessment.Heard, "With --diary: assess the periods the diary notes the hum");
  App.add_option("--procedure", Request.Assessment.ProcedureId, "Assess by this procedure (default uk)")
      ->check(CLI::IsMember(ProcedureIds()));
  App.add_option("--band", Request.Assessment.BandHz, "The hum's frequency in Hz (default: the median of the matches, else the strongest peak)")
      ->check(CLI::Range(HumBands().front().LowerHz, HumBands().back().UpperHz));
  App.add_flag("--control", Request.Assessment.Control, "The recording is a control (no hum expected)");
  std::string Microphone;
  App.add_option("--mic-calibration", Microphone,
                 "The microphone's frequency-response file: corrects the levels; its sensitivity calibrates");
  App.add_option("--name", Request.Name, "Who: as it should appear in the report");
  App.add_option("--address", Request.Address, "Where: as it should appear in the report");
  App.add_option("--equipment", Request.Equipment, "The microphone and recorder used");
  try {
    App.parse(argc, argv);
    if (Out.empty() && PackFolder.empty())
      throw CLI::ValidationError("--output/--pack", "give the report file or the evidence pack's folder");
    if (!Start.empty()) {
      Request.Start = ParseRecordingStart(Start);
      if (!Request.Start) throw CLI::ValidationError("--start", "not a date and time like 2026-12-16T23:00:00 or "
                                                 "2026-12-16T23:00:00+01:00: " + Start);
    }
    if (!Diary.empty()) Request.Diary = Diary;
    if (!Microphone.empty()) Request.MicrophoneFile = Microphone;
    if (Request.CalibrationDb && !std::isfinite(*Request.CalibrationDb))
      throw CLI::ValidationError("--calibration", "not a finite number");
    if (Request.Assessment.Heard && Diary.empty()) throw CLI::ValidationError("--heard", "needs --diary");
    if (Request.Assessment.Wanted() && Request.Recordings.empty())
      throw CLI::ValidationError("--periods, --heard, --procedure, --band and --control", "need a --recording");
    if (Request.Protocols.empty() && Request.Recordings.empty())
      throw CLI::ValidationError("--protocol/--recording", "give at least one protocol or recording");
    const auto FromInput = [](const std::vector<std::string>& Files) {
      return std::count(Files.begin(), Files.end(), StandardStreamName);
    };
    if (FromInput(Request.Protocols) + FromInput(Request.Recordings) + (Diary == StandardStreamName) > 1)
      throw CLI::ValidationError("--protocol/--recording/--diary", "only one of them can be - (standard input)");
  } catch (const CLI::ParseError& Error) {
    return App.exit(Error) == 0 ? 0 : ExitUsage;
  }

  // Where it goes is checked first, so that no long analysis ends in nothing.
  const bool Packing = !PackFolder.empty();
  const std::string Target = Packing ? PackFolder : Out;
  const std::string Folder = ExtractFolder(Target);
  if (!Folder.empty() && !IsExistingFolder(Folder)) {
    std::cerr << "veltrone-report: cannot write " << Target << ": the folder does not exist\n";
    return ExitFailed;
  }
  // Without a question to ask, an archive of the pack's name is never replaced.
  if (Packing && std::filesystem::symlink_status(PackFolder + ".zip").type() != std::filesystem::file_type::not_found) {
    std::cerr << "veltrone-report: cannot write " << PackFolder << ".zip: it exists already\n";
    return ExitFailed;
  }
  if (const Outcome Problem = Packing ? CheckNewPackFolder(PackFolder) : RefuseReportOverInput(Request, Out)) {
    std::cerr << "veltrone-report: " << BoxTextWithLineBreaks(Problem->Text) << "\n";
    return ExitFailed;
  }

  // A recording from standard input is read from a copy, which the readers can seek in.
  StandardInputCopy Input;
  for (std::string& Recording : Request.Recordings) {
    Result<std::string> Path = Input.PathFor(Recording);
    if (!Path.Ok()) {
      std::cerr << "veltrone-report: " << Path.Problem().Text << "\n";
      return ExitFailed;
    }
    Recording = Path.Value();
  }

  QApplication Application(argc, argv);
  const bool ShowProgress = IsTerminal(StandardError);
  int Shown = -1;
  Result<ReportMaterial> Material = GatherReportMaterial(Request, [&](double Fraction) {
    const int Percent = static_cast<int>(Fraction * 100);
    if (ShowProgress && Percent != Shown) std::cerr << "\rMeasuring: " << Percent << "%" << std::flush;
    Shown = Percent;
    return true;
  });
  if (ShowProgress && Shown >= 0) std::cerr << "\r\033[K" << std::flush;
  if (!Material.Ok()) {
    std::cerr << "veltrone-report: " << BoxTextWithLineBreaks(Material.Problem().Text) << "\n";
    return ExitFailed;
  }
  const ReportDocument Report(Material.Value(), VELTRONE_VERSION);
  if (Packing) {
    const PackRequest Request = ReportPackRequest(Material.Value(), PackFolder, VELTRONE_VERSION, UtcNowText());
    const QByteArray Pdf = Report.Pdf();
    const Result<PackWritten> Written =
        MakeEvidencePack(Request, [&Pdf](const std::string& Path) { return WriteReportBytes(Pdf, Path); });
    const Outcome Problem = Written.Ok() ? Written.Value().ZipProblem : Outcome(Written.Problem());
    if (Problem) {
      std::cerr << "veltrone-report: " << BoxTextWithLineBreaks(Problem->Text) << "\n";
      return ExitFailed;
    }
    return 0;
  }
  if (const Outcome Problem = WriteReportFile(Report, Out)) {
    std::cerr << "veltrone-report: " << BoxTextWithLineBreaks(Problem->Text) << "\n";
    return ExitFailed;
  }
  return 0;
}
