#pragma once
// Plays WAV files through SDL2 audio: loop a file gaplessly in the background, play a
// file once and return when it has ended, stop. Each call reads the whole file into
// memory and closes it, so a file is never held and can be rewritten after a stop. A new
// sound replaces the old one at the next audio buffer.
//
// With no usable output device the first failing call shows one error box naming SDL's
// reason; the program keeps working without sound, and every later play tries the
// device again. A further box comes only after the device has worked in between.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SoundPlayer {
 public:
  // The process-wide player.
  static SoundPlayer& Instance();

  // Stops any sound at once.
  void Stop();
  // Stops any sound and loops FileName until the next call; returns at once.
  // False when the file could not be read as a 16-bit PCM WAV or there is no device.
  bool Loop(const std::string& FileName);
  // Stops any sound, plays FileName once and returns when it has ended.
  bool PlayOnce(const std::string& FileName);

  // True while a sound is being delivered to the device.
  bool IsPlaying() const;
  // True when the last play could not open or use the output device; false before any
  // play and after a successful one.
  bool DeviceMissing() const;
  // Frames handed to the device since it was opened: a position in the output stream.
  uint64_t FramesDelivered() const;

  ~SoundPlayer();

 private:
  SoundPlayer();
  bool OpenDevice();
  bool Start(std::vector<int16_t> Samples, bool Looping);
  struct Device;
  std::unique_ptr<Device> Output;
};
