#include "settings/EnvelopeSettings.h"

#include "settings/Options.h"
#include "support/MessageBoxes.h"
#include "support/Numbers.h"

namespace {

// Parses Text into Value; true when it parsed and Rule holds for the value.
template <typename Rule>
bool Accept(const std::string& Text, double& Value, Rule IsValid) {
  int32_t Code = 0;
  ParseFloat(Text, Value, Code);
  return Code == 0 && IsValid(Value);
}

int32_t Refuse(const std::string& Message) {
  ErrorBox(Message, "Error");
  return -1;
}

}  // namespace

EnvelopeSettingsText ShowEnvelopeSettings(const TOptions& Settings) {
  return {DisplayGeneral(Settings.EnvPeaksPerSecond), DisplayGeneral(Settings.EnvMinHeight),
          DisplayGeneral(Settings.EnvMaxHeight),      DisplayGeneral(Settings.EnvMinLength),
          DisplayGeneral(Settings.EnvMaxLength),      DisplayGeneral(Settings.EnvMinTransition),
          DisplayGeneral(Settings.EnvMaxTransition),  DisplayGeneral(Settings.EnvSpeed)};
}

int32_t ReadEnvelopeSettings(const EnvelopeSettingsText& Texts, TOptions& S) {
  const auto AtLeast = [](double Minimum) { return [Minimum](double V) { return V >= Minimum; }; };
  const auto ZeroToOne = [](double V) { return V >= 0 && V <= 1; };

  if (!Accept(Texts.PeaksPerSecond, S.EnvPeaksPerSecond, AtLeast(0)))
    return Refuse("Envelope peaks per second must be a positive floating point number");
  if (!Accept(Texts.MinHeight, S.EnvMinHeight, ZeroToOne))
    return Refuse("Envelope min height must be a floating point number\r\rbetween 0 and 1");
  if (!Accept(Texts.MaxHeight, S.EnvMaxHeight, ZeroToOne))
    return Refuse("Envelope max height must be a floating point number\r\rbetween 0 and 1");
  if (!(S.EnvMaxHeight >= S.EnvMinHeight))
    return Refuse("Envelope min height must be smaller than max height");
  if (!Accept(Texts.MinLength, S.EnvMinLength, AtLeast(0)))
    return Refuse("Envelope min length must be a positive floating point number");
  if (!Accept(Texts.MaxLength, S.EnvMaxLength, AtLeast(S.EnvMinLength)))
    return Refuse(
        "Envelope max length must be a positive floating point number\r\r"
        "bigger than min length");
  if (!Accept(Texts.MinTransition, S.EnvMinTransition, AtLeast(0)))
    return Refuse("Envelope min transition must be a positive floating point number");
  if (!Accept(Texts.MaxTransition, S.EnvMaxTransition, AtLeast(S.EnvMinTransition)))
    return Refuse(
        "Envelope max transition must be a positive floating point number\r\r"
        "bigger than min transition");
  if (!Accept(Texts.Speed, S.EnvSpeed, [](double V) { return V > 0; }))
    return Refuse("Envelope speed must be a floating point number\r\rbigger than zero.");
  // Every peak costs work however little it changes, and a flank's work grows with its
  // width: beyond these bounds one envelope could keep the program busy for minutes.
  if (!(S.EnvPeaksPerSecond * S.EnvSpeed <= MaxEnvelopePeakRate))
    return Refuse("Envelope peaks per second times speed must not be above " +
                  DisplayGeneral(MaxEnvelopePeakRate) + ".");
  if (!(S.EnvMaxTransition / S.EnvSpeed <= MaxEnvelopeTransition))
    return Refuse("Envelope max transition divided by speed must not be above " +
                  DisplayGeneral(MaxEnvelopeTransition) + " seconds.");
  return 0;
}
