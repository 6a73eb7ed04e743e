// SPDX-License-Identifier: GPL-3.0-or-later
// veltrone-analyse: the peaks in the hum band of recordings, for a terminal or a script.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/EvidenceCommand.h"
#include "analysis/MicrophoneResponse.h"
#include "analysis/OrderedWork.h"
#include "analysis/PeakReport.h"
#include "analysis/Procedures.h"
#include "analysis/ThirdOctaveBands.h"
#include "analysis/RecordingAnalysis.h"
#include "analysis/SoundFile.h"
#include "analysis/SpectrumChoiceCheck.h"
#include "settings/CalibrationSettings.h"
#include "support/JsonText.h"
#include "support/StandardInputCopy.h"
#include "analysis/FrequencyTrack.h"
#include "analysis/TrackCommand.h"
#include "support/Terminal.h"
#include "support/TextLines.h"
#include "support/UsableCores.h"

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// "Analysing FILE: 42%" drawn in place on standard error (only when that is a terminal).
class ProgressLine {
 public:
  explicit ProgressLine(bool Enabled) : Enabled(Enabled) {}

  void Show(const std::string& File, double Fraction) {
    if (!Enabled) return;
    const int Percent = static_cast<int>(Fraction * 100);
    if (Drawn && Percent == Shown) return;
    SayOnStandardError("\rAnalysing " + File + ": " + std::to_string(Percent) + "%");
    Shown = Percent;
    Drawn = true;
  }

  // Clears the line, so that results and messages start on a clean line.
  void Clear() {
    if (Drawn) SayOnStandardError("\r\033[K");
    Drawn = false;
  }

 private:
  bool Enabled;
  bool Drawn = false;
  int Shown = -1;
};

// A finite number of hertz, above 0 when Positive, else 0 or more.
CLI::Validator Hertz(bool Positive) {
  return CLI::Validator(
      [Positive](std::string& Text) -> std::string {
        double Value = 0;
        if (!CLI::detail::lexical_cast(Text, Value) || !std::isfinite(Value))
          return "must be a number of hertz, not " + Text;
        if (Positive ? Value <= 0 : Value < 0)
          return std::string("must be ") + (Positive ? "above 0" : "0 or more") + " Hz, not " +
                 Text;
        return "";
      },
      Positive ? "HZ > 0" : "HZ >= 0");
}

