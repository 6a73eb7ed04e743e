// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/EnvelopeSettings.h"

#include "support/Numbers.h"

namespace {

// Parses Text into Value; true when it parsed and Rule holds for the value.
template <typename Rule>
bool Accept(const std::string& Text, double& Value, Rule IsValid) {
  int32_t Code = 0;
  ParseFloat(Text, Value, Code);
  return Code == 0 && IsValid(Value);
}

Failure Refuse(const std::string& Message) { return {Message, "Error"}; }

}  // namespace

EnvelopeSettingsText ShowEnvelopeSettings(const EnvelopeParams& P) {
  return {DisplayGeneral(P.PeaksPerSecond), DisplayGeneral(P.MinHeight),
          DisplayGeneral(P.MaxHeight),      DisplayGeneral(P.MinLength),
          DisplayGeneral(P.MaxLength),      DisplayGeneral(P.MinTransition),
          DisplayGeneral(P.MaxTransition),  DisplayGeneral(P.Speed)};
}

Outcome ReadEnvelopeSettings(const EnvelopeSettingsText& Texts, EnvelopeParams& S) {
  const auto AtLeast = [](double Minimum) { return [Minimum](double V) { return V >= Minimum; }; };
  const auto ZeroToOne = [](double V) { return V >= 0 && V <= 1; };

  if (!Accept(Texts.PeaksPerSecond, S.PeaksPerSecond, AtLeast(0)))
    return Refuse("Envelope peaks per second must be a positive floating point number");
  if (!Accept(Texts.MinHeight, S.MinHeight, ZeroToOne))
    return Refuse("Envelope min height must be a floating point number\r\rbetween 0 and 1");
  if (!Accept(Texts.MaxHeight, S.MaxHeight, ZeroToOne))
    return Refuse("Envelope max height must be a floating point number\r\rbetween 0 and 1");
  if (!(S.MaxHeight >= S.MinHeight))
    return Refuse("Envelope min height must be smaller than max height");
  if (!Accept(Texts.MinLength, S.MinLength, AtLeast(0)))
    return Refuse("Envelope min length must be a positive floating point number");
  if (!Accept(Texts.MaxLength, S.MaxLength, AtLeast(S.MinLength)))
    return Refuse(
        "Envelope max length must be a positive floating point number\r\r"
        "bigger than min length");
  if (!Accept(Texts.MinTransition, S.MinTransition, AtLeast(0)))
    return Refuse("Envelope min transition must be a positive floating point number");
  if (!Accept(Texts.MaxTransition, S.MaxTransition, AtLeast(S.MinTransition)))
    return Refuse(
        "Envelope max transition must be a positive floating point number\r\r"
        "bigger than min transition");
  if (!Accept(Texts.Speed, S.Speed, [](double V) { return V > 0; }))
    return Refuse("Envelope speed must be a floating point number\r\rbigger than zero.");
  // Every peak costs work however little it changes, and a flank's work grows with its
  // width: beyond these bounds one envelope could keep the program busy for minutes.
  if (!(S.PeaksPerSecond * S.Speed <= MaxEnvelopePeakRate))
    return Refuse("Envelope peaks per second times speed must not be above " +
                  DisplayGeneral(MaxEnvelopePeakRate) + ".");
  if (!(S.MaxTransition / S.Speed <= MaxEnvelopeTransition))
    return Refuse("Envelope max transition divided by speed must not be above " +
                  DisplayGeneral(MaxEnvelopeTransition) + " seconds.");
  return {};
}
