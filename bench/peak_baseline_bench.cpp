// SPDX-License-Identifier: GPL-3.0-or-later
// kelmarin_peak_baseline_bench: what measuring oxygen above an exponential baseline costs. The
// batch tool with --jobs 1 on the first 500 scans of the corpus, with and without
// --baseline O2:exponential, side by side in rounds (the order turning from round to round).
// Prints the median of each round's ratio next to its goal; never fails because of a figure.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "bench/median.h"
#include "bench/scan_corpus.h"

namespace {

using kelmarin::bench::Median;
using kelmarin::bench::WriteList;

using kelmarin::bench::ChildFigures;

constexpr int Rounds = 7;
constexpr std::size_t Scans = 500;

ChildFigures RunTool(const std::string& directory, const std::string& list, bool baseline) {
    std::vector<std::string> arguments = {
        KELMARIN_BATCH_TOOL, "--quiet", "--jobs", "1", "--dir", directory, "--files-from", list};
    if (baseline) arguments.insert(arguments.end(), {"--baseline", "O2:exponential"});
    const ChildFigures figures = kelmarin::bench::RunChild(arguments);
    if (!figures.ran || figures.exit_status != 0)
        throw std::runtime_error(std::string("kelmarin-batch") +
                                 (baseline ? " --baseline O2:exponential" : "") +
                                 " failed with status " + std::to_string(figures.exit_status) +
                                 "; run it by hand on " + directory + " to see why");
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : kelmarin::bench::DefaultCorpusRoot();
    try {
        const kelmarin::bench::Corpus corpus = kelmarin::bench::PrepareCorpus(root);
        const std::vector<std::string> names(corpus.scan_names.begin(),
                                             corpus.scan_names.begin() + Scans);
        const std::string list = WriteList(corpus.root + "/baseline.list", names);
        // Once each first, to bring the files into the cache.
        RunTool(corpus.scan_directory, list, false);
        RunTool(corpus.scan_directory, list, true);
        std::vector<double> plain_times, baseline_times, ratios, cpu_ratios;
        for (int round = 0; round < Rounds; ++round) {
            ChildFigures plain, baseline;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn + round) % 2 == 0)
                    plain = RunTool(corpus.scan_directory, list, false);
                else
                    baseline = RunTool(corpus.scan_directory, list, true);
            }
            plain_times.push_back(plain.wall_seconds);
            baseline_times.push_back(baseline.wall_seconds);
            ratios.push_back(baseline.wall_seconds / plain.wall_seconds);
            cpu_ratios.push_back(baseline.cpu_seconds / plain.cpu_seconds);
        }
        const double ratio = Median(ratios);
        std::printf(
            "--jobs 1 on %zu scans of %d points, %d rounds; wall time medians: without a "
            "baseline %.3f s, with --baseline O2:exponential %.3f s\n",
            Scans, kelmarin::bench::CorpusPointsPerScan, Rounds, Median(plain_times),
            Median(baseline_times));
        std::printf("  with / without            = %.2f (goal <= 1.30): %s\n", ratio,
                    ratio <= 1.3 ? "met" : "NOT met");
        std::printf("  the same in CPU time      = %.2f\n", Median(cpu_ratios));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kelmarin_peak_baseline_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