const char* HelpFooter =
    "Each file is read once as a stream, several side by side: WAV, FLAC, Ogg/Vorbis,\n"
    "Opus, MP3 and the other formats of libsndfile, and through FFmpeg the files of\n"
    "phones and cameras: AAC and ALAC in M4A, MP4 and MOV, 3GP/AMR, WMA, WebM and\n"
    "Matroska, the sound of a video. The sample rate is kept. A lossy recording's levels\n"
    "hold to about 1 dB within 30 dB of its loudest band; a note names the level.\n"
    "The spectrum is the average of the channels' powers, band levels are of one channel\n"
    "(--channel). Levels are those of a sine's\n"
    "peak amplitude: a full-scale sine reads 0 dBFS. Prominence is how far a peak\n"
    "stands above the median level around it; peaks of less than 6 dB are left out.\n"
    "The resolution grows with the recording: its windows are a third of its length (at\n"
    "most 2^19 samples at the analysis rate); --resolution asks for a window of 1 / HZ s,\n"
    "--windows N for windows of 2 / (N + 1) of its length (more: a smoother floor).\n"
    "\n"
    "Formats: text for reading; tsv with the header line\n"
    "file<TAB>frequency_hz<TAB>level_dbfs<TAB>prominence_db; json, one object per file.\n"
    "\n"
    "--bands prints instead the third-octave band levels from 10 to 200 Hz (IEC 61260-1\n"
    "class 1 filters). Per band: leq_db, the Leq; lmax_db, the largest 1-second Leq;\n"
    "lfmax_db and lsmax_db, the largest Fast (125 ms) and Slow (1 s) time-weighted\n"
    "level, LZFmax and LZSmax of IEC 61672-1:2013; l10_db, l50_db, l90_db, l95_db, the\n"
    "Fast level exceeded 10, 50, 90 and 95 % of the time (sampled ten times a second);\n"
    "under_range, 1 when the Leq lies within 10 dB of the file's own quantisation noise\n"
    "in the band; overload_s, the seconds in which a sample reaches full scale. The\n"
    "figures start once the filters have settled (after 3 s; a shorter file gets none,\n"
    "with the reason), and overloaded seconds are left out unless --keep-overload is\n"
    "given. With --calibration: the UK low-frequency noise reference curve and how far\n"
    "the Leq lies above it (reference_db, excess_db). --interval S prints the band Leq\n"
    "of every S seconds instead (tsv: file, start_s, band_hz, leq_db). --spectrogram\n"
    "OUT.png writes the spectrogram from 10 to 500 Hz of one file as a PNG picture.\n"
    "\n"
    "--diary DIARY.tsv with --bands adds how each band follows the hum diary: r (Pearson,\n"
    "per-minute Leq against the diary's loudness held until the next entry) and the Leq\n"
    "while heard and while not heard (tsv columns r, leq_heard_db, leq_not_heard_db),\n"
    "from the entries inside the recording. --start gives the recording's start\n"
    "(2026-12-16T23:00:00 is local time; +01:00 or Z gives the offset); without it the\n"
    "file must tell its start (Broadcast Wave, or a name as Veltrone gives recordings).\n"
    "Figures the diary gives too few points for stay empty; the reason goes to standard\n"
    "error.\n"
    "\n"
    "Assessment: with --bands, any of --periods, --heard, --procedure, --band and\n"
    "--control prints the assessment by a published procedure instead (tsv: file,\n"
    "band_hz, leq_db, assessed_s, period, criterion_db, excess_db, l10_db, l90_db,\n"
    "rate_db_s, fluctuating, tonal; a line per weighted total, LpA,LF and LpG, names it\n"
    "in band_hz), then the verdict in plain words. The seconds assessed: those in the\n"
    "\"assess\" periods of --periods FILE (tab-separated: start, end, kind assess or\n"
    "exclude, label; ISO 8601 times with offset; no assess period: the whole recording),\n"
    "and with --heard those in which the --diary notes the hum (an entry of loudness 1\n"
    "to 5 holds until the next entry, at most 30 minutes); never a second in an \"exclude\"\n"
    "period, an overloaded one, or one before the filters settle. period: night, day or\n"
    "mixed by the procedure's hours (mixed takes the night's limits). The hum's band:\n"
    "--band HZ, else the band of the strongest peak. Levels are compared only with\n"
    "--calibration. A recording under 60 s gets no verdict; under the time the procedure\n"
    "asks (5 minutes where it asks nothing) a caution. tonal: the band exceeds both\n"
    "neighbours by 15 dB (25 to 125 Hz) or 8 dB (160 Hz), ISO 1996-2:2017 Annex K.\n"
    "fluctuating: the Fast level's L10 - L90 exceeds 5 dB and it changes faster than\n"
    "10 dB/s (rate_db_s: the rate exceeded 10 % of the time), after Moorhouse,\n"
    "Waddington and Adams 2009; the UK limits are then 5 dB lower. --procedure:\n"
    "  uk (default): Defra NANR45 (Moorhouse, Waddington, Adams, University of Salford,\n"
    "    2005, revised 2011): third-octave Leq 10 to 160 Hz against the reference curve\n"
    "    at night (23:00 to 07:00), 5 dB above it by day.\n"
    "  sweden: SOSFS 2005:6 / FoHMFS 2014:13: third-octave Leq 31.5 to 200 Hz (the 50 Hz\n"
    "    value is not held).\n"
    "  denmark: Miljoestyrelsen Orientering 9/1997: LpA,LF of the bands 10 to 160 Hz,\n"
    "    20 dB evening and night (18:00 to 07:00), 25 dB by day; LpG (ISO 7196) 85 dB,\n"
    "    here from the bands 10 Hz and up only; 10 minutes at least.\n"
    "  netherlands: NSG-Richtlijn laagfrequent geluid, 1999: reference curve 20 to 100 Hz.\n"
    "  japan: Ministry of the Environment 2004, reference values for mental and physical\n"
    "    complaints, 10 to 80 Hz.\n"
    "--control marks a control recording (a day, a room without the hum) in the verdict.\n"
    "--track HZ follows the line nearest HZ through the recording, step by step (--step S,\n"
    "10 s unless given): its frequency (RMS error within 0.005 Hz at 20 dB prominence\n"
    "over a 10 s step), its level and the grid frequency from the mains line of the same\n"
    "recording (50 or 60 Hz or a harmonic, whichever it holds; --mains HZ names the grid).\n"
    "text adds whether the hum follows the mains: r (Pearson) of the two tracks'\n"
    "deviations, the hum's drift per hertz of the grid's and its ratio to the grid\n"
    "frequency, and the strongest lines held through the recording. tsv columns: file,\n"
    "time (s from the start), frequency_hz, level_db,\n"
    "mains_hz; empty where the line was not found. --presence prints instead when the\n"
    "hum was there: the steps whose peak stands --prominence DB (10 unless given) above\n"
    "the local floor, two or more in a row, one missing step bridged (tsv: file,\n"
    "start_s, stop_s).\n"
    "--mic-calibration FILE corrects the spectrum and the bands (at each band's mid\n"
    "frequency) by a measurement microphone's response file, as Room EQ Wizard reads\n"
    "them: lines of \"Hz dB\" or \"Hz dB phase\" (spaces, tabs, comma or semicolon\n"
    "between), comment lines starting with *, \" or #. A comment line with a\n"
    "sensitivity calibrates the levels unless --calibration is given: \"Sens Factor\n"
    "=-1.378dB\" (miniDSP, off their nominal -18 dBFS for 94 dB SPL) or one naming the\n"
    "dBFS of 94 dB SPL (\"* Sensitivity -19.4 dBFS @ 94 dB SPL\"). Bands outside the\n"
    "file's frequencies read \"outside the microphone's calibrated range\".\n"
    "\n"
    "Exit status: 0 when every file was analysed; 1 when a file could not be read or\n"
    "analysed (the others are still analysed); 2 for a wrong command line.";

}  // namespace

