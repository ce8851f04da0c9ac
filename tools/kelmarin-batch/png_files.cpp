// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of --plots, built as a module of its own (kelmarin-batch-plots.so) with Qt and
// QCustomPlot, so that the batch tool loads them only when it draws.
#include "tools/kelmarin-batch/picture_output.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/scan_analysis.h"
#include "engine/system_error_text.h"
#include "plots/plot_pictures.h"
#include "tools/kelmarin-batch/picture_names.h"

namespace kelmarin {
namespace {

class PngFiles final : public PictureOutput {
public:
    PngFiles(const std::string& directory, const AnalysisSettings& settings,
             const EngineState& state, const std::string& decimal_separator)
        : directory_(directory),
          settings_(settings),
          state_(state),
          decimal_separator_(decimal_separator) {
        std::error_code error;
        std::filesystem::create_directories(directory_, error);
        if (error) {
            problems_.push_back("Cannot create the directory of the pictures '" + directory_ +
                                "': " + error.message());
            usable_ = false;
        }
    }

    void FileDone(const FileRecord& record) override {
        if (!usable_) return;
        if (record.Statistics) completed_samples_.push_back(record);
        if (!record.IsScan) return;
        Draw(names_.For(record.Name), [&](PlotPictures& pictures) {
            return pictures.ScanPng(DescribeLastScan(state_, settings_, decimal_separator_));
        });
    }

    void Finish(bool completed) override {
        if (!completed || !usable_) return;
        Draw(std::string(ProfilePictureName),
             [&](PlotPictures& pictures) { return pictures.ProfilePng(completed_samples_); });
    }

    const std::vector<std::string>& Problems() const override { return problems_; }

private:
    // Draws one picture and writes it; a failure is kept, and the run goes on.
    template <class Drawing>
    void Draw(const std::string& name, Drawing&& drawing) {
        const std::string path = directory_ + "/" + name;
        try {
            if (pictures_ == nullptr) pictures_ = std::make_unique<PlotPictures>();
            Write(path, drawing(*pictures_));
        } catch (const std::exception& error) {
            problems_.push_back("Cannot draw the picture '" + path + "': " + error.what());
        }
    }

    void Write(const std::string& path, const std::string& png) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        bool written =
            file != nullptr && std::fwrite(png.data(), 1, png.size(), file) == png.size();
        if (file != nullptr) written = std::fclose(file) == 0 && written;
        if (!written) {
            problems_.push_back("Cannot write the picture '" + path +
                                "': " + SystemErrorText(errno));
        }
    }

    std::string directory_;
    bool usable_ = true;
    const AnalysisSettings& settings_;
    const EngineState& state_;
    std::string decimal_separator_;
    PictureNames names_;
    // Started at the first picture: a run without scan files starts no Qt.
    std::unique_ptr<PlotPictures> pictures_;
    // The records that carry a sample's statistics, for the profile.
    std::vector<FileRecord> completed_samples_;
    std::vector<std::string> problems_;
};

}  // namespace
}  // namespace kelmarin

// The one entry of the plots module, which the batch tool loads only for --plots.
extern "C" kelmarin::PictureOutput* KelmarinBatchPictures(
    const std::string& directory, const kelmarin::AnalysisSettings& settings,
    const kelmarin::EngineState& state, const std::string& decimal_separator) {
    return new kelmarin::PngFiles(directory, settings, state, decimal_separator);
}
