// SPDX-License-Identifier: GPL-3.0-or-later
// kelmarin_memory_check: the batch tool's peak resident set on the first 500, 1000 and 2000
// scans of the benchmark corpus, read from the kernel's record of each child (wait4's
// ru_maxrss), with its wall and CPU time. Prints the figures against the target; never fails
// because of them.
//
// A child's ru_maxrss also counts the pages it shared with this process between fork and exec,
// so this program stays small, and it measures two floors by the same method: /bin/true, and
// the batch tool showing its help (loaded, but reading no file).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "bench/child_run.h"
#include "bench/scan_corpus.h"

namespace {

using kelmarin::bench::ChildFigures;
using kelmarin::bench::RunChild;

constexpr double TargetMiB = 16.0;
constexpr int Runs = 3;

// The largest peak of `Runs` runs, with the median wall and CPU times.
ChildFigures RunRepeatedly(const std::vector<std::string>& arguments) {
    std::vector<ChildFigures> runs;
    for (int i = 0; i < Runs; ++i) runs.push_back(RunChild(arguments));
    ChildFigures result = runs.front();
    for (const ChildFigures& run : runs) {
        result.ran = result.ran && run.ran;
        if (run.exit_status != 0) result.exit_status = run.exit_status;
        result.peak_kib = std::max(result.peak_kib, run.peak_kib);
    }
    std::vector<double> wall;
    std::vector<double> cpu;
    for (const ChildFigures& run : runs) {
        wall.push_back(run.wall_seconds);
        cpu.push_back(run.cpu_seconds);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    result.wall_seconds = wall[wall.size() / 2];
    result.cpu_seconds = cpu[cpu.size() / 2];
    return result;
}

double MiB(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root = kelmarin::bench::DefaultCorpusRoot();
    std::string batch_tool = KELMARIN_BATCH_TOOL;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.rfind("--corpus=", 0) == 0) {
            root = std::string(argument.substr(9));
        } else if (argument.rfind("--batch=", 0) == 0) {
            batch_tool = std::string(argument.substr(8));
        } else {
            std::fprintf(stderr, "Usage: kelmarin_memory_check [--corpus=DIR] [--batch=PATH]\n");
            return 2;
        }
    }

    kelmarin::bench::Corpus corpus;
    try {
        corpus = kelmarin::bench::PrepareCorpus(root);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kelmarin_memory_check: %s\n", error.what());
        return 1;
    }

    std::printf(
        "Peak resident set of kelmarin-batch (wait4 ru_maxrss, largest of %d runs; "
        "times are medians)\n",
        Runs);
    std::printf("  batch tool: %s\n  corpus:     %s\n", batch_tool.c_str(),
                corpus.scan_directory.c_str());
    const ChildFigures nothing = RunRepeatedly({"/bin/true"});
    const ChildFigures help = RunRepeatedly({batch_tool, "--help"});
    std::printf("  floor of the method, /bin/true:        %6.2f MiB\n", MiB(nothing.peak_kib));
    std::printf("  the batch tool reading no file (--help): %6.2f MiB\n", MiB(help.peak_kib));

    std::vector<long> peaks;
    bool all_ran = true;
    for (const int scans : {500, 1000, 2000}) {
        std::vector<std::string> arguments = {batch_tool, "--dir", corpus.scan_directory, "--"};
        arguments.insert(arguments.end(), corpus.scan_names.begin(),
                         corpus.scan_names.begin() + scans);
        const ChildFigures run = RunRepeatedly(arguments);
        all_ran = all_ran && run.ran && run.exit_status == 0;
        peaks.push_back(run.peak_kib);
        std::printf(
            "  %4d scans: peak %6.2f MiB (%ld KiB), wall %.3f s, CPU %.3f s, exit status %d\n",
            scans, MiB(run.peak_kib), run.peak_kib, run.wall_seconds, run.cpu_seconds,
            run.exit_status);
    }
    const long largest = *std::max_element(peaks.begin(), peaks.end());
    std::printf("  peak resident set < %.0f MiB: %s (largest %.2f MiB)\n", TargetMiB,
                MiB(largest) < TargetMiB && all_ran ? "met" : "NOT met", MiB(largest));
    const long growth = peaks.back() - peaks.front();
    std::printf(
        "  growth from 500 to 2000 scans: %+ld KiB, %.0f bytes per added file (the list "
        "of names; no scan is kept)\n",
        growth, static_cast<double>(growth) * 1024.0 / 1500.0);
    if (!all_ran) std::printf("  (a run did not complete: see its exit status)\n");
    return 0;
}
