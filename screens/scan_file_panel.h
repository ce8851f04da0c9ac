// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scan plot panel of the viewer and the plot window, which analyses its file itself with an
// engine state of its own: never the run's, which a run in progress writes.

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/run_settings.h"
#include "plots/scan_plot_panel.h"

namespace kelmarin {

// A scan plot with its buttons that reads and analyses the file it shows, with an engine state
// of its own, allocated once: never the run's, which a run in progress may be writing. A
// picture that cannot be saved is named in the program's error box.
class ScanFilePanel : public ScanPlotPanel {
    Q_OBJECT

public:
    explicit ScanFilePanel(QWidget* parent = nullptr);

    // Shows the file at `path` analysed with `settings` as a run analyses it: a setting that
    // does not convert is named instead of the measurement. Returns whether the file reads as a
    // scan file. Raises nothing: whatever goes wrong is said in the plot.
    bool ShowFile(const std::string& path, const RunSettings& settings) noexcept;

private:
    bool ShowAnalysed(const std::string& path, const RunSettings& settings);

    std::unique_ptr<EngineState> state_;
};

}  // namespace kelmarin
