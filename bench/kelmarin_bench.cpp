// SPDX-License-Identifier: GPL-3.0-or-later
// kelmarin_bench: Google Benchmark figures for the scan reader, the smoothing, the peak
// measurement and the whole batch run, and the limit baseline they are compared with: reading
// the same files and converting every number of their data sections with std::from_chars.
// Ends with a summary: the per-point and per-scan costs, their growth, and the ratio of the batch
// run to the baseline, all measured in this run. Benchmarks report; they never fail.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench/read_convert_limit.h"
#include "bench/scan_corpus.h"
#include "engine/analysis_settings.h"
#include "engine/batch_run.h"
#include "engine/engine_state.h"
#include "engine/oxygen_peak.h"
#include "engine/run_environment.h"
#include "engine/smoothing.h"

namespace {

using kelmarin::bench::Corpus;
using kelmarin::bench::CorpusPointsPerScan;
using kelmarin::bench::CorpusScanCount;
using kelmarin::bench::ReadConvertLimit;

const Corpus* corpus = nullptr;

constexpr float DefaultVi = 0.17f;
constexpr float DefaultVf = 0.66f;
constexpr int BatchRepetitions = 5;
constexpr int ReaderRepetitions = 3;
// Back-to-back pairs of a batch run and a baseline run for the headline ratio.
constexpr int PairedRounds = 9;
constexpr double TargetRatio = 1.5;

std::int64_t FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

std::int64_t TotalSize(std::size_t scans) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < scans; ++i)
        total += FileSize(corpus->scan_directory + "/" + corpus->scan_names[i]);
    return total;
}

