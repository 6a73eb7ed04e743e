// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lossy recordings for the tests, encoded with FFmpeg's own AAC encoder in the containers
// phones and cameras write, so that no ffmpeg program is needed to make them.

#include <string>
#include <vector>

struct AacFile {
  const char* Container;  // FFmpeg's muxer: "ipod" (M4A), "mp4", "mov", "3gp"
  int BitRate = 128000;   // bits per second
};

// Writes Interleaved (Channels samples per frame, full scale 1) at SampleRate Hz as AAC in
// File's container at Path. Answers the reason when it cannot, else an empty text.
std::string WriteAac(const std::string& Path, const std::vector<float>& Interleaved, int Channels,
                     int SampleRate, const AacFile& File);