int main(int argc, char** argv) {
  PeakSearch Search;
  int Top = static_cast<int>(Search.MaxCount);
  std::string Format = "text";
  std::vector<std::string> Files;

  CLI::App App{"Finds the peaks in the hum band of recordings: frequency, level and\n"
               "prominence, strongest first."};
  App.footer(HelpFooter);
  App.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  App.set_version_flag("--version", std::string("veltrone-analyse ") + VELTRONE_VERSION);
  App.add_option("--from", Search.FromHz, "Lowest frequency of the band in Hz")
      ->check(Hertz(false))
      ->capture_default_str();
  App.add_option("--to", Search.ToHz, "Highest frequency of the band in Hz")
      ->check(Hertz(true))
      ->capture_default_str();
  App.add_option("--resolution", Search.ResolutionHz,
                 "Resolution of the spectrum in Hz (default: a third of the recording's length)")
      ->check(Hertz(true));
  App.add_option("--windows", Search.AveragedWindows,
                 "Half-overlapping windows averaged when the resolution is automatic")
      ->check(CLI::Range(size_t{1}, static_cast<size_t>(MaxAveragedWindows)))
      ->capture_default_str();
  App.add_option("--top", Top, "Number of peaks per file")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  App.add_option("--format", Format, "Output format")
      ->check(CLI::IsMember({"text", "tsv", "json"}))
      ->capture_default_str();
  EvidenceOptions Evidence;
  const CLI::Validator Finite(
      [](std::string& Text) {
        double Value = 0;
        return CLI::detail::lexical_cast(Text, Value) && std::isfinite(Value)
                   ? std::string()
                   : "not a finite number: " + Text;
      },
      "NUMBER");
  App.add_flag("--bands", Evidence.Bands, "Third-octave band levels (10 to 200 Hz) instead of peaks");
  App.add_option("--calibration", Evidence.CalibrationDb,
                 "dB SPL of a 0 dBFS sine: levels in dB SPL, compared with the criteria")
      ->check(Finite & CLI::Range(MinCalibrationDb, MaxCalibrationDb));
  App.add_option("--interval", Evidence.IntervalSeconds, "Band levels for every S seconds")
      ->check(Finite & CLI::Range(0.01, 86400.0));
  App.add_flag("--keep-overload", Evidence.KeepOverloaded,
               "With --bands: count the seconds in which a sample reaches full scale, too");
  App.add_option("--spectrogram", Evidence.SpectrogramPath, "Write the spectrogram of FILE as PNG");
  App.add_option("--channel", Evidence.Channel,
                 "The channel whose band levels and spectrogram are measured (1 for the first)")
      ->check(CLI::Range(1, 1024));
  App.add_option("--diary", Evidence.DiaryPath,
                 "With --bands: how each band follows this hum diary (r, Leq heard and not heard)");
  App.add_option("--periods", Evidence.Assessment.PeriodsPath,
                 "With --bands: assess the periods of this file (start, end, kind, label)");
  App.add_flag("--heard", Evidence.Assessment.Heard, "With --bands and --diary: assess the periods the diary notes the hum");
  App.add_option("--procedure", Evidence.Assessment.ProcedureId, "With --bands: assess by this procedure (default uk)")
      ->check(CLI::IsMember(ProcedureIds()));
  App.add_option("--band", Evidence.Assessment.BandHz, "With --bands: the hum's frequency in Hz (default: the strongest peak's)")
      ->check(Finite & CLI::Range(HumBands().front().LowerHz, HumBands().back().UpperHz));
  App.add_flag("--control", Evidence.Assessment.Control, "With --bands: the recording is a control (no hum expected)");
  std::string MicrophonePath;
  App.add_option("--mic-calibration", MicrophonePath,
                 "The microphone's frequency-response file (Hz and dB per line): corrects the levels; "
                 "its sensitivity line calibrates without --calibration");
  std::string StartText;
  App.add_option("--start", StartText,
                 "When the recording started, e.g. 2026-12-16T23:00:00 (local time) or with +01:00");
  TrackOptions Track;
  App.add_option("--track", Track.HumHz, "Follow the line nearest HZ through the recording, step by step")
      ->check(Hertz(true));
  App.add_option("--step", Track.StepSeconds, "With --track: seconds per step")
      ->check(Finite & CLI::Range(0.5, 3600.0))
      ->capture_default_str();
  App.add_option("--mains", Track.GridHz, "With --track: the grid frequency, 50 or 60 Hz")
      ->check(CLI::IsMember({50.0, 60.0}));
  App.add_flag("--presence", Track.Presence, "With --track: when the hum was there instead of its steps");
  App.add_option("--prominence", Track.PresenceProminenceDb, "With --presence: dB above the floor that count as present")
      ->check(Finite & CLI::Range(TrackProminenceDb, 60.0))
      ->capture_default_str();
  App.add_option("FILE", Files, "Recordings to analyse")->required();

  try {
    App.parse(argc, argv);
    if (Search.ToHz <= Search.FromHz)
      throw CLI::ValidationError("--to", "must be above --from");
    // Before any file is read: a filter for a narrower band would take gigabytes.
    if (Search.ToHz - Search.FromHz < MinBandWidthHz)
      throw CLI::ValidationError("--to", "must lie at least " + FixedPoint(MinBandWidthHz, 0) +
                                             " Hz above --from");
    if (Evidence.CalibrationDb && !Evidence.Bands && !Evidence.IntervalSeconds && App.count("--track") == 0)
      throw CLI::ValidationError("--calibration", "needs --bands, --interval or --track");
    if (Evidence.Channel != 1 && !Evidence.Wanted())
      throw CLI::ValidationError("--channel", "needs --bands, --interval or --spectrogram (peaks are of all channels)");
    if (!Evidence.SpectrogramPath.empty() && Files.size() != 1)
      throw CLI::ValidationError("--spectrogram", "takes one FILE");
    if (Evidence.SpectrogramPath == StandardStreamName && (Evidence.Bands || Evidence.IntervalSeconds))
      throw CLI::ValidationError("--spectrogram", "- writes the picture to standard output, where the table goes");
    if (!Evidence.DiaryPath.empty() && (!Evidence.Bands || Evidence.IntervalSeconds))
      throw CLI::ValidationError("--diary", "needs --bands (and no --interval)");
    const bool RecordingFromInput = std::find(Files.begin(), Files.end(), StandardStreamName) != Files.end();
    if (RecordingFromInput && Evidence.DiaryPath == StandardStreamName)
      throw CLI::ValidationError("--diary", "- and a FILE - cannot both be standard input");
    if (Evidence.Assessment.Wanted() && (!Evidence.Bands || Evidence.IntervalSeconds))
      throw CLI::ValidationError("--periods, --heard, --procedure, --band and --control", "need --bands (and no --interval)");
    if (Evidence.Assessment.Wanted() && Format == "json")
      throw CLI::ValidationError("--format", "the assessment is printed as text or tsv");
    if (Evidence.Assessment.Heard && Evidence.DiaryPath.empty())
      throw CLI::ValidationError("--heard", "needs --diary");
    if (!StartText.empty() && Evidence.DiaryPath.empty() && !Evidence.Assessment.Wanted())
      throw CLI::ValidationError("--start", "needs --diary or an assessment");
    if (!StartText.empty() && !(Evidence.Start = ParseDiaryTime(StartText)))
      throw CLI::ValidationError("--start", "not a time such as 2026-12-16T23:00:00: " + StartText);
    const bool Tracked = App.count("--track") > 0;
    for (const char* Option : {"--step", "--mains", "--presence"})
      if (App.count(Option) > 0 && !Tracked) throw CLI::ValidationError(Option, "needs --track");
    if (App.count("--prominence") > 0 && !Track.Presence)
      throw CLI::ValidationError("--prominence", "needs --presence");
    if (Tracked && (Evidence.Wanted() || !Evidence.DiaryPath.empty()))
      throw CLI::ValidationError("--track", "takes no --bands, --interval, --spectrogram or --diary");
    if (Tracked && Format == "json") throw CLI::ValidationError("--track", "prints text or tsv, not json");
  } catch (const CLI::ParseError& Error) {
    return App.exit(Error) == 0 ? 0 : ExitUsage;
  }
  Search.MaxCount = static_cast<size_t>(Top);
  if (!MicrophonePath.empty()) {
    Result<MicrophoneResponse> Microphone = ReadMicrophoneResponse(MicrophonePath);
    if (!Microphone.Ok()) {
      std::cerr << "veltrone-analyse: " << Microphone.Problem().Text << "\n";
      return ExitFailed;
    }
    Evidence.Microphone = std::make_shared<const MicrophoneResponse>(std::move(Microphone.Value()));
  }

  ProgressLine Progress(IsTerminal(StandardError));
  if (Track.HumHz > 0) {
    Track.Format = Format;
    Track.CalibrationDb = Evidence.CalibrationDb;
    const bool Done = PrintTracks(Files, Track,
                                  {[&](const std::string& File, double Fraction) { Progress.Show(File, Fraction); },
                                   [&] { Progress.Clear(); }});
    return Done ? 0 : ExitFailed;
  }
  if (Evidence.Wanted()) {
    Evidence.Format = Format;
    const bool Done = PrintEvidence(Files, Evidence,
                                    {[&](const std::string& File, double Fraction) { Progress.Show(File, Fraction); },
                                     [&] { Progress.Clear(); }});
    return Done ? 0 : ExitFailed;
  }
  bool AnyFailed = false;
  JsonFileList Json;
  if (Format == "tsv") std::cout << PeaksTsvHeader();
  if (Format == "json") std::cout << Json.Begin();
  StandardInputCopy Input;
  const GivenRecordings Given = ReadableRecordings(Files, Input, AnyFailed);
  // The files side by side, one per core, printed in their order.
  RecordingsSideBySide<RecordingAnalysis> Work(
      Given.Paths, UsableCores(),
      [&Search, Microphone = Evidence.Microphone](const std::string& File, const AnalysisProgress& Told) {
        return AnalyseFile(File, Search, Told, Microphone.get());
      },
      [&Progress](const std::string& File, double Fraction) { Progress.Show(File, Fraction); },
      [&Progress] { Progress.Clear(); });
  for (const std::string& File : Given.Names) {
    try {
      const RecordingAnalysis Analysis = Work.Take();
      for (const std::string& Note : Analysis.Notes)
        SayOnStandardError("veltrone-analyse: " + File + ": " + Note + "\n");
      if (Format == "text") std::cout << PeaksAsText(File, Analysis);
      if (Format == "tsv") std::cout << PeaksAsTsv(File, Analysis.Peaks);
      if (Format == "json") std::cout << Json.Item(PeaksAsJson(File, Analysis));
      std::cout << std::flush;
    } catch (const AnalysisError& Error) {
      SayOnStandardError(std::string("veltrone-analyse: ") + Error.what() + "\n");
      AnyFailed = true;
    }
  }
  if (Format == "json") std::cout << Json.End();
  return AnyFailed ? ExitFailed : 0;
}
