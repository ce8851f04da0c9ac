// SPDX-License-Identifier: GPL-3.0-or-later
// kelmarin_jobs_bench: the batch tool with one thread, two and every core against the
// single-threaded read-and-convert limit on the same 2000 scans, measured side by side in
// rounds (the order of the runs turning from round to round), then on a campaign of 100,000
// small scans, with the peak resident set of each tool run. Prints the medians of the ratios of
// each round next to their goals; never fails because of a figure.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/child_run.h"
#include "bench/median.h"
#include "bench/read_convert_limit.h"
#include "bench/scan_corpus.h"
#include "engine/usable_cores.h"

namespace {

using kelmarin::bench::Median;
using kelmarin::bench::WriteList;

using kelmarin::bench::ChildFigures;

// Both round counts are odd, so Median returns the true middle value: index 2 of five sorted
// values, index 1 of three.
constexpr int Rounds = 5;
constexpr int SmallRounds = 3;

double MiB(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

// The tool over the names of a list file, its result lines to /dev/null, no progress line.
class ToolRun {
public:
    ToolRun(std::string tool, std::string directory, std::string list)
        : tool_(std::move(tool)), directory_(std::move(directory)), list_(std::move(list)) {}

    ChildFigures Run(int jobs) const {
        const ChildFigures figures =
            kelmarin::bench::RunChild({tool_, "--quiet", "--jobs", std::to_string(jobs), "--dir",
                                       directory_, "--files-from", list_});
        // A failed run throws, so its time never enters a median; main reports the message and
        // returns 1. A tool that could not be executed shows here as status 127, one killed by a
        // signal as -1.
        if (!figures.ran || figures.exit_status != 0) {
            throw std::runtime_error("kelmarin-batch --jobs " + std::to_string(jobs) +
                                     " failed with status " + std::to_string(figures.exit_status) +
                                     "; run it by hand on " + directory_ + " to see why");
        }
        return figures;
    }

private:
    std::string tool_;
    std::string directory_;
    std::string list_;
};

// Wall time of work done inside this process, used for the limit; the tool runs bring their own
// wall time from RunChild. An exception from the work passes through to the caller.
double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* Verdict(bool met) {
    return met ? "met" : "NOT met";
}

// Each round yields one time per variant and the ratios between them; the medians are taken only
// after the last round. The list file is written once, before any timing, and read by every tool
// run.
void MeasureScans(const std::string& tool, const kelmarin::bench::Corpus& corpus, int cores) {
    const ToolRun run(tool, corpus.scan_directory,
                      WriteList(corpus.root + "/scans.list", corpus.scan_names));
    // Built once, outside the timed calls, and reused in each round, so its construction is not
    // part of the limit's time.
    kelmarin::bench::ReadConvertLimit limit(corpus.scan_directory, corpus.scan_names,
                                            corpus.scan_names.size());
    std::vector<double> one_to_limit, all_to_limit, one_to_two, limit_times, one_times, two_times,
        all_times, one_cpu, two_cpu, two_busy;
    long one_peak = 0;
    long all_peak = 0;
    for (int round = 0; round < Rounds; ++round) {
        double limit_seconds = 0.0;
        ChildFigures one, two, all;
        // Four runs a round, starting one place further each round.
        for (int turn = 0; turn < 4; ++turn) {
            // Turn plus round modulo 4 picks each case exactly once a round, so all four results
            // are set before they are used below. Round 0 runs limit, one, two, all; round 1 runs
            // one, two, all, limit; round 4 is back to the order of round 0.
            switch ((turn + round) % 4) {
                case 0:
                    limit_seconds = Seconds([&] {
                        if (limit.Run() < 0) throw std::runtime_error("the limit run failed");
                    });
                    break;
                case 1:
                    one = run.Run(1);
                    break;
                case 2:
                    two = run.Run(2);
                    break;
                default:
                    all = run.Run(cores);
                    break;
            }
        }
        limit_times.push_back(limit_seconds);
        one_times.push_back(one.wall_seconds);
        two_times.push_back(two.wall_seconds);
        all_times.push_back(all.wall_seconds);
        // Dividing within the round cancels a slowdown that hits both runs alike: 1.2 s over 1.0 s
        // and 2.4 s over 2.0 s both give 1.2.
        one_to_limit.push_back(one.wall_seconds / limit_seconds);
        all_to_limit.push_back(all.wall_seconds / limit_seconds);
        // The slower variant is on top here, so a larger value is better, unlike the two ratios
        // above.
        one_to_two.push_back(one.wall_seconds / two.wall_seconds);
        one_cpu.push_back(one.cpu_seconds);
        two_cpu.push_back(two.cpu_seconds);
        // CPU time over wall time is the average number of busy cores: 1.8 s of CPU in 1.0 s of
        // wall time gives 1.8.
        two_busy.push_back(two.cpu_seconds / two.wall_seconds);
        // Peaks keep the largest value of the rounds, not the median, so a single round above the
        // memory goal is enough to miss it.
        one_peak = std::max(one_peak, one.peak_kib);
        all_peak = std::max(all_peak, all.peak_kib);
    }
    std::printf(
        "%d scans of %d points, %d rounds; wall time medians: limit %.3f s, --jobs 1 "
        "%.3f s, --jobs 2 %.3f s, --jobs %d %.3f s\n",
        kelmarin::bench::CorpusScanCount, kelmarin::bench::CorpusPointsPerScan, Rounds,
        Median(limit_times), Median(one_times), Median(two_times), cores, Median(all_times));
    // Medians of the per-round ratios, which can differ from the quotients of the median times
    // printed above.
    const double a = Median(one_to_limit);
    const double b = Median(all_to_limit);
    const double c = Median(one_to_two);
    // The verdict compares the unrounded ratio: 1.204 prints as 1.20 and is still NOT met.
    std::printf("  --jobs 1 / limit          = %.2f (goal <= 1.20): %s\n", a, Verdict(a <= 1.2));
    std::printf("  --jobs %d / limit          = %.2f (goal < 1.00 on 2 cores): %s\n", cores, b,
                Verdict(b < 1.0));
    std::printf("  --jobs 2 speed-up over 1  = %.2f (goal >= 1.70 on 2 cores): %s\n", c,
                Verdict(c >= 1.7));
    // Steadier than wall time on a shared machine: what a second thread costs in all, and how
    // much of both cores it keeps busy.
    std::printf(
        "  CPU time medians: --jobs 1 %.3f s, --jobs 2 %.3f s (%.2f cores busy in its wall "
        "time)\n",
        Median(one_cpu), Median(two_cpu), Median(two_busy));
    std::printf(
        "  peak resident set: --jobs 1 %.1f MiB (goal < 16): %s; --jobs %d %.1f MiB "
        "(goal < 32): %s\n",
        MiB(one_peak), Verdict(MiB(one_peak) < 16.0), cores, MiB(all_peak),
        Verdict(MiB(all_peak) < 32.0));
}

// Compares the tool only with itself, on one thread and on every usable core, without a limit run
// or a goal. The campaign and its list are prepared before the first timed run.
void MeasureSmallCampaign(const std::string& tool, const std::string& root, int cores) {
    const kelmarin::bench::SmallCampaign campaign = kelmarin::bench::PrepareSmallCampaign(root);
    const ToolRun run(tool, campaign.directory, WriteList(root + "/small.list", campaign.names));
    std::vector<double> one_times, all_times, ratios;
    long one_peak = 0;
    long all_peak = 0;
    for (int round = 0; round < SmallRounds; ++round) {
        ChildFigures one, all;
        // The order alternates so that neither variant always runs first: rounds 0 and 2 start
        // with one thread, round 1 with all cores.
        if (round % 2 == 0) {
            one = run.Run(1);
            all = run.Run(cores);
        } else {
            all = run.Run(cores);
            one = run.Run(1);
        }
        one_times.push_back(one.wall_seconds);
        all_times.push_back(all.wall_seconds);
        // Below 1 means that the extra threads pay off: 3 s over 4 s gives 0.75.
        ratios.push_back(all.wall_seconds / one.wall_seconds);
        one_peak = std::max(one_peak, one.peak_kib);
        all_peak = std::max(all_peak, all.peak_kib);
    }
    std::printf(
        "%d small scans of %d points, %d rounds: --jobs 1 %.2f s (%.1f MiB), --jobs %d "
        "%.2f s (%.1f MiB); --jobs %d / --jobs 1 = %.2f\n",
        kelmarin::bench::SmallCampaignCount, kelmarin::bench::SmallScanPoints, SmallRounds,
        Median(one_times), MiB(one_peak), cores, Median(all_times), MiB(all_peak), cores,
        Median(ratios));
}

}  // namespace

int main(int argc, char** argv) {
    // The optional first argument replaces the default corpus root, which also receives the list
    // files of both measurements.
    const std::string root = argc > 1 ? argv[1] : kelmarin::bench::DefaultCorpusRoot();
    const int cores = kelmarin::UsableCores();
    try {
        const kelmarin::bench::Corpus corpus = kelmarin::bench::PrepareCorpus(root);
        std::printf("kelmarin-batch: %s; %d usable cores\n", KELMARIN_BATCH_TOOL, cores);
        // Flushed so that the heading appears before the long measurement even when standard
        // output is a pipe or a file; the flush after MeasureScans does the same for its figures.
        std::fflush(stdout);
        MeasureScans(KELMARIN_BATCH_TOOL, corpus, cores);
        std::fflush(stdout);
        MeasureSmallCampaign(KELMARIN_BATCH_TOOL, root, cores);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kelmarin_jobs_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
