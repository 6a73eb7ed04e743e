// SPDX-License-Identifier: GPL-3.0-or-later
// The diary's ISO 8601 times with their local offset, written and read in the C locale.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "diary/DiaryEntry.h"

namespace {

struct TimeCase {
  const char* Text;
  std::optional<std::int64_t> UtcSeconds;  // none: not a time
  int OffsetMinutes;
  const char* Written;  // as FormatDiaryTime writes it back
};

// The UTC seconds were taken from Python's datetime(..., tzinfo=timezone.utc).timestamp().
class DiaryTimeCases : public testing::TestWithParam<TimeCase> {};

TEST_P(DiaryTimeCases, ReadsAndWritesTheTimeWithItsOffset) {
  const TimeCase& Case = GetParam();
  const std::optional<DiaryTime> Time = ParseDiaryTime(Case.Text);
  ASSERT_EQ(Time.has_value(), Case.UtcSeconds.has_value()) << Case.Text;
  if (!Time) return;
  EXPECT_EQ(Time->UtcSeconds, *Case.UtcSeconds);
  EXPECT_EQ(Time->UtcOffsetMinutes, Case.OffsetMinutes);
  EXPECT_EQ(FormatDiaryTime(Time->UtcSeconds, Time->UtcOffsetMinutes), Case.Written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiaryTimeCases,
    testing::Values(
        TimeCase{"2026-12-16T23:05:00+01:00", 1797458700, 60, "2026-12-16T23:05:00+01:00"},
        TimeCase{"2026-12-16 22:05Z", 1797458700, 0, "2026-12-16T22:05:00+00:00"},
        TimeCase{"2026-12-16T16:35:00-0530", 1797458700, -330, "2026-12-16T16:35:00-05:30"},
        TimeCase{"2024-02-29T12:00:00+00:00", 1709208000, 0, "2024-02-29T12:00:00+00:00"},
        TimeCase{"1970-01-01T00:00:00+01:00", -3600, 60, "1970-01-01T00:00:00+01:00"},
        TimeCase{"2026-02-29T12:00:00+00:00", std::nullopt, 0, ""},
        TimeCase{"2026-13-01T12:00:00+00:00", std::nullopt, 0, ""},
        TimeCase{"2026-12-16T24:00:00+00:00", std::nullopt, 0, ""},
        TimeCase{"2026-12-16T23:05:00+01", std::nullopt, 0, ""},
        TimeCase{"2026-12-16T23:05:00+01:00 ", std::nullopt, 0, ""},
        TimeCase{"16.12.2026 23:05", std::nullopt, 0, ""},
        TimeCase{"", std::nullopt, 0, ""}));

// Without an offset the time is the machine's local time of that day, summer time included.
TEST(DiaryTime, WithoutOffsetTakesTheLocalTimeZone) {
  const char* Old = std::getenv("TZ");
  const std::optional<std::string> Saved = Old ? std::optional<std::string>(Old) : std::nullopt;
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  const std::optional<DiaryTime> Winter = ParseDiaryTime("2026-12-16T23:05:00");
  const std::optional<DiaryTime> Summer = ParseDiaryTime("2026-07-01 12:00");
  if (Saved) setenv("TZ", Saved->c_str(), 1); else unsetenv("TZ");
  tzset();
  ASSERT_TRUE(Winter && Summer);
  EXPECT_EQ(Winter->UtcSeconds, 1797458700);
  EXPECT_EQ(Winter->UtcOffsetMinutes, 60);
  EXPECT_EQ(Summer->UtcSeconds, 1782900000);  // 2026-07-01T10:00:00Z
  EXPECT_EQ(Summer->UtcOffsetMinutes, 120);
}

}  // namespace
