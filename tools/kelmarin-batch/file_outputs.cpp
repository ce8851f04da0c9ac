// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/file_outputs.h"

#include "engine/quoted_excerpt.h"
#include "engine/run_settings.h"

namespace kelmarin {
namespace {

// The outputs whose statistics leave out what the options say, as a sentence names them.
std::string ViewsOf(const OutputOptions& options) {
    // With neither output asked for this also answers "the profiles", which does no harm: only
    // Notes reads the phrase, and only when flagged replicates are left out.
    if (options.details_file.empty()) return "the profiles";
    if (options.plots_directory.empty()) return "the details table";
    return "the details table and the profiles";
}

}  // namespace

// Builds the message from the same two options that decide which outputs the constructor makes,
// and gives an empty string when neither is set.
std::string OutputsWithheld(const OutputOptions& options) {
    std::string named;
    if (!options.details_file.empty())
        named = "the details table " + QuotedName(options.details_file);
    if (!options.plots_directory.empty()) {
        if (!named.empty()) named += " and ";
        named += "the pictures of " + QuotedName(options.plots_directory);
    }
    if (named.empty()) return {};
    // Both phrases start with "the", so replacing the first character capitalises whichever came
    // first. The empty case has to be gone by now, as there would be no character to replace.
    named[0] = 'T';
    // Only the table on its own is singular; the pictures, alone or after the table, take "were".
    const bool one = options.plots_directory.empty();
    return named + (one ? " was" : " were") +
           " not written, since a report could not be: a run writes no other output beside "
           "reports that are not all its own.";
}

FileOutputs::FileOutputs(const OutputOptions& options, const AnalysisSettings& settings,
                         const EngineState& state, const std::string& decimal_separator,
                         const ProtectedFiles& kept)
    : views_(ViewsOf(options)) {
    // An engaged left_out_ is what FileDone and Notes test to know that flagged replicates are
    // left out.
    if (options.leave_out_flagged) left_out_.emplace();
    // The pictures first: they create their directory, which may be where the table goes.
    if (!options.plots_directory.empty()) {
        // The result can be null, as in a build without plots, so the other methods test the
        // pointer and not the option.
        pictures_ = MakePictureOutput(options, settings, state, decimal_separator, kept);
    }
    // The run's own columns: those of a peak above a baseline when any analyte has one.
    if (!options.details_file.empty()) {
        details_.emplace(options.details_file, "details table",
                         *ConvertRunSettings(settings, decimal_separator).Quantities);
    }
}

void FileOutputs::FileDone(const FileRecord& record) {
    // Take runs even when there is no details table, because the sentences of Notes come from its
    // tallies. The reference may point into left_out_ and lasts only until the next Take, so it is
    // used up within this call.
    const FileRecord& shown = left_out_ ? left_out_->Take(record) : record;
    if (details_) details_->Add(shown, left_out_ ? FlaggedLeftOut::LeftOut() : LeaveOut{});
    if (pictures_) pictures_->FileDone(record);
}

void FileOutputs::Finish(bool completed) {
    // Kept for Notes, which gives nothing until Finish has been told that the run completed.
    completed_ = completed;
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

std::vector<std::string> FileOutputs::Notes() const {
    // After a run that stopped early the tallies cover only part of the files, so no sentence is
    // built from them.
    if (!left_out_ || !completed_) return {};
    return left_out_->Sentences(views_);
}

}  // namespace kelmarin
