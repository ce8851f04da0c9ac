// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The steps every scan file goes through, in this order: read, smoothed, measured for oxygen.
// Each works on an engine state, as a run does from file to file.

#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/file_identity.h"
#include "engine/oxygen_peak.h"
#include "engine/scan_data.h"
#include "engine/scan_settings.h"

namespace kelmarin {

// Clears the scan arrays and reads the file into them and into the header, unsmoothed. False when
// it is not a scan file (the reader's Problem() then says why, if it could not be read).
// `written` says how far an earlier file may have written the arrays, from slot 0: the slots
// after it but the last are known to be zero, and are not cleared again. A file that is one of
// `held_back` is not read (the reader's HeldBack() says so).
bool ReadScanStep(const std::string& path, EngineState& state, int written = MaxScanPoints,
                  const FileIdentities* held_back = nullptr);
// Smooths the scan just read over `half_width` (0 or more).
void SmoothScanStep(int half_width, EngineState& state);
// Measures the oxygen peak between the windows around the settings' Vi and Vf. Without the oxygen
// setting nothing is measured and the peak shows the never-measured state. Raises the conversion
// error of a Vi or Vf that is not a number, Vi's first.
void MeasureScanStep(const ScanSettings& settings, EngineState& state);

// The summary line's status flags: "OK ", "-Vf", "-Vi" or "-Vf-Vi".
std::string_view PeakStatus(const PeakResult& peak);

}  // namespace kelmarin
