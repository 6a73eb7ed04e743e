// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Large buffers that are filled at once (a protocol's matches, a list of frequencies):
// backed by large pages (2 MiB) where the system offers them, so that filling them takes a
// few page faults instead of one for every 4 KiB.

#include <cstddef>
#include <vector>

// Advises the whole large pages within [Data, Data + Bytes); nothing for smaller ranges or
// where the system has no such advice. The contents and the allocation stay as they are.
void AdviseLargePages(const void* Data, size_t Bytes);

// The same for the capacity of Values, once reserved.
template <typename T>
void AdviseLargePages(const std::vector<T>& Values) {
  AdviseLargePages(Values.data(), Values.capacity() * sizeof(T));
}
