// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hum as a session: the main frequency and the volume of the looping hum, the
// envelope, the frequency protocol, the stimulation, the octave check and the beat
// finder's results. The main
// window is a view of it: it turns keys, wheel and mouse into the commands below and
// shows what the session reports through its listener. No Qt and no sound device: the
// sound goes to an AudioOut, boxes and file dialogs to the installed user dialogs.
//
// Every command that changes the sound ends in SetFreq, CalculateWave or StopPlaying,
// the one road by which the hum reaches the output. The sounds are computed into memory,
// written to their files in the temporary folder, and played from memory.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "audio/AudioOut.h"
#include "protocol/BeatFinderLine.h"
#include "protocol/ConditionsLine.h"
#include "protocol/OctaveCheckLine.h"
#include "protocol/ProtocolFile.h"
#include "settings/EnvelopeSettings.h"
#include "synth/Envelope.h"
#include "synth/Wave.h"

class TOptions;

// What a view of the session provides.
class HumSessionListener {
 public:
  virtual ~HumSessionListener() = default;
  // Something shown changed: the volume, what plays, the protocol, the stimulation. The
  // view reads the session's state again.
  virtual void StateChanged() = 0;
  // The frequency was set (SetFreq): the view shows it in its field, in place of what
  // may have been typed there.
  virtual void FrequencySet() = 0;
  // A computation begins that the user waits for: the busy cursor and Text in the status
  // line until BusyEnded.
  virtual void BusyBegins(const std::string& Text) = 0;
  virtual void BusyEnded() = 0;
  // A text in the status line ("" clears it).
  virtual void ShowStatus(const std::string& Text) = 0;
  // The sound and envelope settings were replaced (a profile was loaded): the view shows
  // them in its fields.
  virtual void SettingsLoaded() = 0;
  // Asks the view for the envelope fields the user changed since they were last read
  // (handing them to ReadEnvelopeTexts); false when a field was refused.
  virtual bool ReadEnvelopeFields() = 0;
};

// What a mouse button does on the free areas of the window, as chosen in the options.
enum class MouseTask : int32_t {
  CalculateWave = 0,
  TogglePlaying = 1,
  FrequencyStep = 2,  // up with the left button, down with the right one
  SaveFrequency = 3,
  VolumeStep = 4,     // up with the left button, down with the right one
};

class HumSession {
 public:
  // Settings and Output must outlive the session.
  HumSession(TOptions& Settings, AudioOut& Output, HumSessionListener& Listener);
  ~HumSession();
  HumSession(const HumSession&) = delete;
  HumSession& operator=(const HumSession&) = delete;

  // --- settings ---
  // Reads the settings file, with the main frequency; no sound plays.
  void LoadSettings();
  // Writes the settings and the main frequency back; a failure is shown in its box.
  void SaveSettings();

  // --- state ---
  double Frequency() const { return MainFrequency; }  // Hz
  double Volume() const { return HumVolume; }         // 0 to 1
  bool Playing() const { return HumPlaying; }
  bool Stimulating() const { return StimulationOn; }
  // The tone that sounds now: the stimulation tone while it plays, else the main
  // frequency while the hum plays; none while neither plays.
  struct SoundingTone {
    double Hz = 0;
    bool Stimulation = false;
  };
  std::optional<SoundingTone> Sounding() const;
  bool ProtocolOpen() const { return Protocol.IsOpen(); }
  // The test now running; 0 without a protocol.
  int32_t TestNumber() const { return Test; }
  const std::string& ProtocolFileName() const { return Protocol.FileName(); }
  // The frequency the looping hum really plays, when it differs from the one set by
  // 0.005 Hz or more (a loop holds whole periods); nothing otherwise.
  std::optional<double> LoopPlaysOtherFrequency() const;
  bool DeviceMissing() const { return Output.DeviceMissing(); }
  // The hum's buffer: the sound last computed into it (hum or beep), and its envelope.
  const TWave& Wave() const { return HumWave; }
  const TEnvelope& Envelope() const { return HumEnvelope; }

  // --- the road of a sound ---
  // Shows the frequency (not below 0), reads the envelope fields and computes and loops
  // the hum when they are accepted.
  void SetFreq();
  // Computes and loops the hum, unless a stimulation plays.
  void CalculateWave();
  void StopPlaying();
  void TogglePlaying();

  // --- input ---
  // The typed frequency: accepted from MinFrequency to below MaxFrequency, with a point
  // or a comma; otherwise an error box.
  void EnterFrequency(const std::string& Text);
  // Sets the frequency to Hz (not below 0) and plays it.
  void PlayFrequency(double Hz);
  void FreqUp(double Factor);
  void FreqDown(double Factor);
  void OctaveUp();
  void OctaveDown();
  // Sets the volume, limited to 0 to 1, and computes the sound.
  void SetVolume(double Volume);
  void VolumeUp(double Step);
  void VolumeDown(double Step);
  // One notch of a standard wheel (120) is one frequency step.
  void Wheel(double Delta);
  // The task chosen for the left or the right mouse button.
  void MouseButton(bool Left);

  // --- envelope ---
  // Whether the envelope shapes the sounds from now on.
  void SetEnvelopeOn(bool On);
  // The envelope was switched on or off: a hum that plays is computed again.
  void EnvelopeSwitched();
  // Reads the eight envelope texts in order; false after the box of the first refused.
  bool ReadEnvelopeTexts(const EnvelopeSettingsText& Texts);
  // A new random course for the envelope, heard at once.
  void GenerateNewEnvelope();
  // "Hide": the frequency is not shown while it is on.
  void SetFrequencyHidden(bool Hidden);

