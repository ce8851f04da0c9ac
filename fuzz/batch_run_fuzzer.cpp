// SPDX-License-Identifier: GPL-3.0-or-later
// A whole run over up to three files in a directory, reports included, on the run's own thread
// and again on worker threads, which must give the same bytes. Input: the replicates,
// omit and smoothing texts, the oxygen box ("0" or nothing for clear), the Vi and Vf texts and
// the decimal separator, one a line, then the files' bytes, separated by FileBreak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/batch_run.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace kelmarin;
using fuzzing::Require;

constexpr std::string_view FileBreak = "\n=====\n";
constexpr int MostFiles = 3;
constexpr std::string_view Title = "Kelmarin Summary Analysis (V 1.01)";
constexpr std::string_view LineEnd = "\r\n";

// One directory for the life of the process; each input rewrites the files it names.
class RunDirectory {
public:
    RunDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmarin-fuzz-XXXXXX");
        Require(::mkdtemp(pattern.data()) != nullptr, "cannot create the run directory");
        path_ = pattern;
    }
    ~RunDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::string Write(int index, std::string_view bytes) const {
        const std::string name = "scan" + std::to_string(index) + ".txt";
        std::ofstream(path_ / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return name;
    }
    std::string Read(std::string_view name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

class Lines final : public ResultSink {
public:
    void AppendLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

std::size_t Count(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A completed run ends the result list with its closing lines, after one line per file, and
// leaves a summary report of whole lines: its header and one line per scan file.
void CheckCompletedRun(const RunOutcome& outcome, const Lines& sink, int files,
                       const std::string& summary, const std::string& plot) {
    Require(outcome.failure.empty(), "a completed run reports a failure");
    Require(sink.lines.size() == static_cast<std::size_t>(files) + 2,
            "a completed run has not one result line per file");
    Require(sink.lines[sink.lines.size() - 2] == " " && sink.lines.back() == "Job Complete",
            "a completed run lacks its closing lines");
    if (!outcome.report_problems.empty()) return;
    Require(summary.starts_with(Title), "the summary report does not start with its title");
    Require(summary.ends_with(LineEnd), "the summary report ends inside a line");
    Require(plot.empty() || plot.ends_with(LineEnd), "the plot report ends inside a line");
    std::size_t scan_files = 0;
    for (std::size_t i = 0; i + 2 < sink.lines.size(); ++i) {
        if (sink.lines[i] != NotScanDataFile) ++scan_files;
    }
    // The line of dashes that ends the header; an echoed setting may hold dashes too, but never
    // at the start of a line.
    const std::string rule = "\n" + std::string(90, '-') + std::string(LineEnd);
    const auto body = summary.find(rule);
    Require(body != std::string::npos, "the summary report has no header");
    Require(Count(std::string_view(summary).substr(body), LineEnd) == scan_files + 1,
            "the summary report has not one line per scan file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const RunDirectory directory;
    static auto* const state = new EngineState;
    static auto* const parallel_state = new EngineState;

    fuzzing::FuzzInput input(data, size);
    AnalysisSettings settings;
    settings.Directory = directory.Path();
    settings.ReplicatesText = input.TakeLine();
    settings.OmitText = input.TakeLine();
    settings.SmoothingText = input.TakeLine();
    const std::string_view oxygen = input.TakeLine();
    settings.OxygenChecked = !(oxygen.empty() || oxygen == "0");
    settings.ViText = input.TakeLine();
    settings.VfText = input.TakeLine();
    RunEnvironment environment;
    environment.decimal_separator = fuzzing::LocaleSeparator(input.TakeLine());
    environment.time_of_day = [] { return std::string("12:00:00"); };
    for (int index = 0; index < MostFiles && !input.Rest().empty(); ++index) {
        settings.FileNames.push_back(directory.Write(index, input.TakeUntil(FileBreak)));
    }

    Lines sink;
    settings.Jobs = 1;
    const RunOutcome outcome = RunBatch(settings, sink, *state, environment);
    Require(outcome.completed || !outcome.failure.empty(), "a run stopped without a reason");
    const std::string summary = directory.Read(SummaryReportName);
    const std::string plot = directory.Read(PlotReportName);
    if (outcome.completed) {
        CheckCompletedRun(outcome, sink, static_cast<int>(settings.FileNames.size()), summary,
                          plot);
    }

    // The same run with the files analysed on worker threads, from a state of its own that
    // has seen the same inputs.
    Lines parallel_sink;
    settings.Jobs = 2;
    const RunOutcome parallel = RunBatch(settings, parallel_sink, *parallel_state, environment);
    Require(parallel_sink.lines == sink.lines, "worker threads changed the result lines");
    Require(parallel.completed == outcome.completed && parallel.failure == outcome.failure &&
                parallel.files_done == outcome.files_done &&
                parallel.file_problems == outcome.file_problems &&
                parallel.warnings == outcome.warnings && parallel.flags == outcome.flags &&
                parallel.flag_warnings == outcome.flag_warnings,
            "worker threads changed the outcome");
    Require(directory.Read(SummaryReportName) == summary && directory.Read(PlotReportName) == plot,
            "worker threads changed the reports");
    return 0;
}
