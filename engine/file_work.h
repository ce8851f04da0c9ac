// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One listed file analysed in a work area of its own, ahead of the run on a worker thread, and
// what the run then takes over from it into its own state.

#include <string>
#include <vector>

#include "engine/analyte_measurement.h"
#include "engine/analytes.h"
#include "engine/engine_state.h"
#include "engine/file_identity.h"
#include "engine/scan_checks.h"
#include "engine/scan_settings.h"

namespace kelmarin {

// One listed file read, smoothed and measured in a work area of its own, from nothing but its
// bytes and the settings: a worker thread analyses it ahead of the run, and the run takes it over
// in list order. A scan file's results depend on no earlier file; what a run carries from file to
// file is applied by TakeOverRead on the run's own state.
struct FileWork {
    EngineState area;
    bool is_scan = false;
    // The file was one of the run's own outputs, reached ahead of its turn and left unread.
    bool held_back = false;
    // The slots from 0 that may hold anything but zero in the work area's arrays, but the last.
    int extent = 0;
    // For a scan file once smoothed, what makes its measurements doubtful; once measured, every
    // analyte's value with its flags. The run takes `values` over, so they are left moved from.
    ScanCheck check;
    std::vector<AnalyteValue> values;
};

// Reads the file into the work area and smooths and measures it for `analytes` as far as the
// settings allow: a half-width, Vi or Vf that does not convert stops the analysis where the run
// will stop. A file that is one of `held_back` is left unread, marked held_back.
void AnalyseFile(const std::string& path, const ScanSettings& settings,
                 const std::vector<Analyte>& analytes, FileWork& work,
                 const FileIdentities* held_back = nullptr);

// Makes `state` hold what it would hold had the file been read into it, without the smoothing
// and measuring: the arrays, the point count and the header, with a file that is not a scan file
// changing only the label and clearing the arrays but the end marker. `state_extent` says how many
// slots from 0 of state's arrays may hold anything but zero, and is brought up to date.
void TakeOverRead(const FileWork& work, EngineState& state, int& state_extent);

}  // namespace kelmarin