  // --- protocol ---
  // Asks for a new protocol file and opens it; false when none was opened.
  bool StartProtocol();
  void EndProtocol();
  // Appends the frequency to the protocol (asking to start one when none is open),
  // beeps twice, counts the test and, as the settings say, jumps by a random amount.
  void SaveFrequency();
  // The question when the window closes with a protocol open; false keeps it open.
  bool MayClose();

  // --- profiles and export ---
  void SaveProfile();
  void LoadProfile();
  // Loads the profile FileName as Load Profile does.
  void ReadProfile(const std::string& FileName);
  // Exports the hum as last computed into a WAV file the user chooses; before any sound
  // was computed, computes the hum of the settings first (without playing it).
  void SaveWavefile();

  // --- stimulation ---
  static constexpr int32_t StimulationTickMs = 10;
  void StartStimulation();
  void StopStimulation();
  // A tick of the stimulation's timer: ends it when its time has passed, and restarts
  // the hum then if it was playing.
  void StimulationTick();
  // How full the stimulation's gauge is, in percent.
  int32_t StimulationPercent() const;
  // The stimulation's clock; tests set their own.
  std::function<std::chrono::steady_clock::time_point()> StimulationClock =
      &std::chrono::steady_clock::now;
  int32_t StimulationTicks() const { return StimulationTickCount; }
  int32_t StimulationTickTotal() const { return StimulationTickLimit; }

  // --- listening with the microphone ---
  // What SilenceForListening stopped.
  struct SilencedSound {
    bool Hum = false;
    bool Stimulation = false;
  };
  // Stops the hum and the stimulation, so that the microphone hears the room and not the
  // program's own tone; says what was stopped.
  SilencedSound SilenceForListening();
  // After the microphone has listened: asks whether what was stopped should play again
  // (nothing is asked when nothing was stopped) and starts it on Yes. A stimulation starts
  // from its beginning and gives way to the hum afterwards as it did before.
  void OfferToResume(const SilencedSound& Stopped);

  // --- octave check ---
  // Tones A, B and C, the checked frequency and its octaves in random order, computed
  // 0.5 s apart and written to the octave check file; the protocol is started first
  // when none is open. The checked frequency is the last match saved in this protocol,
  // or the main frequency when none was saved yet (a save may have moved the main
  // frequency by a random jump). Nothing when the check cannot be made (after a box),
  // also when the octave above would reach half the sample rate.
  std::optional<std::array<double, 3>> PrepareOctaveCheck();
  // Plays the tones of the last PrepareOctaveCheck; the caller stops the output after
  // OctaveCheckMilliseconds.
  void PlayOctaveCheck();
  int OctaveCheckMilliseconds() const { return OctaveCheckLength; }
  // Ends the check: stops the tones, writes the answer (0, 1, 2 for A, B, C, -1 for
  // none) into the protocol unless there is none, and restarts the hum if it played.
  void FinishOctaveCheck(const std::array<double, 3>& Tones, std::optional<int> Answer,
                         bool WasPlaying);
  // Stops whatever the output plays.
  void StopOutput();

  // --- beat finder ---
  struct BeatCentre {
    double Hz;
    BeatCentreSource Source;  // SavedMatch or FrequencySet
  };
  // The centre of a beat finder opened from the main window: the last match saved in
  // this protocol, or the main frequency when none was saved yet.
  BeatCentre BeatFinderCentre() const;
  // Writes Finding, stamped with the time now, into the protocol, asking to start one
  // when none is open; false when nothing was written (declined, or after a box).
  bool RecordBeatFinding(BeatFinding Finding);

  // The files of the temporary folder.
  std::string HumFileName() const;
  std::string BeepFileName() const;
  std::string StimulationFileName() const;
  std::string OctaveCheckFileName() const;

 private:
  // Steps of CalculateWave: computes the hum, writes and loops it.
  void LoopHum();
  // Computes the hum into the buffer and writes it to FileName; false after a box.
  bool ComputeHum(const std::string& FileName);
  // Computes the hum of the main frequency, volume and envelope into the buffer; false
  // after a box.
  bool ComputeHumWave();
  // Shapes Wave with Envelope when the envelope is on; false after a box.
  bool ApplyEnvelope(TEnvelope& Shape, TWave& Wave);
  // Opens a protocol, asking first, when none is open; false when none is open then.
  bool EnsureProtocolOpen();
  void CalculateBeep();
  void PlayBeep();
  // Loops Samples; a missing device is reported once.
  void Loop(const std::vector<int16_t>& Samples);
  void Changed() { Listener.StateChanged(); }
  std::string TempFile(const char* Name) const;

  TOptions& Options;
  AudioOut& Output;
  HumSessionListener& Listener;

  double MainFrequency;
  double HumVolume = 0.7;
  bool HumPlaying = false;
  bool StimulationOn = false;
  TWave HumWave;
  TEnvelope HumEnvelope;
  TWave StimulationWave;
  // The set frequency of the hum that loops now and the frequency its loop plays.
  double LoopedFrequency = 0;
  double LoopPlays = 0;

  TProtocolFile Protocol;
  // The conditions last written into the open protocol.
  std::optional<ProtocolConditions> WrittenConditions;
  // Writes the conditions of Hide and the jump into the protocol when they differ from
  // those written last.
  Outcome WriteConditionsIfChanged();
  int32_t Test = 0;
  // The last frequency saved in the open protocol; none before its first save.
  std::optional<double> SavedMatch;

  int32_t StimulationTickCount = 0;
  int32_t StimulationTickLimit = 0;
  std::chrono::steady_clock::time_point StimulationStart;

  SoundSamples OctaveCheckSamples;
  int OctaveCheckLength = 0;
  OctaveCheckSubject OctaveCheckOf = OctaveCheckSubject::Unknown;
};
