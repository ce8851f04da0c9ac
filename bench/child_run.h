// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A program run as a child of the benchmark, with what the kernel records of it (wait4).

#include <string>
#include <vector>

namespace kelmarin::bench {

struct ChildFigures {
    bool ran = false;
    int exit_status = -1;
    long peak_kib = 0;
    double wall_seconds = 0.0;
    double cpu_seconds = 0.0;
};

// Runs `arguments` with standard output and standard error sent to /dev/null, so that the time
// of a terminal showing its lines and warnings is not counted, and waits for it. A child's
// ru_maxrss also counts the pages it shared with this process between fork and exec.
ChildFigures RunChild(const std::vector<std::string>& arguments);

}  // namespace kelmarin::bench
