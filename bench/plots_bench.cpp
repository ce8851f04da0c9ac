// SPDX-License-Identifier: GPL-3.0-or-later
// kelmarin_plots_bench: the batch tool's --plots on the first 200 scans of the corpus with one
// job and with two, and the same runs without --plots, side by side in rounds (the order of the
// runs turning from round to round). Prints the median of each round's ratio of --jobs 2 to
// --jobs 1 wall time next to its goal, and the time per picture; checks that both runs wrote
// the same pictures, byte for byte. Never fails because of a figure.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/child_run.h"
#include "bench/median.h"
#include "bench/scan_corpus.h"
#include "engine/usable_cores.h"

namespace {

using kelmarin::bench::Median;
using kelmarin::bench::WriteList;

namespace fs = std::filesystem;
using kelmarin::bench::ChildFigures;

constexpr int Rounds = 5;
constexpr std::size_t Scans = 200;

// Every file of a directory, by name, with its bytes.
std::map<std::string, std::string> Files(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        std::ifstream file(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(file), {});
    }
    return files;
}

// The tool over the names of a list file, with or without pictures (into a directory emptied
// before each run, so that every run writes every picture anew).
class ToolRun {
public:
    ToolRun(std::string tool, std::string directory, std::string list, std::string pictures)
        : tool_(std::move(tool)),
          directory_(std::move(directory)),
          list_(std::move(list)),
          pictures_(std::move(pictures)) {}

    ChildFigures Run(int jobs, bool plots) const {
        std::vector<std::string> arguments = {
            tool_,   "--quiet",  "--jobs",       std::to_string(jobs),
            "--dir", directory_, "--files-from", list_};
        if (plots) {
            fs::remove_all(pictures_);
            arguments.insert(arguments.end(), {"--plots", pictures_});
        }
        const ChildFigures figures = kelmarin::bench::RunChild(arguments);
        if (!figures.ran || figures.exit_status != 0) {
            throw std::runtime_error("kelmarin-batch --jobs " + std::to_string(jobs) +
                                     (plots ? " --plots" : "") + " failed with status " +
                                     std::to_string(figures.exit_status) + "; run it by hand on " +
                                     directory_ + " to see why");
        }
        return figures;
    }

    const std::string& Pictures() const { return pictures_; }

private:
    std::string tool_;
    std::string directory_;
    std::string list_;
    std::string pictures_;
};

const char* Verdict(bool met) {
    return met ? "met" : "NOT met";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : kelmarin::bench::DefaultCorpusRoot();
    try {
        const kelmarin::bench::Corpus corpus = kelmarin::bench::PrepareCorpus(root);
        std::vector<std::string> names(corpus.scan_names.begin(),
                                       corpus.scan_names.begin() + Scans);
        const ToolRun run(KELMARIN_BATCH_TOOL, corpus.scan_directory,
                          WriteList(corpus.root + "/plots.list", names),
                          corpus.root + "/plots-bench-pictures");
        std::printf("kelmarin-batch: %s; %d usable cores\n", KELMARIN_BATCH_TOOL,
                    kelmarin::UsableCores());
        std::fflush(stdout);

        // Once each first, to compare what they write (and to bring the files into the cache).
        run.Run(1, true);
        const auto one_job = Files(run.Pictures());
        run.Run(2, true);
        const bool same = Files(run.Pictures()) == one_job;

        std::vector<double> one_times, two_times, plain_times, ratios, one_cpu, two_cpu;
        for (int round = 0; round < Rounds; ++round) {
            ChildFigures one, two, plain;
            for (int turn = 0; turn < 3; ++turn) {
                switch ((turn + round) % 3) {
                    case 0:
                        one = run.Run(1, true);
                        break;
                    case 1:
                        two = run.Run(2, true);
                        break;
                    default:
                        plain = run.Run(1, false);
                        break;
                }
            }
            one_times.push_back(one.wall_seconds);
            two_times.push_back(two.wall_seconds);
            plain_times.push_back(plain.wall_seconds);
            ratios.push_back(two.wall_seconds / one.wall_seconds);
            one_cpu.push_back(one.cpu_seconds);
            two_cpu.push_back(two.cpu_seconds);
        }
        const double pictures = static_cast<double>(Scans);
        std::printf(
            "--plots on %zu scans of %d points (%zu pictures and the profile), %d rounds; wall "
            "time medians: --jobs 1 %.3f s, --jobs 2 %.3f s, --jobs 1 without --plots %.3f s\n",
            Scans, kelmarin::bench::CorpusPointsPerScan, Scans, Rounds, Median(one_times),
            Median(two_times), Median(plain_times));
        const double ratio = Median(ratios);
        std::printf("  --jobs 2 / --jobs 1           = %.2f (goal <= 0.60 on 2 cores): %s\n", ratio,
                    Verdict(ratio <= 0.6));
        std::printf(
            "  time per picture: --jobs 1 %.1f ms (%.1f ms over the run without --plots), "
            "--jobs 2 %.1f ms\n",
            1000.0 * Median(one_times) / pictures,
            1000.0 * (Median(one_times) - Median(plain_times)) / pictures,
            1000.0 * Median(two_times) / pictures);
        // Steadier than wall time on a shared machine: what the drawing processes cost in all.
        std::printf(
            "  CPU time medians (the tool and its drawing processes): --jobs 1 %.3f s, "
            "--jobs 2 %.3f s\n",
            Median(one_cpu), Median(two_cpu));
        std::printf("  pictures of --jobs 1 and --jobs 2: %s\n",
                    same ? "the same bytes" : "DIFFERENT");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kelmarin_plots_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
