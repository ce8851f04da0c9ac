// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one path a listed file takes from its bytes to its measurements: read, smoothed, checked
// and measured with a run's typed settings. A run takes it for every file on whatever thread,
// and the plot of a single file takes it too.

#include <string>
#include <vector>

#include "engine/analyte_measurement.h"
#include "engine/engine_state.h"
#include "engine/file_identity.h"
#include "engine/run_settings.h"
#include "engine/scan_checks.h"

namespace kelmarin {

// What the analysis of one file found, beside what it left in its state.
struct FileAnalysis {
    bool is_scan = false;
    // The file was one of the run's own outputs, reached ahead of its turn and left unread.
    bool held_back = false;
    // The slots from 0 that may hold anything but zero in the state's arrays, but the last:
    // before a state's first file, anything may.
    int extent = MaxScanPoints;
    // For a scan file once smoothed, what makes its measurements doubtful; once measured, every
    // analyte's value with its flags. A run takes `values` over, so they are left moved from.
    ScanCheck check;
    std::vector<AnalyteValue> values;
    // How far the settings let the analysis go: a half-width, Vi or Vf that does not convert
    // stops it where a run stops.
    bool smoothed = false;
    bool measured = false;
};

// Reads the file into `state` and smooths and measures it for the settings' analytes as far as
// the settings allow, from nothing but its bytes and the settings. A file that is one of
// `held_back` is left unread, marked held_back. `found.extent` says how far an earlier file may
// have written the state's arrays, and is brought up to date.
void AnalyseFile(const std::string& path, const RunSettings& settings, EngineState& state,
                 FileAnalysis& found, const FileIdentities* held_back = nullptr);

// One listed file analysed in a work area of its own: a worker thread analyses it ahead of the
// run, and the run takes it over in list order. A scan file's results depend on no earlier file;
// what a run carries from file to file is applied by TakeOverRead on the run's own state.
struct FileWork {
    FileWork() { found.extent = 0; }
    EngineState area;
    FileAnalysis found;
};

// Makes `state` hold what it would hold had the file been read into it, without the smoothing
// and measuring: the arrays, the point count and the header, with a file that is not a scan file
// changing only the label and clearing the arrays but the end marker. `state_extent` says how many
// slots from 0 of state's arrays may hold anything but zero, and is brought up to date.
void TakeOverRead(const FileWork& work, EngineState& state, int& state_extent);

}  // namespace kelmarin
