// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The runs the review screen started, kept so that a double-click on a result line or a name can
// plot that file as its run analysed it.

#include <QtGlobal>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_settings.h"

namespace kelmarin {

// What the review screen keeps of a run it started, so that any file of it can be shown again
// as the run analysed it: the settings taken and converted at RUN (directory and names
// included), and the number of the run's first result line among all the lines appended to the
// memo (ResultList numbers them).
struct KeptRun {
    RunSettings Settings;
    qint64 FirstLine = 0;
};

// A file of a kept run; valid until the next run is added.
struct RunFile {
    const KeptRun* Run = nullptr;
    // The run's number, from 1, and the file's place in its list, from 0.
    int RunNumber = 0;
    std::size_t Index = 0;

    const std::string& Name() const { return Run->Settings.Texts.FileNames[Index]; }
    // Where the run read it.
    std::string Path() const { return Run->Settings.Texts.Directory + "/" + Name(); }
};

// The runs of the review screen, first to last. Every run hands over one result line per file
// it goes through, in the list's order, and then " " and "Job Complete"; a run that stops early
// hands over fewer, and the next run's lines follow.
class RunHistory {
public:
    void Add(KeptRun run) { runs_.push_back(std::move(run)); }
    // The run added last; none before the first.
    const KeptRun* Latest() const { return runs_.empty() ? nullptr : &runs_.back(); }

    // The file whose result line has the number `line`: none for a closing line, or for a number
    // no run handed over.
    std::optional<RunFile> FileOfLine(qint64 line) const;
    // The file of the latest run listed as `name` (its first place, when listed twice: the same
    // file); none when there is no run or the latest did not list it.
    std::optional<RunFile> FileOfLatestRun(const std::string& name) const;

private:
    std::vector<KeptRun> runs_;
};

}  // namespace kelmarin
