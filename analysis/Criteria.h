// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Criteria that third-octave band levels (Leq, dB SPL) are compared with: published
// curves as data, one level per nominal band frequency, each with its source, so that
// further curves (other countries' criteria) are one more table entry.

#include <optional>
#include <string>
#include <vector>

struct CriterionPoint {
  double NominalHz;
  double LevelDb;  // dB SPL, third-octave band Leq
};

struct Criterion {
  std::string Id;      // short, for files and programs: "defra", "threshold"
  std::string Name;    // for people
  std::string Source;  // where the values come from
  std::vector<CriterionPoint> Points;

  // The level at a nominal band frequency; none where the curve has no value.
  std::optional<double> LevelAt(double NominalHz) const;
};

// The reference curve of the UK procedure for the assessment of low-frequency noise
// complaints (10 to 160 Hz).
const Criterion& DefraReferenceCurve();

// The median hearing threshold of otologically normal young adults: ISO 226:2003 from
// 20 Hz, and below 20 Hz the normal threshold proposed by Moeller and Pedersen (2004).
const Criterion& HearingThreshold();

// Every criterion, the procedure's curve first.
const std::vector<const Criterion*>& AllCriteria();
