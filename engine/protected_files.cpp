// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/protected_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "engine/output_names.h"
#include "engine/quoted_excerpt.h"

namespace kelmarin {
namespace {

// Keeps the set of files an output must not overwrite and tells whether a path leads to one of
// them. Add and Match both try stat() first, which follows symbolic links, so device and inode
// identify an existing file under any spelling. Names are compared as exact strings, so both sides
// pass through NormalName, which resolves what exists of the path and falls back to a purely
// lexical form on error. OfRun fills the set from a run's settings, and RefusalToSave turns a
// match into a message.
std::string NormalName(const std::string& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    if (error) return path;
    const auto normal = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : normal.string();
}

}  // namespace

// Only a file that does not exist is kept by name: an existing one is found by its inode
// whatever it is called, and naming every file of a long list would cost a walk of its path.
void ProtectedFiles::Add(const std::string& path, const std::string& what) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // emplace keeps the first description when two paths reach one inode, so in OfRun a
        // report, added first, keeps its text over a listed file.
        files_.emplace(std::make_pair(info.st_dev, info.st_ino), what);
    } else {
        names_.emplace(NormalName(path), what);
    }
}

std::optional<std::string> ProtectedFiles::Match(const std::string& path) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        const auto file = files_.find({info.st_dev, info.st_ino});
        if (file != files_.end()) return file->second;
    }
    // Reached even when stat() succeeded: a file absent at Add may have been created since, and is
    // then known by name alone.
    if (names_.empty()) return std::nullopt;
    const auto name = names_.find(NormalName(path));
    if (name != names_.end()) return name->second;
    return std::nullopt;
}

std::optional<std::string> ProtectedFiles::RefusalToSave(const std::string& path,
                                                         const std::string& output) const {
    const std::optional<std::string> taken = Match(path);
    if (!taken) return std::nullopt;
    return "The " + output + " was not saved: " + QuotedName(path) + " is " + *taken +
           ", which a " + output + " never replaces";
}

ProtectedFiles ProtectedFiles::OfRun(const AnalysisSettings& settings) {
    ProtectedFiles files;
    const std::string directory = settings.Directory + "/";
    files.Add(directory + SummaryReportName,
              "the summary report " + QuotedName(directory + SummaryReportName));
    files.Add(directory + PlotReportName,
              "the plot report " + QuotedName(directory + PlotReportName));
    files.Add(directory + PeaksTableName,
              "the peaks table " + QuotedName(directory + PeaksTableName));
    for (const std::string& name : settings.FileNames) {
        files.Add(directory + name, "the listed file " + QuotedName(name));
    }
    return files;
}

}  // namespace kelmarin
