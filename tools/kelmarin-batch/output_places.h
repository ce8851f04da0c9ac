// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The check, before a run, that the batch tool's outputs would replace none of the files the run
// reads or writes.

#include <variant>

#include "engine/analysis_settings.h"
#include "engine/protected_files.h"
#include "tools/kelmarin-batch/command_line.h"
#include "tools/kelmarin-batch/output_options.h"

namespace kelmarin {

// The files the run's outputs must leave alone: the listed files, the reports and, for the
// pictures, the details table. A usage error when the details table would take the place of a
// listed file or a report, checked before the run touches anything.
std::variant<ProtectedFiles, UsageError> PlaceOutputs(const OutputOptions& options,
                                                      const AnalysisSettings& settings);

}  // namespace kelmarin
