// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LargePages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

void AdviseLargePages([[maybe_unused]] const void* Data, [[maybe_unused]] size_t Bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t LargePage = uintptr_t{2} << 20;
  const uintptr_t Start = (reinterpret_cast<uintptr_t>(Data) + LargePage - 1) & ~(LargePage - 1);
  const uintptr_t End = (reinterpret_cast<uintptr_t>(Data) + Bytes) & ~(LargePage - 1);
  // Only an advice: where it is refused, the buffer takes small pages as before.
  if (End > Start) madvise(reinterpret_cast<void*>(Start), End - Start, MADV_HUGEPAGE);
#endif
}
