// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Procedures.h"

#include <cmath>
#include <complex>
#include <numbers>

std::optional<double> Procedure::BandLimit(double NominalHz, bool AtNight) const {
  return (AtNight ? Night : Day).LevelAt(NominalHz);
}

bool Procedure::IsNight(int SecondOfDay) const {
  const int Start = NightStartHour * 3600, End = NightEndHour * 3600;
  return Start > End ? SecondOfDay >= Start || SecondOfDay < End
                     : SecondOfDay >= Start && SecondOfDay < End;
}

namespace {

Criterion Raised(const Criterion& Curve, double ByDb, std::string Id, std::string Name) {
  Criterion Result{std::move(Id), std::move(Name), Curve.Source, Curve.Points};
  for (CriterionPoint& Point : Result.Points) Point.LevelDb += ByDb;
  return Result;
}

Procedure UnitedKingdom() {
  Procedure UK;
  UK.Id = "uk";
  UK.Name = "the UK procedure";
  UK.Source =
      "Moorhouse, Waddington, Adams: Procedure for the assessment of low frequency noise "
      "complaints, Defra contract NANR45, University of Salford, 2005, revised 2011: the "
      "reference curve (third-octave Leq indoors, 10 to 160 Hz) for the night (23:00 to 07:00), "
      "5 dB higher by day";
  UK.Night = DefraReferenceCurve();
  UK.Day =
      Raised(DefraReferenceCurve(), 5, "defra-day", "UK low-frequency noise reference curve, day");
  UK.FluctuationAdjustmentDb = 5;
  UK.FluctuationSource =
      "Moorhouse, Waddington, Adams: The effect of fluctuations on the perception of low "
      "frequency sound, Journal of Low Frequency Noise, Vibration and Active Control 28(4), "
      "2009 (the NANR45 laboratory tests): acceptability thresholds lie about 5 dB lower for a "
      "sound whose L10 - L90 exceeds 5 dB and whose Fast level changes faster than 10 dB/s";
  return UK;
}

// A procedure with one table of band limits for day and night.
Procedure SameDayAndNight(std::string Id, std::string Name, std::string Source,
                          std::string CurveName, std::vector<CriterionPoint> Points) {
  Procedure Result;
  Result.Night = {Id, std::move(CurveName), Source, std::move(Points)};
  Result.Day = Result.Night;
  Result.Id = std::move(Id);
  Result.Name = std::move(Name);
  Result.Source = std::move(Source);
  return Result;
}

Procedure Sweden() {
  return SameDayAndNight(
      "sweden", "the Swedish guideline",
      "Socialstyrelsen SOSFS 2005:6, continued by Folkhaelsomyndigheten FoHMFS 2014:13, general "
      "advice on indoor "
      "noise: third-octave Leq indoors, 31.5 to 200 Hz, day and night (the 50 Hz value is left "
      "out: the published "
      "copy at hand could not be read reliably)",
      "Swedish low-frequency guideline values",
      {{31.5, 56}, {40, 49}, {63, 41.5}, {80, 40}, {100, 38}, {125, 36}, {160, 34}, {200, 32}});
}

Procedure Denmark() {
  Procedure Danish = SameDayAndNight("denmark", "the Danish guideline",
                                     "Miljoestyrelsen, Orientering nr. 9/1997, Lavfrekvent stoej, "
                                     "infralyd og vibrationer i eksternt miljoe: "
                                     "indoors, Leq over at least 10 minutes; LpA,LF (A-weighted "
                                     "level of the bands 10 to 160 Hz) 20 dB evening "
                                     "and night (18:00 to 07:00), 25 dB day; LpG (ISO 7196) 85 dB",
                                     "Danish low-frequency limits", {});
  Danish.NightStartHour = 18;
  Danish.MinimumPeriodSeconds = 600;
  Danish.Totals = {{"LpA,LF", 'A', 10, 160, 25, 20}, {"LpG", 'G', 10, 200, 85, 85}};
  return Danish;
}

Procedure Netherlands() {
  return SameDayAndNight(
      "netherlands", "the Dutch NSG guideline",
      "Nederlandse Stichting Geluidhinder, NSG-Richtlijn laagfrequent geluid, April 1999: "
      "reference "
      "curve, third-octave levels indoors, 20 to 100 Hz",
      "NSG reference curve",
      {{20, 74}, {25, 62}, {31.5, 55}, {40, 46}, {50, 39}, {63, 33}, {80, 27}, {100, 22}});
}

Procedure Japan() {
  return SameDayAndNight(
      "japan", "the Japanese reference values",
      "Ministry of the Environment, Japan: Handbook to deal with low frequency noise problems, "
      "2004: reference values for mental and physical complaints, third-octave levels, 10 to 80 Hz",
      "Japanese reference values",
      {{10, 92},
       {12.5, 88},
       {16, 83},
       {20, 76},
       {25, 70},
       {31.5, 64},
       {40, 57},
       {50, 52},
       {63, 47},
       {80, 41}});
}

}  // namespace

const std::vector<Procedure>& AllProcedures() {
  static const std::vector<Procedure> All = {UnitedKingdom(), Sweden(), Denmark(), Netherlands(),
                                             Japan()};
  return All;
}

const Procedure* ProcedureById(const std::string& Id) {
  for (const Procedure& Each : AllProcedures())
    if (Each.Id == Id) return &Each;
  return nullptr;
}

std::vector<std::string> ProcedureIds() {
  std::vector<std::string> Ids;
  for (const Procedure& Each : AllProcedures()) Ids.push_back(Each.Id);
  return Ids;
}

double AWeightingDb(double Hz) {
  // IEC 61672-1:2013, E.6: the pole frequencies f1 to f4 and A1000, the gain at 1 kHz.
  constexpr double F1 = 20.598997, F2 = 107.65265, F3 = 737.86223, F4 = 12194.217, A1000 = -2.000;
  const double F = Hz * Hz;
  const double Gain =
      F4 * F4 * F * F / ((F + F1 * F1) * std::sqrt((F + F2 * F2) * (F + F3 * F3)) * (F + F4 * F4));
  return 20 * std::log10(Gain) - A1000;
}

namespace {

double GMagnitude(double Hz) {
  using Complex = std::complex<double>;
  const Complex S(0, Hz);  // s / 2 pi
  Complex Denominator = 1;
  const double Low = std::numbers::sqrt2 / 2;
  Denominator *= (S - Complex(-Low, Low)) * (S - Complex(-Low, -Low));
  for (const double Degrees : {15.0, 45.0, 75.0}) {
    const Complex Pole = std::polar(19.95, std::numbers::pi * (180 - Degrees) / 180);
    Denominator *= (S - Pole) * (S - std::conj(Pole));
  }
  return std::abs(S * S * S * S / Denominator);
}

}  // namespace

double GWeightingDb(double Hz) { return 20 * std::log10(GMagnitude(Hz) / GMagnitude(10)); }
