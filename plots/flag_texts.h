// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scan plot's heading that names the file's and the measurements' quality flags in words.

#include <QString>

#include "engine/scan_analysis.h"

namespace kelmarin {

// The scan plot's heading of flags, in words: "Flags: ..." with the file's and the measurement's
// flags together when one analyte (or none) is measured; with several, the file's on a line of
// their own and one line per flagged analyte. A line too long for a heading goes on after a ";"
// on the next. Empty when nothing is flagged.
QString FlagsHeading(const ScanAnalysis& analysis);

}  // namespace kelmarin
