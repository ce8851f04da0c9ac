// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace kelmarin {

// Counts the processors in the affinity mask; if that cannot be read, hardware_concurrency serves,
// its 0 for unknown raised to 1.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace kelmarin
