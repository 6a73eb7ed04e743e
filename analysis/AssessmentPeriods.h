// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The periods of an assessment: stretches of wall-clock time that are assessed or left
// out ("exclude": traffic, people moving, a sound of our own), each with an optional
// label; saved beside the recording in RECORDING.periods.tsv, a tab-separated file with
// the header "start	end	kind	label" and times in ISO 8601 with their offset, one
// period a line. Further: the periods in which the diary says the hum was heard, and the
// choice of the recording's seconds that an assessment counts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diary/DiaryEntry.h"
#include "support/Failure.h"

enum class PeriodKind { Assess, Exclude };

struct Period {
  DiaryTime Start, End;  // End after Start; the offsets say how to show them
  PeriodKind Kind = PeriodKind::Assess;
  std::string Label;  // UTF-8 without tabs or line ends; may be empty
  bool operator==(const Period& Other) const;
};

// "/data/night.periods.tsv" for "/data/night.flac": the recording's name without its
// extension.
std::string PeriodsPathFor(const std::string& RecordingPath);

// The file's text: the header, then one line per period.
std::string FormatPeriods(const std::vector<Period>& Periods);
// Reads FormatPeriods' text; blank lines are skipped. A line that is not a period (a time
// without its offset, an end not after its start, an unknown kind) fails naming its number.
Result<std::vector<Period>> ParsePeriods(const std::string& Text, const std::string& Path);
Result<std::vector<Period>> ReadPeriods(const std::string& Path);
Outcome WritePeriods(const std::string& Path, const std::vector<Period>& Periods);

// The longest a diary entry holds when no later entry follows sooner, in seconds.
inline constexpr std::int64_t HeardEntryHoldsSeconds = 30 * 60;

// The periods in which the diary says the hum was heard, as "assess" periods labelled
// "heard": each entry of loudness 1 to 5 holds until the next entry or for at most
// HeardEntryHoldsSeconds, and periods that touch are joined. Entries in any order.
std::vector<Period> HeardPeriods(const std::vector<DiaryEntry>& Entries);

// Which of a recording's seconds an assessment counts.
struct ChosenSeconds {
  std::vector<bool> Counted;  // per second from the recording's start
  size_t Seconds = 0;         // counted
  size_t Stretches = 0;       // runs of consecutive counted seconds
  size_t Overloaded = 0;  // seconds that the periods took in but that were left out as overloaded
};

// Second k of the recording covers [StartUtc + k, StartUtc + k + 1). A second is counted
// when Usable says so (settled and not overloaded: the meter's own choice), when it lies
// wholly inside an "assess" period (or there is no "assess" period at all: then the whole
// recording is assessed) and touches no "exclude" period. Overloaded: per second, the
// seconds an overload left out, so that they can be told apart.
ChosenSeconds ChooseSeconds(double StartUtc, const std::vector<bool>& Usable,
                            const std::vector<bool>& Overloaded,
                            const std::vector<Period>& Periods);

// "over 15 min 0 s in 2 periods", "over 45 s in 1 period", "over 2 h 3 min 0 s in 4 periods".
std::string CoverageText(size_t Seconds, size_t Stretches);
// "23:42-23:47, 23:52-00:02": the counted stretches in the wall clock of Offset (minutes).
std::string StretchesText(double StartUtc, const ChosenSeconds& Chosen, int UtcOffsetMinutes);
