// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
