// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The processors a run may spread its files over: the default number of its threads.

namespace kelmarin {

// The number of processors this process may run on (its affinity mask), at least 1.
int UsableCores();

}  // namespace kelmarin
