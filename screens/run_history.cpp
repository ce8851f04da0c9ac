// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/run_history.h"

#include <algorithm>

namespace kelmarin {

std::optional<RunFile> RunHistory::FileOfLine(qint64 line) const {
    // The line belongs to the latest run that began at or before it: a run that handed over
    // nothing begins where the next one does.
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), line,
                         [](qint64 number, const KeptRun& run) { return number < run.FirstLine; });
    if (after == runs_.begin()) return std::nullopt;
    const auto run = std::prev(after);
    const qint64 index = line - run->FirstLine;
    if (index >= static_cast<qint64>(run->Settings.Texts.FileNames.size())) return std::nullopt;
    return RunFile{&*run, static_cast<int>(run - runs_.begin()) + 1,
                   static_cast<std::size_t>(index)};
}

std::optional<RunFile> RunHistory::FileOfLatestRun(const std::string& name) const {
    if (runs_.empty()) return std::nullopt;
    const std::vector<std::string>& names = runs_.back().Settings.Texts.FileNames;
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return std::nullopt;
    return RunFile{&runs_.back(), static_cast<int>(runs_.size()),
                   static_cast<std::size_t>(found - names.begin())};
}

}  // namespace kelmarin
