// SPDX-License-Identifier: GPL-3.0-or-later
// The bundled samples analysed with two sets of settings, compared byte for byte with reports
// and result lines made by the independent model in tests/reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> SampleNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(KELMARIN_SAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".txt" && name != SummaryReportName &&
            name != PlotReportName) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs from the parent of a copy of the samples, so that the directory echoed in the header is
// the same relative text as in the expected reports.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const fs::path& path) : previous_(fs::current_path()) {
        fs::current_path(path);
    }
    ~WorkingDirectory() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

struct GoldenCase {
    std::string name;
    std::string replicates;
    std::string omit;
    std::string smoothing;
};

TEST(GoldenRun, SamplesGiveTheExpectedReports) {
    const std::vector<GoldenCase> cases = {
        {"defaults", "3", " 1", "9"},
        {"pairs", "2", "0", "25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir work;
        fs::copy(KELMARIN_SAMPLES_DIR, work.path() / "samples");
        WorkingDirectory inside(work.path());

        AnalysisSettings settings;
        settings.Directory = "samples";
        settings.FileNames = SampleNames();
        settings.ReplicatesText = c.replicates;
        settings.OmitText = c.omit;
        settings.SmoothingText = c.smoothing;
        RunEnvironment environment;
        environment.time_of_day = [] { return std::string("12:00:00"); };
        test_support::LineCollector sink;
        auto state = std::make_unique<EngineState>();
        ASSERT_TRUE(RunBatch(settings, sink, *state, environment).Succeeded());

        const fs::path golden = fs::path(KELMARIN_GOLDEN_DIR) / c.name;
        std::string lines;
        for (const auto& line : sink.lines) lines += line + "\n";
        EXPECT_EQ(lines, ReadFile(golden / "result-lines.txt"));
        EXPECT_EQ(ReadFile("samples/KelmarinSummary.txt"),
                  ReadFile(golden / "KelmarinSummary.txt"));
        EXPECT_EQ(ReadFile("samples/KelmarinPlot.txt"), ReadFile(golden / "KelmarinPlot.txt"));
    }
}

}  // namespace
}  // namespace kelmarin
