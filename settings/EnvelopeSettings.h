#pragma once
// The eight envelope parameters as the user types them, and their checks, shared by the
// main window's envelope fields and veltrone-batch.

#include <cstdint>
#include <string>

class TOptions;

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

// The envelope fields of Settings as the fields show them (0.3, 6).
EnvelopeSettingsText ShowEnvelopeSettings(const TOptions& Settings);

// Reads Texts into the envelope fields of Settings in order, checking each right after
// it is stored; the first failing check shows its error box and gives -1; 0 when all
// passed.
int32_t ReadEnvelopeSettings(const EnvelopeSettingsText& Texts, TOptions& Settings);
