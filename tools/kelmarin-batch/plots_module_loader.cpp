// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tool of a build with plots: the pictures live in the module kelmarin-batch-plots.so,
// loaded only when --plots asks for them, so that a run without pictures never loads Qt (which
// would take more memory than the whole analysis).
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "tools/kelmarin-batch/picture_output.h"

namespace kelmarin {
namespace {

constexpr const char* ModuleName = "kelmarin-batch-plots.so";

using Entry = PictureOutput* (*)(const OutputOptions&, const AnalysisSettings&, const EngineState&,
                                 const std::string&, const ProtectedFiles&);

// Pictures that cannot be drawn: the module is missing or broken.
class NoPictures final : public PictureOutput {
public:
    explicit NoPictures(std::string problem) : problems_{std::move(problem)} {}
    void FileDone(const FileRecord&) override {}
    void Finish(bool) override {}
    const std::vector<std::string>& Problems() const override { return problems_; }

private:
    std::vector<std::string> problems_;
};

// Beside the program in the build tree; in the library directory once installed.
std::vector<std::filesystem::path> ModulePlaces() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const auto directory = program.parent_path();
    return {directory / ModuleName, directory / KELMARIN_PLOTS_MODULE_DIR / ModuleName};
}

}  // namespace

bool PicturesAvailable() {
    return true;
}

std::unique_ptr<PictureOutput> MakePictureOutput(const OutputOptions& options,
                                                 const AnalysisSettings& settings,
                                                 const EngineState& state,
                                                 const std::string& decimal_separator,
                                                 const ProtectedFiles& kept) {
    std::string why = "it is in none of";
    for (const auto& place : ModulePlaces()) {
        if (!std::filesystem::exists(place)) {
            why += " '" + place.parent_path().lexically_normal().string() + "'";
            continue;
        }
        // Never closed: Qt stays loaded until the program ends.
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            why = dlerror();
            break;
        }
        const auto entry = reinterpret_cast<Entry>(dlsym(module, "KelmarinBatchPictures"));
        if (entry == nullptr) {
            why = dlerror();
            break;
        }
        return std::unique_ptr<PictureOutput>(
            entry(options, settings, state, decimal_separator, kept));
    }
    return std::make_unique<NoPictures>("Cannot load the plots (" + std::string(ModuleName) +
                                        "): " + why);
}

}  // namespace kelmarin
