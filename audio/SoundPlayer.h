#pragma once
// Plays WAV files through SDL2 audio: loop a file gaplessly in the background, play a
// file once and return when it has ended, stop. Each call reads the whole file into
// memory and closes it, so a file is never held and can be rewritten after a stop.
//
// Nothing clicks: a new sound starts from its first sample at the next audio buffer
// while the one it replaces fades out over a short raised-cosine ramp, and the new one
// fades in by the same ramp, so that the two always add up to full level. A stop holds
// the sound a moment before it fades, so that a new sound handed over meanwhile (the
// road of every change: stop, compute, loop) replaces it without a gap. Once everything
// has faded, the device is paused, so the system's sound server may suspend it; it
// resumes at the next play. After a crossfade the stream is the new file repeated
// sample for sample.
//
// With no usable output device the first failing call shows one error box naming SDL's
// reason; the program keeps working without sound, and every later play tries the
// device again. A further box comes only after the device has worked in between. A file
// that is there but cannot be played safely is refused with one error box naming it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SoundPlayer {
 public:
  // The process-wide player.
  static SoundPlayer& Instance();

  // Ends the sound: it fades out shortly; returns at once.
  void Stop();
  // Loops FileName in place of any sound until the next call; returns at once.
  // False when the file could not be read or there is no device.
  bool Loop(const std::string& FileName);
  // Plays FileName once in place of any sound, after SilenceBefore, and returns when its
  // last sample has been played.
  bool PlayOnce(const std::string& FileName, std::chrono::milliseconds SilenceBefore = {});

  // True while a sound plays that has not been stopped.
  bool IsPlaying() const;
  // True when the last attempt to play found no usable output device; false before the
  // first play and after any play that reached the device.
  bool DeviceMissing() const;
  // True while the device is paused: nothing left to play, every fade has ended.
  bool DevicePaused() const;
  // Frames handed to the device since it was opened; the count stands still while the
  // device is paused.
  uint64_t FramesDelivered() const;

  ~SoundPlayer();

 private:
  SoundPlayer();
  bool OpenDevice();
  std::optional<std::vector<int16_t>> ReadSound(const std::string& FileName);
  bool Start(std::vector<int16_t> Samples, bool Looping);
  void PauseWhenSilent();
  struct Device;
  std::unique_ptr<Device> Output;
};
