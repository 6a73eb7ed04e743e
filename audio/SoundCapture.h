#pragma once
// Recording from the default capture device through SDL2 into a buffer: mono floats at the
// device's rate. The audio thread appends; the owner takes what is new now and then.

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

  // Opens the default capture device and starts recording; "" when it runs, else the
  // reason it could not (no device, no audio system).
  std::string Start();
  // Stops recording and closes the device; what was recorded can still be taken.
  void Stop();
  bool Recording() const { return DeviceId != 0; }
  // The rate of the samples (valid after a successful Start).
  double SampleRate() const { return Rate; }

  // Appends the samples recorded since the last call to Out.
  void TakeNew(std::vector<float>& Out);

 private:
  static void Receive(void* Self, unsigned char* Stream, int Length);

  unsigned DeviceId = 0;
  double Rate = 0;
  std::mutex Lock;
  std::vector<float> Fresh;  // recorded, not yet taken
};
