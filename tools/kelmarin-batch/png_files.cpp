// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of --plots, built as a module of its own (kelmarin-batch-plots.so) with Qt and
// QCustomPlot, so that the batch tool loads them only when it draws.
#include "tools/kelmarin-batch/picture_output.h"

#include <sys/stat.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/analytes.h"
#include "engine/output_file.h"
#include "engine/quoted_excerpt.h"
#include "engine/scan_analysis.h"
#include "plots/plot_pictures.h"
#include "plots/profile_data.h"
#include "tools/kelmarin-batch/picture_names.h"

namespace kelmarin {
namespace {

// create_directories says only "File exists" for a link whose target is missing.
std::string DirectoryProblem(const std::string& directory, const std::error_code& error) {
    struct stat named {};
    struct stat target {};
    if (::lstat(directory.c_str(), &named) == 0 && S_ISLNK(named.st_mode) &&
        ::stat(directory.c_str(), &target) != 0) {
        return "it is a symbolic link to a place that does not exist";
    }
    return error.message();
}

// The option's words are checked where the command line is read: anything else is the default.
ProfileChoice ChoiceOf(const OutputOptions& options) {
    ProfileChoice choice;
    choice.LeaveOutFlagged = options.leave_out_flagged;
    if (options.profile_along == "aux1") choice.Along = ProfileAxis::Aux1;
    if (options.profile_along == "aux2") choice.Along = ProfileAxis::Aux2;
    if (options.profile_along == "sample") choice.Along = ProfileAxis::Sample;
    return choice;
}

class PngFiles final : public PictureOutput {
public:
    PngFiles(const OutputOptions& options, const AnalysisSettings& settings,
             const EngineState& state, const std::string& decimal_separator,
             const ProtectedFiles& kept)
        : directory_(options.plots_directory),
          choice_(ChoiceOf(options)),
          // Converted once, as the run converts them, for every picture.
          settings_(ConvertRunSettings(settings, decimal_separator)),
          state_(state),
          // A copy: the names are asked for until the last picture, whoever made `kept`.
          names_([this, kept](const std::string& name) {
              return kept.Match(directory_ + "/" + name).has_value();
          }),
          row_problems_(settings_.AnalyteProblems) {
        std::error_code error;
        std::filesystem::create_directories(directory_, error);
        if (error) {
            problems_.push_back("Cannot create the directory of the pictures " +
                                QuotedName(directory_) + ": " +
                                DirectoryProblem(directory_, error));
            usable_ = false;
        }
    }

    void FileDone(const FileRecord& record) override {
        if (!usable_) return;
        records_.push_back(record);
        if (!record.IsScan) return;
        Draw(names_.For(record.Name), [&](PlotPictures& pictures) {
            FileRecord shown = record;
            shown.Analytes = ShownAnalytes(record);
            ScanAnalysis analysis = DescribeLastScan(state_, shown, settings_);
            analysis.PeakProblems = row_problems_;
            return pictures.ScanPng(analysis);
        });
    }

    // profile.png is oxygen's, as it has ever been; every other analyte with statistics gets a
    // profile of its own.
    void Finish(bool completed) override {
        if (!completed || !usable_) return;
        Draw(names_.Profile(),
             [&](PlotPictures& pictures) { return pictures.ProfilePng(records_, choice_); });
        for (const Analyte& analyte : ProfileAnalytes(records_)) {
            if (analyte.IsOxygen) continue;
            Draw(names_.ProfileOf(analyte.Name), [&](PlotPictures& pictures) {
                return pictures.ProfilePng(records_, analyte.Name, choice_);
            });
        }
    }

    const std::vector<std::string>& Problems() const override { return problems_; }

private:
    // The run's analytes as its pictures name them. Every window, legend entry and label of a
    // scan picture names its analyte: cut as the profiles' names are, once for the run, a
    // picture of a run with names of any length costs what any other does to draw.
    std::shared_ptr<const std::vector<Analyte>> ShownAnalytes(const FileRecord& record) {
        if (!shown_analytes_ && record.Analytes) {
            std::vector<Analyte> analytes = *record.Analytes;
            for (Analyte& analyte : analytes) analyte.Name = ShownName(analyte.Name);
            shown_analytes_ = std::make_shared<const std::vector<Analyte>>(std::move(analytes));
        }
        return shown_analytes_;
    }

    // Draws one picture and writes it; a failure is kept, and the run goes on.
    template <class Drawing>
    void Draw(const std::string& name, Drawing&& drawing) {
        const std::string path = directory_ + "/" + name;
        try {
            if (pictures_ == nullptr) pictures_ = std::make_unique<PlotPictures>();
            Write(path, drawing(*pictures_));
        } catch (const std::exception& error) {
            problems_.push_back("Cannot draw the picture " + QuotedName(path) + ": " +
                                error.what());
        }
    }

    void Write(const std::string& path, const std::string& png) {
        OutputFile file("picture");
        if (!file.Open(path) || !file.Write(png) || !file.Commit())
            problems_.push_back(*file.Problem());
    }

    std::string directory_;
    ProfileChoice choice_;
    bool usable_ = true;
    RunSettings settings_;
    const EngineState& state_;
    PictureNames names_;
    // The rows of the peak table the run does not measure, which every scan picture names.
    std::vector<std::string> row_problems_;
    std::shared_ptr<const std::vector<Analyte>> shown_analytes_;
    // Started at the first picture: a run without scan files starts no Qt.
    std::unique_ptr<PlotPictures> pictures_;
    // Every listed file's record, in list order: a profile that leaves flagged replicates out
    // recounts its samples from them.
    std::vector<FileRecord> records_;
    std::vector<std::string> problems_;
};

}  // namespace
}  // namespace kelmarin

// The one entry of the plots module, which the batch tool loads only for --plots.
extern "C" kelmarin::PictureOutput* KelmarinBatchPictures(
    const kelmarin::OutputOptions& options, const kelmarin::AnalysisSettings& settings,
    const kelmarin::EngineState& state, const std::string& decimal_separator,
    const kelmarin::ProtectedFiles& kept) {
    return new kelmarin::PngFiles(options, settings, state, decimal_separator, kept);
}
