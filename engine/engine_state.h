// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The analysis state a program holds once and a run carries from file to file: the scan read
// last, its header, its measurement and the reader.

#include <string>

#include "engine/oxygen_peak.h"
#include "engine/scan_data.h"
#include "engine/scan_reader.h"

namespace kelmarin {

// The analysis state that exists once in a program: the scan read last, its header, the last
// measurement and the time stamp of the last run. Only a running batch writes it, so only one
// run may use it at a time. Large: allocate it once, not on the stack.
struct EngineState {
    ScanArrays Scan;
    ScanHeader Header;
    PeakResult Peak;
    std::string RunTimeStamp;
    ScanReader Reader;
};

}  // namespace kelmarin
