// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cores this process may run on.

// The processors of the calling thread's affinity mask (what taskset, cgroups and batch
// schedulers allow), at least 1; where the mask cannot be read, those of the machine.
int UsableCores();
