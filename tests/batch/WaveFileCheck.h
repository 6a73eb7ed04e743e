// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks of written WAV files shared by the batch tests.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/testkit/TestHome.h"

// Expects a whole mono 16-bit 44100 Hz PCM file of SampleCount samples at Path.
void ExpectWaveFile(const std::string& Path, int32_t SampleCount);

// The largest magnitude among the samples of the WAV file at Path.
int32_t PeakSample(const std::string& Path);
