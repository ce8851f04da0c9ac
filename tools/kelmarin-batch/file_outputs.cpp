// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/file_outputs.h"

namespace kelmarin {

FileOutputs::FileOutputs(const OutputOptions& options, const AnalysisSettings& settings,
                         const EngineState& state, const std::string& decimal_separator,
                         const ProtectedFiles& kept) {
    if (!options.details_file.empty()) details_.emplace(options.details_file, "details table");
    if (!options.plots_directory.empty()) {
        pictures_ = MakePictureOutput(options, settings, state, decimal_separator, kept);
    }
}

void FileOutputs::FileDone(const FileRecord& record) {
    if (details_) details_->Add(record);
    if (pictures_) pictures_->FileDone(record);
}

void FileOutputs::Finish(bool completed) {
    if (details_) details_->Close(completed);
    if (pictures_) pictures_->Finish(completed);
}

std::vector<std::string> FileOutputs::Problems() const {
    std::vector<std::string> problems;
    if (details_) problems = details_->Problems();
    if (pictures_) {
        const auto& more = pictures_->Problems();
        problems.insert(problems.end(), more.begin(), more.end());
    }
    return problems;
}

}  // namespace kelmarin
