// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixture for tests that run once on every instruction set this computer offers.

#include <gtest/gtest.h>

#include <string>

#include "synth/SimdPath.h"

class OnEveryPath : public testing::TestWithParam<SimdPath> {
 protected:
  void SetUp() override { UseSimdPath(GetParam()); }
  void TearDown() override { UseSimdPath(AvailableSimdPaths().back()); }
};

inline std::string PathName(const testing::TestParamInfo<SimdPath>& Info) {
  return SimdPathName(Info.param);
}
