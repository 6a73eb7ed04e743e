// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/HumSession.h"

#include <algorithm>
#include <cmath>

#include "audio/Mixer.h"
#include "session/FrequencyJump.h"
#include "session/HumFigures.h"
#include "session/StimulationCount.h"
#include "settings/Options.h"
#include "settings/SoundProfile.h"
#include "support/AppPaths.h"
#include "support/Locale.h"
#include "support/MessageBoxes.h"
#include "support/Numbers.h"
#include "support/Paths.h"
#include "support/Random.h"
#include "support/UserDialogs.h"

namespace {

// The silence between the two confirmation beeps, so that a save is heard as a double
// beep and not as one long tone.
constexpr std::chrono::milliseconds BeepPause{60};

// The octave check: three tones of ToneSeconds, GapSeconds apart, then TailSeconds of
// silence, so that the output is stopped in silence.
constexpr double ToneSeconds = 2;
constexpr double GapSeconds = 0.5;
constexpr double TailSeconds = 1;

const char* const ProfileFilter = "Veltrone *.VT|*.VT";

// Marks a computation the user waits for, on every way out.
class Busy {
 public:
  Busy(HumSessionListener& Listener, const std::string& Text) : Listener(Listener) {
    Listener.BusyBegins(Text);
  }
  ~Busy() { Listener.BusyEnded(); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  HumSessionListener& Listener;
};

}  // namespace

HumSession::HumSession(TOptions& Settings, AudioOut& Output, HumSessionListener& Listener)
    : Options(Settings), Output(Output), Listener(Listener), MainFrequency(DefaultMainFrequency),
      HumVolume(StartVolume) {}

HumSession::~HumSession() = default;

// --- settings ---

void HumSession::LoadSettings() { Options.Load(MainFrequency); }

void HumSession::SaveSettings() { ShowFailure(Options.Save(MainFrequency)); }

std::optional<double> HumSession::LoopPlaysOtherFrequency() const {
  if (!HumPlaying || StimulationOn || !LoopFrequencyDiffers(LoopedFrequency, LoopPlays))
    return std::nullopt;
  return LoopPlays;
}

std::string HumSession::TempFile(const char* Name) const {
  return Options.TempFolder + PathDelimiter() + Name;
}
std::string HumSession::HumFileName() const { return TempFile("Veltrone.wav"); }
std::string HumSession::BeepFileName() const { return TempFile("Beep.wav"); }
std::string HumSession::StimulationFileName() const { return TempFile("Stimulation.wav"); }
std::string HumSession::OctaveCheckFileName() const { return TempFile("OctaveCheck.wav"); }

// --- the road of a sound ---

void HumSession::SetFreq() {
  if (MainFrequency < 0) MainFrequency = 0;
  Listener.FrequencySet();
  if (Listener.ReadEnvelopeFields()) CalculateWave();
}

void HumSession::CalculateWave() {
  Changed();  // the volume is shown before the computation
  if (!StimulationOn && MainFrequency >= 0) LoopHum();
  Changed();
}

void HumSession::LoopHum() {
  if (CheckFolder(Options.TempFolder, TempFolderDescription) != 0) return;
  Output.Stop();
  HumPlaying = false;
  if (!ComputeHum(HumFileName())) return;
  Loop(HumWave.Samples());
  HumPlaying = true;
  LoopedFrequency = MainFrequency;
  LoopPlays = LoopFrequency(MainFrequency, HumWave.SampleCount, HumWave.SampleRate);
}

void HumSession::Loop(const std::vector<int16_t>& Samples) {
  ShowFailure(Output.Loop(ShareSamples(Samples)));
}

bool HumSession::ComputeHum(const std::string& FileName) {
  if (!ComputeHumWave()) return false;
  // A failed write is reported; the sound plays from memory all the same.
  ShowFailure(HumWave.SaveToFile(FileName, FileDurability::Scratch));
  return true;
}

bool HumSession::ComputeHumWave() {
  if (MainFrequency >= MaxFrequency) {
    ErrorBox(FrequencyTooHighText("The Frequency"), "Error");
    return false;
  }
  const Busy Computing(Listener, Options.HideFrequency
                                     ? "Calculating wave .."
                                     : "Calculating " + DisplayFixed(MainFrequency) + " Hz wave ..");
  // Ten periods when the length is automatic; a frequency that is not above 0 gets the
  // set duration, so that the generator refuses it for having no whole period.
  const double Duration = Options.AutoSoundDuration && !Options.EnvOn && MainFrequency > 0
                              ? 10 / MainFrequency
                              : Options.SoundDuration;
  if (ShowFailure(HumWave.GenerateSinus(MainFrequency, Duration, HumVolume * AmplitudePerVolume,
                                        Options.TransitionTime))) {
    InfoBox("Generate sinus stopped", "info");
    return false;
  }
  if (Options.EnvOn) {
    HumEnvelope.AdaptToWave(HumWave);
    if (ShowFailure(HumEnvelope.GenerateIfChanged(Options.Envelope))) {
      InfoBox("Generate envelope stopped", "info");
      return false;
    }
    HumEnvelope.DeformWave(HumWave);
  }
  return true;
}

void HumSession::StopPlaying() {
  Output.Stop();
  HumPlaying = false;
  if (StimulationOn) StopStimulation();
  Changed();
}

void HumSession::TogglePlaying() {
  if (HumPlaying)
    StopPlaying();
  else
    CalculateWave();
}

void HumSession::StopOutput() { Output.Stop(); }

std::optional<HumSession::SoundingTone> HumSession::Sounding() const {
  if (StimulationOn) return SoundingTone{Options.StimulationFrequency, true};
  if (HumPlaying) return SoundingTone{MainFrequency, false};
  return std::nullopt;
}

// --- input ---

void HumSession::EnterFrequency(const std::string& Text) {
  double Value = 0;
  int32_t Code = 0;
  ParseFloat(TrimBlanks(Text), Value, Code);
  if (Code == 0 && Value >= MaxFrequency) {
    ErrorBox(FrequencyTooHighText("The Frequency"), "Error");
  } else if (Code == 0 && Value >= MinFrequency) {
    MainFrequency = Value;
    SetFreq();
  } else {
    ErrorBox("The Frequency must be a floting point number bigger than " +
                 DisplayGeneral(MinFrequency),
             "Error");
  }
}

void HumSession::PlayFrequency(double Hz) {
  MainFrequency = Hz;
  SetFreq();
}

void HumSession::FreqUp(double Factor) {
  MainFrequency += Options.DeltaFrequency * Factor;
  SetFreq();
}

void HumSession::FreqDown(double Factor) {
  MainFrequency -= Options.DeltaFrequency * Factor;
  if (MainFrequency < MinFrequency) MainFrequency = MinFrequency;
  SetFreq();
}

void HumSession::OctaveUp() {
  MainFrequency *= 2;
  SetFreq();
}

// Like FreqDown it stops at MinFrequency: below it the automatic duration of ten periods
// would double the file at every step.
void HumSession::OctaveDown() {
  MainFrequency /= 2;
  if (MainFrequency < MinFrequency) MainFrequency = MinFrequency;
  SetFreq();
}

void HumSession::SetVolume(double Volume) {
  HumVolume = Volume;
  Clamp(HumVolume, 0, 1);
  CalculateWave();
}

void HumSession::VolumeUp(double Step) { SetVolume(HumVolume + Step); }

void HumSession::VolumeDown(double Step) { SetVolume(HumVolume - Step); }

// Turned down it stops at MinFrequency, as FreqDown does.
void HumSession::Wheel(double Delta) {
  MainFrequency += Delta / 120 * Options.DeltaFrequency;
  if (Delta < 0 && MainFrequency < MinFrequency) MainFrequency = MinFrequency;
  SetFreq();
}

// Any other number than those of MouseTask does nothing.
void HumSession::MouseButton(bool Left) {
  switch (static_cast<MouseTask>(Left ? Options.LeftMouseButtonTask
                                      : Options.RightMouseButtonTask)) {
    case MouseTask::CalculateWave:
      if (Left)
        CalculateWave();
      else
        StopPlaying();
      break;
    case MouseTask::TogglePlaying: TogglePlaying(); break;
    case MouseTask::FrequencyStep: Left ? FreqUp(1) : FreqDown(1); break;
    case MouseTask::SaveFrequency: SaveFrequency(); break;
    case MouseTask::VolumeStep: Left ? VolumeUp(0.1) : VolumeDown(0.1); break;
  }
}

// --- envelope ---

void HumSession::SetEnvelopeOn(bool On) { Options.EnvOn = On; }

void HumSession::EnvelopeSwitched() {
  if (HumPlaying && Listener.ReadEnvelopeFields()) CalculateWave();
}

bool HumSession::ReadEnvelopeTexts(const EnvelopeSettingsText& Texts) {
  return !ShowFailure(ReadEnvelopeSettings(Texts, Options.Envelope));
}

void HumSession::GenerateNewEnvelope() {
  if (!Listener.ReadEnvelopeFields() || HumWave.SampleCount == 0) return;
  // Products in 64 bits: sample count times sample rate exceeds 32 bits for a few seconds.
  const auto Extent = [](int32_t SampleCount, int32_t SampleRate) {
    return static_cast<int64_t>(SampleCount) * SampleRate;
  };
  if (Extent(HumEnvelope.SampleCount, HumEnvelope.SampleRate) !=
      Extent(HumWave.SampleCount, HumWave.SampleRate)) {
    if (ShowFailure(HumWave.GenerateSinus(MainFrequency, Options.SoundDuration,
                                          HumVolume * AmplitudePerVolume, Options.TransitionTime)))
      return;
    HumEnvelope.AdaptToWave(HumWave);
  }
  if (ShowFailure(HumEnvelope.Generate(Options.Envelope))) return;
  CalculateWave();
}

void HumSession::SetFrequencyHidden(bool Hidden) {
  Options.HideFrequency = Hidden;
  Changed();
}

// --- protocol ---

bool HumSession::StartProtocol() {
  const std::string Today = ShortDateNow();
  if (Protocol.IsOpen()) {
    ErrorBox("Protocol \"" + ExtractName(Protocol.FileName()) + "\" is still open.\r\r" +
                 "Select File/Protocol/End before starting a new session.",
             "Error");
    return false;
  }
  if (!IsExistingFolder(Options.ProtocolFolder)) Options.ProtocolFolder = Options.TempFolder;
  const std::string DefaultName = UniqueFileName(Options.ProtocolFolder + PathDelimiter() +
                                                 "HumProtocol_" + DateForFileName() + "_.txt");
  const std::optional<std::string> Chosen = AskNewFileName(
      {FileDialogKind::Save, "Save protocol file", "ASCII Text|*.txt", DefaultName,
       ExtractFolder(DefaultName)});
  if (!Chosen) return false;
  // A file that could not be created is reported; no protocol is open then.
  if (ShowFailure(Protocol.Create(*Chosen, Today))) return false;
  WrittenConditions.reset();
  if (ShowFailure(WriteConditionsIfChanged())) {
    static_cast<void>(Protocol.Close());
    return false;
  }
  Test = 1;
  SavedMatch.reset();
  Changed();
  return true;
}

bool HumSession::EnsureProtocolOpen() {
  if (Protocol.IsOpen()) return true;
  return QuestionBox("Start a new protocol?") && StartProtocol();
}

void HumSession::SaveFrequency() {
  if (!EnsureProtocolOpen()) return;
  // A line that did not reach the file is reported: no beep, no step.
  if (ShowFailure(WriteConditionsIfChanged()) ||
      ShowFailure(Protocol.AppendLine(LongTimeNow(), DisplayFixed(MainFrequency))))
    return;
  SavedMatch = MainFrequency;
  Output.Stop();
  HumPlaying = false;
  ++Test;
  Changed();
  PlayBeep();
  if (Options.ChangeFrequency) MainFrequency = RandomJump(MainFrequency);
  SetFreq();
}

Outcome HumSession::WriteConditionsIfChanged() {
  const bool Jumps = Options.ChangeFrequency;
  const ProtocolConditions Now{Options.HideFrequency, Jumps, Jumps ? LowestJumpHz : 0, Jumps ? HighestJumpHz : 0};
  if (WrittenConditions == Now) return {};
  if (Outcome Problem = Protocol.AppendNote(FormatConditionsLine(Now))) return Problem;
  WrittenConditions = Now;
  return {};
}

void HumSession::EndProtocol() {
  StopPlaying();
  // A failure to close is reported; the protocol counts as ended all the same.
  ShowFailure(Protocol.Close());
  Test = 0;
  Changed();
}

bool HumSession::MayClose() {
  if (!Protocol.IsOpen()) return true;
  const bool WasPlaying = HumPlaying;
  StopPlaying();
  if (QuestionBox("End protocol session?")) {
    EndProtocol();
    return true;
  }
  if (WasPlaying) SetFreq();
  return false;
}

void HumSession::CalculateBeep() {
  if (CheckFolder(Options.TempFolder, TempFolderDescription) != 0) return;
  const Busy Computing(Listener, "Calculating beep wave ..");
  // Replaces the hum in the buffer; the SetFreq that ends a save computes the hum again.
  if (ShowFailure(HumWave.GenerateSinus(2640, 0.1, 0.01, 0.02))) return;
  ShowFailure(HumWave.SaveToFile(BeepFileName(), FileDurability::Scratch));
}

void HumSession::PlayBeep() {
  // The beep file is made when it is missing; a file left by an earlier run stays.
  if (!IsExistingFile(BeepFileName())) CalculateBeep();
  TWave Beep;
  if (ShowFailure(Beep.GenerateSinus(2640, 0.1, 0.01, 0.02))) return;
  const SoundSamples Samples = ShareSamples(Beep.Samples());
  Output.Stop();
  HumPlaying = false;
  // A missing device is reported once; the second beep is not tried then.
  if (ShowFailure(Output.PlayOnce(Samples)) || Output.DeviceMissing()) return;
  ShowFailure(Output.PlayOnce(Samples, BeepPause));
}

// --- profiles and export ---

void HumSession::SaveProfile() {
  // Without a protocol folder the profile goes to the user's documents.
  if (!IsExistingFolder(Options.ProtocolFolder)) Options.ProtocolFolder = DefaultDocumentsFolder();
  const std::string DefaultName = UniqueFileName(Options.ProtocolFolder + PathDelimiter() +
                                                 "Soundprofile_" + DateForFileName() + "_.vt");
  const std::optional<std::string> Chosen =
      AskNewFileName({FileDialogKind::Save, "Save sound profile", ProfileFilter,
                      ExtractName(DefaultName), ExtractFolder(DefaultName)});
  if (Chosen) ShowFailure(WriteSoundProfile(*Chosen, Options, MainFrequency));
}

void HumSession::LoadProfile() {
  FileDialogRequest Request{FileDialogKind::Open, "Load Sound Profile", ProfileFilter, {}, {}};
  // At first the setting holds a folder, later the last profile loaded.
  if (IsExistingFile(Options.LastProfilePath))
    Request.FileName = Options.LastProfilePath;
  else
    Request.InitialFolder = Options.LastProfilePath;
  const std::optional<std::string> Chosen = CurrentUserDialogs().AskFileName(Request);
  if (!Chosen) return;
  Options.LastProfilePath = *Chosen;
  ReadProfile(*Chosen);
}

void HumSession::ReadProfile(const std::string& FileName) {
  ReadSoundProfile(FileName, Options, MainFrequency);
  Listener.SettingsLoaded();
  SetFreq();
}

void HumSession::SaveWavefile() {
  // Before any sound was computed there is nothing to export: the sound of the window's
  // settings is computed first (not played); where it cannot be, its box says why.
  if (HumWave.SampleCount == 0 && !(Listener.ReadEnvelopeFields() && ComputeHumWave())) return;
  if (!IsExistingFolder(Options.ProtocolFolder)) Options.ProtocolFolder = Options.TempFolder;
  const std::string DefaultName =
      UniqueFileName(Options.ProtocolFolder + PathDelimiter() + "HumSound_.wav");
  const std::optional<std::string> Chosen =
      AskNewFileName({FileDialogKind::Save, "Save Wavefile", "Wavefile *.wav|*.wav",
                      DefaultName, ExtractFolder(DefaultName)});
  // The samples as last computed.
  if (Chosen) ShowFailure(HumWave.SaveToFile(*Chosen));
}

// --- stimulation ---

void HumSession::StartStimulation() {
  {
    const Busy Computing(Listener, "Calculating Stimulating Wave ..");
    Listener.ShowStatus("Calculating stimulating wavefile");
    if (Options.StimulationFrequency >= MaxFrequency) {
      ErrorBox(FrequencyTooHighText("Stimulation Frequency"), "Error");
      return;
    }
    if (ShowFailure(StimulationWave.GenerateSinus(
            Options.StimulationFrequency, 0.1, Options.StimulationVolume * AmplitudePerVolume, 0)))
      return;
    // A failed write is reported; the tone plays from memory all the same.
    ShowFailure(StimulationWave.SaveToFile(StimulationFileName(), FileDurability::Scratch));
  }
  Output.Stop();
  Loop(StimulationWave.Samples());
  StimulationOn = true;
  StimulationTickCount = 0;
  StimulationStart = StimulationClock();
  StimulationTickLimit = TickTotalFor(Options.StimulationTime, StimulationTickMs);
  Listener.ShowStatus("Stimulating ...");
  Changed();
}

void HumSession::StopStimulation() {
  Output.Stop();
  StimulationOn = false;
  Listener.ShowStatus("");
  Changed();
}

void HumSession::StimulationTick() {
  StimulationTickCount = TicksIn(StimulationClock() - StimulationStart, StimulationTickMs);
  if (StimulationTickCount >= StimulationTickLimit) {
    StopStimulation();
    if (HumPlaying) CalculateWave();
  }
}

int32_t HumSession::StimulationPercent() const {
  return TickPercent(StimulationTickCount, StimulationTickLimit);
}

// --- listening with the microphone ---

HumSession::SilencedSound HumSession::SilenceForListening() {
  const SilencedSound Stopped{HumPlaying, StimulationOn};
  if (Stopped.Hum || Stopped.Stimulation) StopPlaying();
  return Stopped;
}

void HumSession::OfferToResume(const SilencedSound& Stopped) {
  if (!Stopped.Hum && !Stopped.Stimulation) return;
  const std::string What = Stopped.Stimulation ? "the stimulation" : "the hum";
  if (!QuestionBox("The microphone has stopped listening. Play " + What + " again?")) return;
  if (Stopped.Stimulation) {
    HumPlaying = Stopped.Hum;  // the hum follows the stimulation as it would have
    StartStimulation();
  } else {
    CalculateWave();
  }
}

// --- octave check ---

bool HumSession::ApplyEnvelope(TEnvelope& Shape, TWave& Wave) {
  if (!Options.EnvOn) return true;
  Shape.AdaptToWave(Wave);
  if (ShowFailure(Shape.GenerateIfChanged(Options.Envelope))) return false;
  Shape.DeformWave(Wave);
  return true;
}

std::optional<std::array<double, 3>> HumSession::PrepareOctaveCheck() {
  // A tone at or above half the sample rate cannot be played: the check is refused as the
  // main frequency would be, before anything is asked or written.
  const double Checked = SavedMatch.value_or(MainFrequency);
  if (Checked * 2 >= MaxFrequency) {
    ErrorBox(FrequencyTooHighText("The octave above, " + DisplayFixed(Checked * 2) + " Hz,"),
             "Error");
    return std::nullopt;
  }
  if (!EnsureProtocolOpen() || !Listener.ReadEnvelopeFields()) return std::nullopt;
  std::array<double, 3> Tones = {Checked, Checked / 2, Checked * 2};
  Randomize();
  for (int32_t I = 2; I > 0; --I) std::swap(Tones[I], Tones[RandomInt(I + 1)]);

  if (CheckFolder(Options.TempFolder, TempFolderDescription) != 0) return std::nullopt;
  const Busy Computing(Listener, "Calculating octave check tones ..");
  TWave Sequence;
  TEnvelope ToneEnvelope;  // of its own, so that the hum keeps its random course
  const std::vector<int16_t> Gap(static_cast<size_t>(GapSeconds * Sequence.SampleRate), 0);
  for (size_t I = 0; I < Tones.size(); ++I) {
    TWave Tone;
    if (ShowFailure(Tone.GenerateSinus(Tones[I], ToneSeconds, HumVolume * AmplitudePerVolume,
                                       Options.TransitionTime)) ||
        !ApplyEnvelope(ToneEnvelope, Tone))
      return std::nullopt;
    if (I > 0) Sequence.Left.insert(Sequence.Left.end(), Gap.begin(), Gap.end());
    // B and C follow a silence within the one sound, where the player's fades do not reach.
    std::vector<int16_t> Samples = Tone.Samples();
    FadeInAndOut(Samples);
    Sequence.Left.insert(Sequence.Left.end(), Samples.begin(), Samples.end());
  }
  OctaveCheckLength =
      static_cast<int>(1000.0 * static_cast<double>(Sequence.Left.size()) / Sequence.SampleRate);
  Sequence.Left.resize(Sequence.Left.size() + static_cast<size_t>(TailSeconds * Sequence.SampleRate), 0);
  Sequence.SampleCount = static_cast<int32_t>(Sequence.Left.size());
  Sequence.DataSize = Sequence.SampleCount * (Sequence.BitsPerSample / 8);
  if (ShowFailure(Sequence.SaveToFile(OctaveCheckFileName(), FileDurability::Scratch)))
    return std::nullopt;
  OctaveCheckSamples = ShareSamples(std::move(Sequence.Left));
  OctaveCheckOf = SavedMatch ? OctaveCheckSubject::SavedMatch : OctaveCheckSubject::FrequencySet;
  return Tones;
}

void HumSession::PlayOctaveCheck() {
  Output.Stop();
  HumPlaying = false;
  if (OctaveCheckSamples) ShowFailure(Output.Loop(OctaveCheckSamples));
}

void HumSession::FinishOctaveCheck(const std::array<double, 3>& Tones, std::optional<int> Answer,
                                   bool WasPlaying) {
  Output.Stop();
  // A line that did not reach the file is reported.
  if (Answer)
    ShowFailure(Protocol.AppendNote(FormatOctaveCheckLine({LongTimeNow(), Tones, *Answer, OctaveCheckOf})));
  if (WasPlaying) CalculateWave();
}

// --- beat finder ---

HumSession::BeatCentre HumSession::BeatFinderCentre() const {
  if (SavedMatch) return {*SavedMatch, BeatCentreSource::SavedMatch};
  return {MainFrequency, BeatCentreSource::FrequencySet};
}

bool HumSession::RecordBeatFinding(BeatFinding Finding) {
  if (!EnsureProtocolOpen()) return false;
  Finding.Time = LongTimeNow();
  // A line that did not reach the file is reported.
  return !ShowFailure(Protocol.AppendNote(FormatBeatFinderLine(Finding)));
}
