// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of --plots, built as a module of its own (kelmarin-batch-plots.so) with Qt and
// QCustomPlot, so that the batch tool loads them only when it draws.
#include "tools/kelmarin-batch/picture_output.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/analytes.h"
#include "engine/output_file.h"
#include "engine/quoted_excerpt.h"
#include "engine/scan_analysis.h"
#include "engine/usable_cores.h"
#include "plots/plot_pictures.h"
#include "plots/profile_data.h"
#include "tools/kelmarin-batch/drawing_processes.h"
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

// The drawing program, beside this module wherever the module is.
std::string DrawingProgram() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&DrawingProgram), &info) == 0 ||
        info.dli_fname == nullptr)
        return "kelmarin-batch-draw";
    return (std::filesystem::path(info.dli_fname).parent_path() / "kelmarin-batch-draw").string();
}

// A picture of the run, drawn or not, on its way to its file.
struct Picture {
    std::string path;
    // Its PNG's bytes, once drawn.
    std::string png;
    // Why it cannot be written, or, without a path, a problem of the drawing processes.
    std::optional<std::string> problem;
    // A scan picture given to a drawing process, until it comes back.
    std::optional<std::uint64_t> ticket;
};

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
          }) {
        std::error_code error;
        std::filesystem::create_directories(directory_, error);
        if (error) {
            problems_.push_back("Cannot create the directory of the pictures " +
                                QuotedName(directory_) + ": " +
                                DirectoryProblem(directory_, error));
            usable_ = false;
        }
        // One job draws here, as the run goes; more draw in as many processes, up to one a core.
        const int processes = std::min(options.jobs, UsableCores());
        if (usable_ && processes > 1) drawing_.emplace(DrawingProgram(), processes);
    }

    // The analysis is taken here, whoever draws it: the state holds this file only until the
    // run goes on to the next.
    void FileDone(const FileRecord& record) override {
        if (!usable_) return;
        records_.push_back(record);
        if (!record.IsScan) return;
        const std::string path = directory_ + "/" + names_.For(record.Name);
        if (drawing_) {
            HandOver(path, record);
            return;
        }
        Deliver(Render(path,
                       [&](PlotPictures& pictures) { return pictures.ScanPng(Describe(record)); }));
    }

    // profile.png is oxygen's, as it has ever been; every other analyte with statistics gets a
    // profile of its own. They come after every scan picture, whoever drew those.
    void Finish(bool completed) override {
        if (!usable_) return;
        std::vector<Picture> profiles;
        if (completed) {
            // Drawn here while the processes draw the last scan pictures.
            if (drawing_) drawing_->SendAll();
            profiles.push_back(Render(
                directory_ + "/" + names_.Profile(),
                [&](PlotPictures& pictures) { return pictures.ProfilePng(records_, choice_); }));
            for (const Analyte& analyte : ProfileAnalytes(records_)) {
                if (analyte.IsOxygen) continue;
                profiles.push_back(Render(
                    directory_ + "/" + names_.ProfileOf(analyte.Name), [&](PlotPictures& pictures) {
                        return pictures.ProfilePng(records_, analyte.Name, choice_);
                    }));
            }
        }
        // A stopped run still writes the pictures of the files it has done.
        StopDrawing();
        for (const Picture& profile : profiles) Deliver(profile);
    }

    const std::vector<std::string>& Problems() const override { return problems_; }

private:
    ScanAnalysis Describe(const FileRecord& record) {
        FileRecord shown = record;
        shown.Analytes = ShownAnalytes(record);
        ScanAnalysis analysis = DescribeLastScan(state_, shown, settings_);
        // The rows of the peak table the run does not measure, which every scan picture names.
        analysis.PeakProblems = settings_.AnalyteProblems;
        return analysis;
    }

    // Gives the picture to a drawing process, and writes those that have come back, in the
    // order of the list: as far as anyone can see, the files are written as with one job.
    void HandOver(const std::string& path, const FileRecord& record) {
        Picture picture;
        picture.path = path;
        try {
            const ScanAnalysis analysis = Describe(record);
            picture.ticket = drawing_->Draw(analysis);
            if (!picture.ticket) {
                // No process is left to draw: the rest are drawn here, after those given out.
                StopDrawing();
                Deliver(Render(path,
                               [&](PlotPictures& pictures) { return pictures.ScanPng(analysis); }));
                return;
            }
        } catch (const std::exception& error) {
            picture.problem = CannotDraw(path, error.what());
        }
        waiting_.push_back(std::move(picture));
        Collect(false);
    }

    // Writes the pictures that have come back, as far as the list's order allows; with
    // `everything`, waits for every one given out.
    void Collect(bool everything) {
        for (;;) {
            for (DrawingProcesses::Drawn& drawn : drawing_->Take(everything && Waiting())) {
                const auto taken = std::find_if(
                    waiting_.begin(), waiting_.end(),
                    [&](const Picture& picture) { return picture.ticket == drawn.ticket; });
                if (taken == waiting_.end()) continue;
                taken->ticket.reset();
                if (drawn.ok) {
                    taken->png = std::move(drawn.bytes);
                } else {
                    taken->problem = CannotDraw(taken->path, drawn.bytes);
                }
            }
            for (std::string& problem : drawing_->TakeProblems())
                waiting_.push_back({{}, {}, std::move(problem), {}});
            while (!waiting_.empty() && !waiting_.front().ticket) {
                Deliver(waiting_.front());
                waiting_.pop_front();
            }
            if (!everything || !Waiting()) return;
        }
    }

    bool Waiting() const {
        return std::any_of(waiting_.begin(), waiting_.end(),
                           [](const Picture& picture) { return picture.ticket.has_value(); });
    }

    // Writes every picture given out, ends the drawing processes and says how they ended.
    void StopDrawing() {
        if (!drawing_) return;
        Collect(true);
        drawing_->Close();
        for (std::string& problem : drawing_->TakeProblems())
            problems_.push_back(std::move(problem));
        drawing_.reset();
    }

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

    static std::string CannotDraw(const std::string& path, const std::string& why) {
        return "Cannot draw the picture " + QuotedName(path) + ": " + why;
    }

    // Draws one picture here; a failure is kept, and the run goes on.
    template <class Drawing>
    Picture Render(const std::string& path, Drawing&& drawing) {
        Picture picture;
        picture.path = path;
        try {
            if (pictures_ == nullptr) pictures_ = std::make_unique<PlotPictures>();
            picture.png = drawing(*pictures_);
        } catch (const std::exception& error) {
            picture.problem = CannotDraw(path, error.what());
        }
        return picture;
    }

    // Writes the picture, or keeps why it cannot be.
    void Deliver(const Picture& picture) {
        if (picture.problem) {
            problems_.push_back(*picture.problem);
            return;
        }
        OutputFile file("picture");
        if (!file.Open(picture.path) || !file.Write(picture.png) || !file.Commit())
            problems_.push_back(*file.Problem());
    }

    std::string directory_;
    ProfileChoice choice_;
    bool usable_ = true;
    RunSettings settings_;
    const EngineState& state_;
    PictureNames names_;
    std::shared_ptr<const std::vector<Analyte>> shown_analytes_;
    // Started at the first picture drawn here: a run without scan files starts no Qt, and a
    // run with more than one job starts it for the profiles only.
    std::unique_ptr<PlotPictures> pictures_;
    // With more than one job, until the last scan picture has come back.
    std::optional<DrawingProcesses> drawing_;
    // The scan pictures given out and the problems of the drawing processes, in the order they
    // are said: each is written once everything before it has come back.
    std::deque<Picture> waiting_;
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
