// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A scan file's line of the summary report, whole and in the two parts the run writes apart.

#include <string>

#include "engine/file_record.h"

namespace kelmarin {

// A scan file's line of the summary report, without its line end: the header fields, the Vi, Vf
// and O2 columns, the sample's statistics on the line that completes it, and the status.
std::string SummaryLine(const FileRecord& record);

// The two parts of that line: the run writes the first before it measures, so that a Vi or Vf
// that does not convert leaves the fields of the file it stopped at.
std::string SummaryFields(const ScanHeader& header);
std::string SummaryMeasurement(const FileRecord& record);

}  // namespace kelmarin