// Seconds per point (or per scan) shown next to the time of an iteration.
benchmark::Counter PerItem(double items_per_iteration) {
    return benchmark::Counter(items_per_iteration, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// ---------------------------------------------------------------------------------------------
// The scan reader on one file: the header walk, the data section and the copy of the current
// into the smoothed current (half-width 0, so the smoothing itself costs one copy).

void ReadScanFile(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const std::string path = corpus->SinglePath(points);
    auto engine = std::make_unique<kelmarin::EngineState>();
    for (auto _ : state) {
        engine->Reader.ReadScanFile(path, engine->Scan, engine->Header);
        benchmark::DoNotOptimize(engine->Scan.ScanPointCount);
    }
    if (engine->Scan.ScanPointCount != points) {
        state.SkipWithError("the reader did not read every point of the file");
        return;
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.SetBytesProcessed(state.iterations() * FileSize(path));
    state.counters["per_point"] = PerItem(points);
}
BENCHMARK(ReadScanFile)
    ->ArgName("points")
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Repetitions(ReaderRepetitions)
    ->DisplayAggregatesOnly(true);

// ---------------------------------------------------------------------------------------------
// The smoothing of one 3000-point scan.

void Smooth(benchmark::State& state) {
    const int half_width = static_cast<int>(state.range(0));
    auto engine = std::make_unique<kelmarin::EngineState>();
    engine->Reader.ReadScanFile(corpus->SinglePath(CorpusPointsPerScan), engine->Scan,
                                engine->Header);
    for (auto _ : state) {
        kelmarin::Smooth(engine->Scan, half_width);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * engine->Scan.ScanPointCount);
    state.counters["per_point"] = PerItem(engine->Scan.ScanPointCount);
}
BENCHMARK(Smooth)->ArgName("half_width")->Arg(0)->Arg(9)->Arg(50);

// ---------------------------------------------------------------------------------------------
// The peak measurement on one 3000-point scan smoothed with half-width 9, at Vi 0.17 and
// Vf 0.66: a realistic scan, whose windows hold falling steps, and a rising scan, whose windows
// hold none, so that both fallbacks run.

void MeasureOxygenPeak(benchmark::State& state, bool rising) {
    auto engine = std::make_unique<kelmarin::EngineState>();
    engine->Reader.ReadScanFile(
        rising ? corpus->RisingPath() : corpus->SinglePath(CorpusPointsPerScan), engine->Scan,
        engine->Header);
    kelmarin::Smooth(engine->Scan, 9);
    kelmarin::PeakResult result;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            kelmarin::MeasureOxygenPeak(engine->Scan, DefaultVi, DefaultVf, result));
    }
    const bool fallbacks = !result.MaxFound && !result.MinFound;
    const bool direct = result.MaxFound && result.MinFound;
    if (rising ? !fallbacks : !direct) {
        state.SkipWithError("the scan does not take the intended path of the measurement");
        return;
    }
    state.SetItemsProcessed(state.iterations() * engine->Scan.ScanPointCount);
}
BENCHMARK_CAPTURE(MeasureOxygenPeak, falling_steps, false);
BENCHMARK_CAPTURE(MeasureOxygenPeak, both_fallbacks, true);

// ---------------------------------------------------------------------------------------------
// The whole batch run on the first `scans` files of the corpus, with the settings screen's
// defaults (3 replicates, omit " 1", half-width 9, oxygen at 0.17 and 0.66). The reports are
// written into the corpus directory as a real run writes them; the result lines are counted.

class CountingSink final : public kelmarin::ResultSink {
public:
    void AppendLine(const std::string& line) override {
        ++lines;
        bytes += line.size();
    }
    std::int64_t lines = 0;
    std::size_t bytes = 0;
};

class BatchRunner {
public:
    explicit BatchRunner(std::size_t scans)
        : scans_(scans),
          environment_(kelmarin::RunEnvironment::FromUserLocale()),
          engine_(std::make_unique<kelmarin::EngineState>()) {
        // On one thread, as the limit it is compared with; kelmarin_jobs_bench measures more.
        settings_.Jobs = 1;
        settings_.Directory = corpus->scan_directory;
        settings_.FileNames.assign(corpus->scan_names.begin(),
                                   corpus->scan_names.begin() + static_cast<std::ptrdiff_t>(scans));
    }

    // One run; the reason when it did not complete with one result line per file.
    std::optional<std::string> Run() {
        CountingSink sink;
        const kelmarin::RunOutcome outcome =
            kelmarin::RunBatch(settings_, sink, *engine_, environment_);
        if (!outcome.Succeeded()) return "the run failed: " + outcome.failure;
        if (sink.lines != static_cast<std::int64_t>(scans_ + 2))
            return std::string("the run did not give one result line per file");
        return std::nullopt;
    }

private:
    std::size_t scans_;
    kelmarin::AnalysisSettings settings_;
    kelmarin::RunEnvironment environment_;
    std::unique_ptr<kelmarin::EngineState> engine_;
};

void BatchRun(benchmark::State& state) {
    const auto scans = static_cast<std::size_t>(state.range(0));
    BatchRunner runner(scans);
    for (auto _ : state) {
        if (const auto failure = runner.Run()) {
            state.SkipWithError(failure->c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scans) *
                            CorpusPointsPerScan);
    state.SetBytesProcessed(state.iterations() * TotalSize(scans));
    state.counters["per_scan"] = PerItem(static_cast<double>(scans));
}
BENCHMARK(BatchRun)
    ->ArgName("scans")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(BatchRepetitions);

// ---------------------------------------------------------------------------------------------
// The limit baseline (bench/read_convert_limit.h) on the same files.

// Every number of the first `scans` files, or the run failed.
bool ConvertedAll(ReadConvertLimit& runner, std::size_t scans) {
    return runner.Run() == static_cast<std::int64_t>(scans) * 2 * CorpusPointsPerScan;
}

void Baseline(benchmark::State& state) {
    const auto scans = static_cast<std::size_t>(state.range(0));
    ReadConvertLimit runner(corpus->scan_directory, corpus->scan_names, scans);
    for (auto _ : state) {
        if (!ConvertedAll(runner, scans)) {
            state.SkipWithError("the baseline did not convert every number of the files");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scans) *
                            CorpusPointsPerScan);
    state.SetBytesProcessed(state.iterations() * TotalSize(scans));
    state.counters["per_scan"] = PerItem(static_cast<double>(scans));
}
BENCHMARK(Baseline)
    ->ArgName("scans")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(BatchRepetitions);

// ---------------------------------------------------------------------------------------------
// The headline ratio: a batch run and a baseline run on all scans, back to back, their order
// alternating, so that whatever else the machine does falls on both halves of a pair alike.

// Each pair is timed twice: on the wall clock, and in CPU time of this process, which other
// programs on a busy machine do not inflate.
struct PairedRatio {
    std::vector<double> wall;  // sorted
    std::vector<double> cpu;   // sorted
};

double Median(const std::vector<double>& sorted) {
    return sorted[sorted.size() / 2];
}

struct Stamp {
    std::chrono::steady_clock::time_point wall;
    double cpu_seconds;

    static Stamp Now() {
        timespec cpu{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        return {std::chrono::steady_clock::now(),
                static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9};
    }
};

std::optional<PairedRatio> MeasurePairs(std::string& failure) {
    BatchRunner batch(CorpusScanCount);
    ReadConvertLimit baseline(corpus->scan_directory, corpus->scan_names, CorpusScanCount);
    PairedRatio result;
    for (int round = 0; round < PairedRounds; ++round) {
        double wall[2] = {0.0, 0.0};  // batch run, baseline
        double cpu[2] = {0.0, 0.0};
        for (int half = 0; half < 2; ++half) {
            const bool batch_now = (half == 0) == (round % 2 == 0);
            const Stamp start = Stamp::Now();
            if (batch_now) {
                if (const auto problem = batch.Run()) {
                    failure = *problem;
                    return std::nullopt;
                }
            } else if (!ConvertedAll(baseline, CorpusScanCount)) {
                failure = "the baseline did not convert every number of the files";
                return std::nullopt;
            }
            const Stamp stop = Stamp::Now();
            const int slot = batch_now ? 0 : 1;
            wall[slot] = std::chrono::duration<double>(stop.wall - start.wall).count();
            cpu[slot] = stop.cpu_seconds - start.cpu_seconds;
        }
        result.wall.push_back(wall[0] / wall[1]);
        result.cpu.push_back(cpu[0] / cpu[1]);
    }
    std::sort(result.wall.begin(), result.wall.end());
    std::sort(result.cpu.begin(), result.cpu.end());
    return result;
}

// ---------------------------------------------------------------------------------------------
// The console report, plus a summary of the figures that the targets concern.

struct Figure {
    double real_seconds = 0.0;     // per iteration: the median of the repetitions, or the one run
    double fastest_seconds = 0.0;  // the fastest repetition's
};

class SummaryReporter final : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            Figure& figure = figures_[run.run_name.function_name + "/" + run.run_name.args];
            const double real = run.GetAdjustedRealTime() / unit;
            if (run.run_type == Run::RT_Iteration) {
                if (figure.fastest_seconds == 0.0 || real < figure.fastest_seconds)
                    figure.fastest_seconds = real;
                if (run.repetitions <= 1) figure.real_seconds = real;
            } else if (run.aggregate_name == "median") {
                figure.real_seconds = real;
            }
        }
    }

    void PrintSummary() const {
        std::printf("\nSummary (wall time; medians of the repetitions)\n");
        PrintReader();
        PrintScaling("BatchRun", "batch run");
        PrintScaling("Baseline", "baseline ");
        PrintRatio();
    }

private:
    std::optional<Figure> Find(const std::string& key) const {
        const auto found = figures_.find(key);
        if (found == figures_.end() || found->second.real_seconds == 0.0) return std::nullopt;
        return found->second;
    }

    void PrintReader() const {
        std::printf("  reader, per point:");
        for (const int points : kelmarin::bench::SinglePointCounts) {
            const auto figure = Find("ReadScanFile/points:" + std::to_string(points));
            if (figure) {
                std::printf("  %d points %.1f ns", points, figure->real_seconds / points * 1e9);
            } else {
                std::printf("  %d points (not measured)", points);
            }
        }
        std::printf("\n");
    }

    void PrintScaling(const std::string& name, const char* title) const {
        const int counts[] = {500, 1000, 2000};
        std::optional<Figure> figures[3];
        std::printf("  %s:", title);
        for (int i = 0; i < 3; ++i) {
            figures[i] = Find(name + "/scans:" + std::to_string(counts[i]));
            if (figures[i]) {
                std::printf("  %d scans %.3f s (%.1f us/scan)", counts[i], figures[i]->real_seconds,
                            figures[i]->real_seconds / counts[i] * 1e6);
            } else {
                std::printf("  %d scans (not measured)", counts[i]);
            }
        }
        std::printf("\n");
        if (figures[0] && figures[1] && figures[2]) {
            std::printf(
                "    growth with files: 1000/500 = %.2f, 2000/500 = %.2f (linear: 2.00 and "
                "4.00); fastest repetitions: %.2f and %.2f\n",
                figures[1]->real_seconds / figures[0]->real_seconds,
                figures[2]->real_seconds / figures[0]->real_seconds,
                figures[1]->fastest_seconds / figures[0]->fastest_seconds,
                figures[2]->fastest_seconds / figures[0]->fastest_seconds);
        }
    }

    void PrintRatio() const {
        const auto batch = Find("BatchRun/scans:2000");
        const auto baseline = Find("Baseline/scans:2000");
        if (!batch || !baseline) {
            std::printf(
                "  batch run / baseline: not measured in this run (it needs the "
                "BatchRun/scans:2000 and Baseline/scans:2000 benchmarks)\n");
            return;
        }
        std::string failure;
        const auto pairs = MeasurePairs(failure);
        if (!pairs) {
            std::printf("  batch run / baseline: not measured: %s\n", failure.c_str());
            return;
        }
        const auto verdict = [](double ratio) { return ratio <= TargetRatio ? "met" : "NOT met"; };
        const double wall = Median(pairs->wall);
        const double cpu = Median(pairs->cpu);
        std::printf(
            "  batch run / baseline = %.2f in wall time, %.2f in CPU time (target <= %.2f): "
            "%s, %s\n",
            wall, cpu, TargetRatio, verdict(wall), verdict(cpu));
        std::printf(
            "    medians of %d back-to-back pairs on %d scans of %d points (wall %.2f to %.2f, "
            "CPU %.2f to %.2f); from the benchmark medians above %.2f, from their fastest "
            "repetitions %.2f\n",
            PairedRounds, CorpusScanCount, CorpusPointsPerScan, pairs->wall.front(),
            pairs->wall.back(), pairs->cpu.front(), pairs->cpu.back(),
            batch->real_seconds / baseline->real_seconds,
            batch->fastest_seconds / baseline->fastest_seconds);
    }

    std::map<std::string, Figure> figures_;
};

// Reads every file once, so that no benchmark pays for the first read from the disk.
void WarmPageCache(const Corpus& files) {
    ReadConvertLimit reader(files.scan_directory, files.scan_names, 0);
    for (const std::string& name : files.scan_names)
        reader.ReadWhole(files.scan_directory + "/" + name);
}

}  // namespace

int main(int argc, char** argv) {
    std::string root = kelmarin::bench::DefaultCorpusRoot();
    // --corpus=DIR is ours; every other argument is Google Benchmark's.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.rfind("--corpus=", 0) == 0) {
            root = std::string(argument.substr(9));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    Corpus files;
    try {
        files = kelmarin::bench::PrepareCorpus(root);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kelmarin_bench: %s\n", error.what());
        return 1;
    }
    corpus = &files;
    WarmPageCache(files);
    std::printf("Corpus: %s (%d scans of %d points)\n", files.scan_directory.c_str(),
                CorpusScanCount, CorpusPointsPerScan);
    std::fflush(stdout);

    SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
