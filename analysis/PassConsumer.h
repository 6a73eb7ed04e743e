// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A measurement fed by a RecordingPass: the recording's cleaned samples, block by block,
// each channel apart.

#include <cstddef>

class PassConsumer {
 public:
  virtual ~PassConsumer() = default;
  // Channel[c] points to Count samples of channel c (full scale 1), for every channel of
  // the recording.
  virtual void Push(const float* const* Channel, size_t Count) = 0;
  // After the last block.
  virtual void Finish() = 0;
};
