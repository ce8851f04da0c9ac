// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a run ended: whether it went through, why it stopped, and what it has to say.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/quality_flags.h"
#include "engine/scan_settings.h"

namespace kelmarin {

// The flag sentences a run keeps; the flags columns of the peaks table name every one.
inline constexpr std::size_t MaxKeptFlagWarnings = 1000;

struct RunOutcome {
    // The run went through every file and appended its closing lines.
    bool completed = false;
    // Why the run stopped early, when it did.
    std::string failure;
    // The setting whose text is not a number stopped it, when one did.
    std::optional<SettingName> unconverted_setting;
    // It stopped early because its stop request was made.
    bool stopped = false;
    // The files it went through, from the start of the list.
    int files_done = 0;
    // Reports that could not be created or written completely, and why; then the peaks table,
    // when it could not be, or was not, written.
    std::vector<std::string> report_problems;
    // A report could not be opened or emptied at the start, so the run wrote no other output
    // and never called RunEnvironment::reports_locked: nothing stands beside reports that hold
    // an earlier run's lines, or none, as if it agreed with them.
    bool outputs_withheld = false;
    // Listed files that could not be read, and why. Each one was taken as not a scan file, so
    // its results are missing from the reports.
    std::vector<std::string> file_problems;
    // What scan files held that their measurement left out (a data section ended by a word that
    // is not a number, points beyond the arrays) or that makes it doubtful (a file that changed
    // while it was read), one sentence each naming the file, and an earlier run's peaks table
    // removed, or left, beside this run's reports. They change no result.
    std::vector<std::string> warnings;
    // Ticked rows of the peak table the run could not measure, and calibrations it could not
    // take, one sentence each naming the row. The run went on without them.
    std::vector<std::string> setting_problems;
    // Flags of the run's settings: replicate and omit counts that leave no statistics.
    QualityFlags flags;
    // The flags the run found, one sentence each in list order: the settings', then each
    // flagged scan file's and each flagged sample's, up to MaxKeptFlagWarnings of them, so that
    // a campaign of flagged files takes no memory per file. They change no result.
    std::vector<std::string> flag_warnings;
    // The flagged files and samples beyond those; the peaks table's flag columns name them all.
    int flag_warnings_not_kept = 0;

    bool Succeeded() const { return completed && report_problems.empty() && file_problems.empty(); }
};

}  // namespace kelmarin
