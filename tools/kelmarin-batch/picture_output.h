// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch tool's --plots pictures as an interface, drawn by the plots module the tool loads
// only when asked, so that a run without pictures never loads Qt.

#include <memory>
#include <string>
#include <vector>

#include "engine/analysis_settings.h"
#include "engine/engine_state.h"
#include "engine/file_record.h"
#include "engine/protected_files.h"
#include "tools/kelmarin-batch/output_options.h"

namespace kelmarin {

// The pictures of --plots: one per scan file, drawn from the run's state as the run hands the
// file over, and the profile once the run has completed.
class PictureOutput {
public:
    virtual ~PictureOutput() = default;
    virtual void FileDone(const FileRecord& record) = 0;
    virtual void Finish(bool completed) = 0;
    // Pictures that could not be drawn or written, and why.
    virtual const std::vector<std::string>& Problems() const = 0;
};

// Whether this build can draw pictures: a build without the desktop part has no plots.
bool PicturesAvailable();

// Pictures into the options' plots directory, created if needed, for a run over `settings` on
// `state`; null when the build has none. The profiles stand along the options' profile_along
// and leave the flagged replicates out when they say so. A picture never takes the place of one
// of `kept`.
std::unique_ptr<PictureOutput> MakePictureOutput(const OutputOptions& options,
                                                 const AnalysisSettings& settings,
                                                 const EngineState& state,
                                                 const std::string& decimal_separator,
                                                 const ProtectedFiles& kept);

}  // namespace kelmarin
