// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recording from a capture device (the system's default or one chosen by name) through
// SDL2 into a buffer: mono floats at the device's rate. The audio thread appends; the
// owner takes what is new now and then.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SoundCapture {
 public:
  SoundCapture();
  ~SoundCapture();
  SoundCapture(const SoundCapture&) = delete;
  SoundCapture& operator=(const SoundCapture&) = delete;

  // The names of the capture devices the audio system offers now; none when it has none
  // or cannot say.
  static std::vector<std::string> DeviceNames();

  // Opens the capture device of that name (the system's default when empty) and starts
  // recording at the device's own rate where it is 44.1 kHz or more, else at 48 kHz; ""
  // when it runs, else the reason it could not (no such device, no audio system).
  std::string Start(const std::string& Device = std::string());
  // Stops recording and closes the device; what was recorded can still be taken.
  void Stop();
  bool Recording() const { return DeviceId != 0; }
  // True when the device went away while recording (unplugged, its sound server ended):
  // it then records nothing more.
  bool Lost() const;
  // The device recorded from: the name Start was given, else the name of the system's
  // default input when Start ran ("" when it gives none).
  const std::string& DeviceName() const { return Name; }
  // The rate of the samples (valid after a successful Start).
  double SampleRate() const { return Rate; }

  // Appends the samples recorded since the last call to Out.
  void TakeNew(std::vector<float>& Out);

 private:
  static void Receive(void* Self, unsigned char* Stream, int Length);

  unsigned DeviceId = 0;
  double Rate = 0;
  std::string Name;
  std::mutex Lock;
  std::vector<float> Fresh;  // recorded, not yet taken
};
