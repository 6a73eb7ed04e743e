// SPDX-License-Identifier: GPL-3.0-or-later
// veltrone-batch: the batch job of the Batch dialog on the command line. Its defaults
// are the batch and envelope settings of the user's Veltrone.ini, which it never writes.

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <string>

#include "batch/BatchJob.h"
#include "batch/BatchSettings.h"
#include "settings/EnvelopeSettings.h"
#include "batch/TerminalDialogs.h"
#include "settings/Options.h"
#include "support/Locale.h"
#include "support/MessageBoxes.h"
#include "support/Numbers.h"
#include "support/Random.h"
#include "support/Terminal.h"

namespace {

constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;


volatile std::sig_atomic_t Interrupted = 0;

// The first Ctrl-C ends the job after the files in progress; a second one ends at once.
void OnInterrupt(int) {
  Interrupted = 1;
  std::signal(SIGINT, SIG_DFL);
}

// SIGTERM ends the job after the files in progress, however often it comes, so that no
// temporary file is left behind.
void OnTerminate(int) { Interrupted = 1; }

// A progress bar drawn in place on standard error (only when that is a terminal).
class ProgressLine {
 public:
  explicit ProgressLine(bool Enabled) : Enabled(Enabled) {}

  void Show(int32_t Percent, int32_t Done, int32_t Count) {
    if (!Enabled) return;
    constexpr int32_t BarWidth = 40;
    const int32_t Filled = Percent * BarWidth / 100;
    std::cerr << "\r[" << std::string(Filled, '#') << std::string(BarWidth - Filled, ' ')
              << "] " << Percent << "%  " << Done << "/" << Count << std::flush;
    Drawn = true;
  }

  // Ends the line drawn so far, so that the next output starts on a line of its own.
  void Break() {
    if (Drawn) std::cerr << '\n';
    Drawn = false;
  }

 private:
  bool Enabled;
  bool Drawn = false;
};

// Why Folder cannot be made or used, when the boxes of the folder check do not say it: what
// stands in the way at the nearest of Folder and the folders above it that has an entry.
// "" when the folder is there or the reason is not known.
std::string FolderProblem(const std::string& Folder) {
  namespace fs = std::filesystem;
  std::error_code Error;
  if (Folder.empty() || fs::is_directory(Folder, Error)) return "";
  fs::path Existing = Folder;
  while (!Existing.empty() && !fs::exists(fs::symlink_status(Existing, Error)))
    Existing = Existing.parent_path();
  if (Existing.empty()) Existing = ".";
  const bool Itself = Existing == fs::path(Folder);
  const std::string Name = Itself ? std::string("it") : Existing.string();
  if (fs::is_symlink(fs::symlink_status(Existing, Error)) && !fs::exists(Existing, Error))
    return Name + " is a symbolic link to " + fs::read_symlink(Existing, Error).string() +
           ", which does not exist; remove the link or create the folder it names";
  // A file at the folder's own name: the folder check's box says so.
  if (Itself) return "";
  if (!fs::is_directory(Existing, Error))
    return Name + " is a file, not a folder; choose a folder elsewhere";
  if (access(Existing.c_str(), W_OK | X_OK) != 0)
    return "no folder can be made in " + Name + " (" + std::strerror(errno) +
           "); choose a folder you may write to";
  return "";
}

// Numbers are kept as typed (a point or a comma), so their options hold text.
const char* const NumberType = "NUMBER";

const char* HelpFooter =
    "Every option defaults to the batch and envelope settings of Veltrone.ini, so the\n"
    "program writes the same files as the Batch dialog; the settings file is never\n"
    "written. Numbers may be typed with a point or a comma.\n"
    "\n"
    "Questions (the envelope is on; the folder does not exist) are answered yes with\n"
    "--yes. Otherwise they are asked on the terminal, or answered no when standard\n"
    "input is not a terminal: then a missing folder is not created and nothing is\n"
    "written.\n"
    "\n"
    "Ctrl-C and SIGTERM stop after the files in progress.\n"
    "\n"
    "Exit status: 0 when every file was written; 1 when a setting was refused, a\n"
    "question was answered no, the job stopped or a file could not be written;\n"
    "2 for a wrong command line.";

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  SetLocale(CLibraryLocale());

  TOptions Settings;
  double MainFrequency = DefaultMainFrequency;  // read with the settings, not used here
  Settings.Load(MainFrequency);
  BatchSettingsText Batch = ShowBatchSettings(Settings);
  EnvelopeSettingsText Envelope = ShowEnvelopeSettings(Settings.Envelope);
  std::string EnvelopeSwitch = Settings.EnvOn ? "on" : "off";
  bool AssumeYes = false;
  uint64_t Seed = 0;

