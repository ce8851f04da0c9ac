// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The files an output must never replace, a run's listed files and its reports, recognised by
// any name that reaches them.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/analysis_settings.h"

namespace kelmarin {

// Files that an output must never replace: those a run reads and the reports it writes. A
// file that exists is known by its device and inode, so that another spelling of its name, a
// hard link or a symbolic link to it is recognised; one that does not exist yet by its name,
// made absolute with its directories' links resolved.
class ProtectedFiles {
public:
    // `what` says in a message what the file is, such as "the listed file 'a.txt'".
    void Add(const std::string& path, const std::string& what);
    // What `path` would overwrite, or nothing when it is none of the protected files.
    std::optional<std::string> Match(const std::string& path) const;
    // Why a saved `output` ("table", "picture") must not be written at `path`, in a sentence for
    // the user; nothing when it may.
    std::optional<std::string> RefusalToSave(const std::string& path,
                                             const std::string& output) const;

    // The listed files of a run and its two reports.
    static ProtectedFiles OfRun(const AnalysisSettings& settings);

private:
    std::map<std::pair<dev_t, ino_t>, std::string> files_;
    std::map<std::string, std::string> names_;
};

}  // namespace kelmarin
