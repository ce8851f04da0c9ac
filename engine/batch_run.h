// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A batch run over a directory's listed files: what drives one, and what it hands back.

#include "engine/analysis_settings.h"
#include "engine/engine_state.h"
#include "engine/file_record.h"
#include "engine/output_names.h"
#include "engine/run_environment.h"
#include "engine/run_outcome.h"
#include "engine/run_settings.h"

namespace kelmarin {

// Reads, smooths and measures every file of the list in order, groups the files into samples,
// writes the summary and plot reports into the directory and hands one result line per file,
// then " " and "Job Complete", to `sink`. A run with analytes besides oxygen, or calibrations,
// also writes the peaks table beside the reports.
RunOutcome RunBatch(const RunSettings& settings, ResultSink& sink, EngineState& state,
                    const RunEnvironment& environment);
// The same, with the settings' texts converted once with the environment's decimal separator.
RunOutcome RunBatch(const AnalysisSettings& settings, ResultSink& sink, EngineState& state,
                    const RunEnvironment& environment);

}  // namespace kelmarin
