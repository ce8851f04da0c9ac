// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/scan_file_panel.h"

#include <exception>

#include "engine/protected_files.h"
#include "engine/quoted_excerpt.h"
#include "engine/scan_analysis.h"
#include "framework/error_box.h"
#include "framework/file_name_text.h"
#include "plots/plot_saving.h"

namespace kelmarin {

ScanFilePanel::ScanFilePanel(QWidget* parent)
    : ScanPlotPanel(parent), state_(std::make_unique<EngineState>()) {
    Buttons()->SetErrorReporter(ShowErrorBox);
}

bool ScanFilePanel::ShowFile(const std::string& path, const AnalysisSettings& settings,
                             std::string_view decimal_separator) noexcept {
    try {
        // A picture is never saved over the file it shows, nor over a file or report of the run
        // it shows it from (the viewer's settings name no run).
        Buttons()->SetProtectedFiles([path, settings] {
            ProtectedFiles files =
                settings.Directory.empty() ? ProtectedFiles() : ProtectedFiles::OfRun(settings);
            files.Add(path, "the plotted file " + QuotedName(path));
            return files;
        });
        Buttons()->SetSuggestedName([name = PictureNameBeside(FileNameText(
                                         QByteArray::fromStdString(path)))] { return name; });
        return ShowAnalysed(path, settings, decimal_separator);
    } catch (...) {
        return false;
    }
}

bool ScanFilePanel::ShowAnalysed(const std::string& path, const AnalysisSettings& settings,
                                 std::string_view decimal_separator) {
    ScanAnalysis analysis;
    try {
        analysis = AnalyseScanFile(path, settings, decimal_separator, *state_);
    } catch (const std::exception& error) {
        // Out of memory, most likely: said as a file that could not be read.
        analysis = ScanAnalysis{};
        analysis.ReadProblem = error.what();
    }
    ShowAnalysis(analysis);
    return analysis.IsScan;
}

}  // namespace kelmarin
