// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The eight envelope parameters as the user types them, their checks, and their keys in
// the settings file and in sound profiles; shared by the main window's envelope fields,
// the settings, profiles and veltrone-batch.

#include <string>

#include "support/Failure.h"
#include "synth/EnvelopeParams.h"

struct EnvelopeSettingsText {
  std::string PeaksPerSecond;
  std::string MinHeight;
  std::string MaxHeight;
  std::string MinLength;
  std::string MaxLength;
  std::string MinTransition;
  std::string MaxTransition;
  std::string Speed;
};

// The largest peak rate (peaks per second times speed) and flank width (max transition
// divided by speed, in seconds) accepted: they bound the work of one envelope.
inline constexpr double MaxEnvelopePeakRate = 10000;
inline constexpr double MaxEnvelopeTransition = 30;

// The key of each parameter in the section "Envelope", in file order.
struct EnvelopeKey {
  const char* Name;
  double EnvelopeParams::*Field;
};
inline constexpr EnvelopeKey EnvelopeKeys[] = {
    {"Peaks Per Second", &EnvelopeParams::PeaksPerSecond},
    {"Min Height", &EnvelopeParams::MinHeight},
    {"Max Height", &EnvelopeParams::MaxHeight},
    {"Min Length", &EnvelopeParams::MinLength},
    {"Max Length", &EnvelopeParams::MaxLength},
    {"Min Transition", &EnvelopeParams::MinTransition},
    {"Max Transition", &EnvelopeParams::MaxTransition},
    {"Speed", &EnvelopeParams::Speed},
};

// The parameters as the fields show them (0.3, 6).
EnvelopeSettingsText ShowEnvelopeSettings(const EnvelopeParams& Params);

// Reads Texts into Params in order, checking each right after it is stored; the first
// failing check ends it with its failure (captioned "Error"), the values read so far
// stay stored.
[[nodiscard]] Outcome ReadEnvelopeSettings(const EnvelopeSettingsText& Texts,
                                           EnvelopeParams& Params);
