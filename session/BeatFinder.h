// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The beat finder: a steady tone a fraction of a hertz beside a centre (a peak of a
// recording, or the matched frequency), which the listener moves step by step while
// listening for the slow beats it makes with the hum in the room. Two tones Δ apart beat
// Δ times a second; the beats slow down as the tone nears the hum and stop where it
// equals it. The demonstration plays the centre and the tone together, so that the
// listener learns what beats sound like. Tones loop through the output with its
// crossfades (audio/AudioOut.h), each loop seamless (session/BeatTone.h). No Qt.

#include <optional>
#include <vector>

#include "audio/AudioOut.h"
#include "support/Failure.h"

// The offsets of the tone from the centre, in Hz: one to start from, from MinStartOffsetHz
// to MaxBeatOffsetHz above or below, then stepped within ±MaxBeatOffsetHz (through 0).
inline constexpr double MinStartOffsetHz = 0.1;
inline constexpr double MaxBeatOffsetHz = 2;

class BeatFinder {
 public:
  enum class Sound { Nothing, Tone, Demonstration };

  // Output must outlive the finder.
  explicit BeatFinder(AudioOut& Output) : Output(Output) {}
  BeatFinder(const BeatFinder&) = delete;
  BeatFinder& operator=(const BeatFinder&) = delete;

  // Starts afresh at CentreHz (above 0) with the tone StartOffsetHz (held within
  // MinStartOffsetHz to MaxBeatOffsetHz) above or below it; nothing plays yet.
  void Begin(double CentreHz, double StartOffsetHz, bool Above);
  // Puts the tone StartOffsetHz (held as in Begin) above or below the centre; what plays
  // follows at once. The offsets tried so far are kept.
  Outcome MoveTo(double StartOffsetHz, bool Above);

  double Centre() const { return CentreHz; }
  // The tone's offset from the centre in Hz, to 0.001 Hz; negative below the centre.
  double Offset() const { return OffsetHz; }
  double Tone() const { return CentreHz + OffsetHz; }
  // The lowest and the highest offset of the tone played alone since Begin; nothing
  // before it played.
  std::optional<double> LowestOffsetPlayed() const { return Lowest; }
  std::optional<double> HighestOffsetPlayed() const { return Highest; }

  // Moves the tone by Steps x StepHz (negative: down), within ±MaxBeatOffsetHz of the
  // centre and above half the centre; what plays follows at once.
  Outcome Step(int Steps, double StepHz);

  // Loops the tone alone, at Amplitude (0 to 1 of full scale).
  Outcome PlayTone(double Amplitude);
  // Loops the centre and the tone together, each at half of Amplitude.
  Outcome PlayDemonstration(double Amplitude);
  void Stop();

  Sound Playing() const { return Now; }
  // The frequencies the loop now playing really has (the tone, or the centre and the
  // tone), each within LoopToleranceHz of what was asked; empty while nothing plays.
  const std::vector<double>& PlayedHz() const { return Played; }

 private:
  Outcome Play(Sound What, double Amplitude);
  // The offset held within ±MaxBeatOffsetHz and above half the centre, to 0.001 Hz.
  double Held(double Offset) const;
  // A start offset of StartOffsetHz above or below, its size within MinStartOffsetHz to
  // MaxBeatOffsetHz, held.
  double StartingOffset(double StartOffsetHz, bool Above) const;
  // Plays again what plays, after a change of the tone.
  Outcome Follow();
  void NoteOffset();

  AudioOut& Output;
  double CentreHz = 0;
  double OffsetHz = 0;
  double LastAmplitude = 0;
  Sound Now = Sound::Nothing;
  std::vector<double> Played;
  std::optional<double> Lowest;
  std::optional<double> Highest;
};