  CLI::App App{"Writes one WAV file per frequency step, from a start frequency towards an\n"
               "end frequency, into a folder, named like \"01. 1.00 Hz Test.wav\"."};
  App.footer(HelpFooter);
  App.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  App.set_version_flag("--version", "veltrone-batch " + DisplayGeneral(ProgramVersion));
  App.add_option("--start", Batch.StartFrequency, "Start frequency in Hz")
      ->type_name(NumberType)
      ->capture_default_str();
  App.add_option("--end", Batch.EndFrequency, "End frequency in Hz")
      ->type_name(NumberType)
      ->capture_default_str();
  App.add_option("--step", Batch.FrequencyStep, "Frequency step from file to file in Hz")
      ->type_name(NumberType)
      ->capture_default_str();
  App.add_option("--duration", Batch.Duration, "Duration of each file in seconds")
      ->type_name(NumberType)
      ->capture_default_str();
  App.add_option("--transition", Batch.TransitionTime, "Fade-in and fade-out time in seconds")
      ->type_name(NumberType)
      ->capture_default_str();
  App.add_option("--folder", Batch.Folder, "Folder to store the files in")->capture_default_str();
  App.add_option("--postfix", Batch.FilenamePostfix, "Text at the end of the file names")
      ->capture_default_str();
  App.add_option("--envelope", EnvelopeSwitch, "Random amplitude envelope")
      ->check(CLI::IsMember({"on", "off"}))
      ->capture_default_str();
  const struct {
    const char* Name;
    std::string* Text;
    const char* Help;
  } EnvelopeOptions[] = {
      {"--peaks-per-second", &Envelope.PeaksPerSecond, "Envelope peaks per second"},
      {"--min-height", &Envelope.MinHeight, "Envelope min height, 0 to 1"},
      {"--max-height", &Envelope.MaxHeight, "Envelope max height, 0 to 1"},
      {"--min-length", &Envelope.MinLength, "Envelope min peak length in seconds"},
      {"--max-length", &Envelope.MaxLength, "Envelope max peak length in seconds"},
      {"--min-transition", &Envelope.MinTransition, "Envelope min transition in seconds"},
      {"--max-transition", &Envelope.MaxTransition, "Envelope max transition in seconds"},
      {"--speed", &Envelope.Speed, "Envelope speed factor"},
  };
  for (const auto& Option : EnvelopeOptions)
    App.add_option(Option.Name, *Option.Text, Option.Help)
        ->type_name(NumberType)
        ->capture_default_str();
  CLI::Option* SeedOption =
      App.add_option("--seed", Seed, "Seed of the random generator, for a reproducible envelope");
  App.add_flag("-y,--yes", AssumeYes, "Answer yes to every question");
  int32_t Jobs = DefaultBatchJobs();
  App.add_option("-j,--jobs", Jobs, "Files computed and written at once (one per processor core)")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();

  try {
    App.parse(argc, argv);
  } catch (const CLI::ParseError& Error) {
    return App.exit(Error) == 0 ? 0 : ExitUsage;
  }

  ProgressLine Progress(IsTerminal(StandardError));
  TerminalDialogs Dialogs(AssumeYes, IsTerminal(StandardInput), std::cin, std::cerr);
  Dialogs.BeforeOutput = [&Progress] { Progress.Break(); };
  InstallUserDialogs(&Dialogs);
  if (SeedOption->count() > 0) SetFixedRandomSeed(Seed);

  Settings.EnvOn = EnvelopeSwitch == "on";
  if (Settings.EnvOn && ShowFailure(ReadEnvelopeSettings(Envelope, Settings.Envelope)))
    return ExitFailed;
  // The values first, so that a refused value leaves no new folder behind.
  if (ShowFailure(ReadBatchValues(Batch, Settings))) return ExitFailed;
  if (!ReadBatchFolder(Batch, Settings)) {
    if (const std::string Problem = FolderProblem(Settings.BatchFolder); !Problem.empty())
      std::cerr << "veltrone-batch: " << Settings.BatchFolder << ": " << Problem << ".\n";
    return ExitFailed;
  }

  BatchEvents Events = EventsOnUserDialogs();
  Events.Starting = [] {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnTerminate);
  };
  Events.Progress = [&Progress](int32_t Percent, int32_t Done, int32_t Count) {
    Progress.Show(Percent, Done, Count);
  };
  Events.CancelRequested = [] { return Interrupted != 0; };
  const BatchResult Result = GenerateBatchFiles(Settings, Events, Jobs);
  Progress.Break();
  InstallUserDialogs(nullptr);

  switch (Result.End) {
    case BatchEnd::Declined:
    case BatchEnd::Refused:
      std::cerr << "No files written.\n";
      return ExitFailed;
    case BatchEnd::Stopped:
    case BatchEnd::Canceled:
      std::cerr << (Result.End == BatchEnd::Canceled ? "Canceled" : "Stopped") << " after "
                << Result.FilesWritten << " of " << Result.FileCount << " files.\n";
      return ExitFailed;
    case BatchEnd::Finished:
      break;
  }
  if (Result.FilesFailed > 0) {
    std::cerr << Result.FilesFailed << " of " << Result.FileCount
              << " files could not be written.\n";
    return ExitFailed;
  }
  std::cout << Result.FilesWritten << " files written into " << Settings.BatchFolder << "\n";
  return 0;
}
