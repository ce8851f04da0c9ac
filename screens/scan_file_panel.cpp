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

bool ScanFilePanel::ShowFile(const std::string& path, const RunSettings& settings) noexcept {
    try {
        // A picture is never saved over the file it shows, nor over a file or report of the run
        // it shows it from (the viewer's settings name no run).
        Buttons()->SetProtectedFiles([path, texts = settings.Texts] {
            ProtectedFiles files =
                texts.Directory.empty() ? ProtectedFiles() : ProtectedFiles::OfRun(texts);
            files.Add(path, "the plotted file " + QuotedName(path));
            return files;
        });
        Buttons()->SetSuggestedName([name = PictureNameBeside(FileNameText(
                                         QByteArray::fromStdString(path)))] { return name; });
        return ShowAnalysed(path, settings);
    } catch (...) {
        return false;
    }
}

bool ScanFilePanel::ShowAnalysed(const std::string& path, const RunSettings& settings) {
    ScanAnalysis analysis;
    try {
        analysis = AnalyseScanFile(path, settings, *state_);
    } catch (const std::exception& error) {
        // Out of memory, most likely: said as a file that could not be read.
        analysis = ScanAnalysis{};
        analysis.ReadProblem = error.what();
    }
    ShowAnalysis(analysis);
    return analysis.IsScan;
}

}  // namespace kelmarin
