// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/output_places.h"

#include "engine/quoted_excerpt.h"

namespace kelmarin {

// Collects the files the outputs must not replace and refuses a details table that matches one.
// Match has to come before Add, or the table would be compared with itself; adding it afterwards
// protects it from the pictures. With neither output asked for, the collection is default-made.
std::variant<ProtectedFiles, UsageError> PlaceOutputs(const OutputOptions& options,
                                                      const AnalysisSettings& settings) {
    if (options.details_file.empty() && options.plots_directory.empty()) return ProtectedFiles();
    ProtectedFiles files = ProtectedFiles::OfRun(settings);
    if (options.details_file.empty()) return files;
    if (const auto taken = files.Match(options.details_file)) {
        return UsageError{"--details " + QuotedName(options.details_file) + " is " + *taken +
                          ": the run never writes over what it reads or reports"};
    }
    files.Add(options.details_file, "the details table " + QuotedName(options.details_file));
    return files;
}

}  // namespace kelmarin
