// kelmarin_bench: Google Benchmark figures for the scan reader, the smoothing, the peak
// measurement and the whole batch run, and the limit baseline they are compared with: reading
// the same files and converting every number of their data sections with std::from_chars.
// Ends with a summary of the ratios and the per-scan and per-point costs, all measured in this
// run. Benchmarks report; they never fail.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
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

#include "analysis_settings.h"
#include "batch_run.h"
#include "engine_state.h"
#include "oxygen_peak.h"
#include "run_environment.h"
#include "scan_corpus.h"
#include "smoothing.h"

namespace {

using kelmarin::bench::Corpus;
using kelmarin::bench::CorpusPointsPerScan;

const Corpus* corpus = nullptr;

constexpr int HeaderLines = 58;
constexpr float DefaultVi = 0.17f;
constexpr float DefaultVf = 0.66f;
constexpr int BatchRepetitions = 5;

std::int64_t FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

std::int64_t TotalSize(const std::string& directory, const std::vector<std::string>& names,
                       std::size_t count) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += FileSize(directory + "/" + names[i]);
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
        engine->reader.ReadScanFile(path, "0", engine->scan, engine->header);
        benchmark::DoNotOptimize(engine->scan.ScanPointCount);
    }
    if (engine->scan.ScanPointCount != points) {
        state.SkipWithError("the reader did not read every point of the file");
        return;
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.SetBytesProcessed(state.iterations() * FileSize(path));
    state.counters["per_point"] = PerItem(points);
}
BENCHMARK(ReadScanFile)->ArgName("points")->Arg(1000)->Arg(3000)->Arg(10000);

// ---------------------------------------------------------------------------------------------
// The smoothing of one 3000-point scan.

void Smooth(benchmark::State& state) {
    const int half_width = static_cast<int>(state.range(0));
    auto engine = std::make_unique<kelmarin::EngineState>();
    engine->reader.ReadScanFile(corpus->SinglePath(CorpusPointsPerScan), "0", engine->scan,
                                engine->header);
    for (auto _ : state) {
        kelmarin::Smooth(engine->scan, half_width);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * engine->scan.ScanPointCount);
    state.counters["per_point"] = PerItem(engine->scan.ScanPointCount);
}
BENCHMARK(Smooth)->ArgName("half_width")->Arg(0)->Arg(9)->Arg(50);

// ---------------------------------------------------------------------------------------------
// The peak measurement on one 3000-point scan smoothed with half-width 9, at Vi 0.17 and
// Vf 0.66: a realistic scan, whose windows hold falling steps, and a rising scan, whose windows
// hold none, so that both fallbacks run.

void MeasureOxygenPeak(benchmark::State& state, bool rising) {
    auto engine = std::make_unique<kelmarin::EngineState>();
    engine->reader.ReadScanFile(
        rising ? corpus->RisingPath() : corpus->SinglePath(CorpusPointsPerScan), "9", engine->scan,
        engine->header);
    kelmarin::PeakResult result;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            kelmarin::MeasureOxygenPeak(engine->scan, DefaultVi, DefaultVf, result));
    }
    const bool fallbacks = !result.MaxFound && !result.MinFound;
    const bool direct = result.MaxFound && result.MinFound;
    if (rising ? !fallbacks : !direct) {
        state.SkipWithError("the scan does not take the intended path of the measurement");
        return;
    }
    state.SetItemsProcessed(state.iterations() * engine->scan.ScanPointCount);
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

void BatchRun(benchmark::State& state) {
    const auto scans = static_cast<std::size_t>(state.range(0));
    kelmarin::SettingsSnapshot settings;
    settings.directory = corpus->scan_directory;
    settings.file_names.assign(corpus->scan_names.begin(),
                               corpus->scan_names.begin() + static_cast<std::ptrdiff_t>(scans));
    const kelmarin::RunEnvironment environment = kelmarin::RunEnvironment::FromUserLocale();
    auto engine = std::make_unique<kelmarin::EngineState>();
    CountingSink sink;
    for (auto _ : state) {
        const kelmarin::RunOutcome outcome =
            kelmarin::RunBatch(settings, sink, *engine, environment);
        if (!outcome.Succeeded()) {
            state.SkipWithError(("the run failed: " + outcome.failure).c_str());
            return;
        }
    }
    if (sink.lines != state.iterations() * static_cast<std::int64_t>(scans + 2)) {
        state.SkipWithError("the run did not give one result line per file");
        return;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scans) *
                            CorpusPointsPerScan);
    state.SetBytesProcessed(state.iterations() *
                            TotalSize(settings.directory, settings.file_names, scans));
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
// The limit baseline: the least work any correct tool must do on the same bytes. Each file is
// read whole into a buffer, its 58 header lines are passed over, and every number of its data
// section is converted with std::from_chars. Nothing is stored but a running sum.

struct Conversion {
    std::int64_t numbers = 0;
    double sum = 0.0;
    bool failed = false;
};

void ReadWhole(const std::string& path, std::vector<char>& buffer, std::size_t& size,
               Conversion& conversion) {
    size = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        conversion.failed = true;
        return;
    }
    for (;;) {
        if (size == buffer.size()) buffer.resize(std::max<std::size_t>(buffer.size() * 2, 1 << 16));
        const ssize_t got = ::read(fd, buffer.data() + size, buffer.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
}

void ConvertDataSection(const char* p, const char* end, Conversion& conversion) {
    for (int line = 0; line < HeaderLines && p != end; ++line) {
        const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        p = feed == nullptr ? end : static_cast<const char*>(feed) + 1;
    }
    for (;;) {
        while (p != end && static_cast<unsigned char>(*p) <= ' ') ++p;
        if (p == end) return;
        double value = 0.0;
        const auto [stop, error] = std::from_chars(p, end, value);
        if (error != std::errc{}) {
            conversion.failed = true;
            return;
        }
        conversion.sum += value;
        ++conversion.numbers;
        p = stop;
    }
}

void Baseline(benchmark::State& state) {
    const auto scans = static_cast<std::size_t>(state.range(0));
    const std::string& directory = corpus->scan_directory;
    std::vector<char> buffer;
    Conversion conversion;
    for (auto _ : state) {
        for (std::size_t i = 0; i < scans; ++i) {
            std::size_t size = 0;
            ReadWhole(directory + "/" + corpus->scan_names[i], buffer, size, conversion);
            ConvertDataSection(buffer.data(), buffer.data() + size, conversion);
        }
        benchmark::DoNotOptimize(conversion.sum);
    }
    const std::int64_t expected =
        state.iterations() * static_cast<std::int64_t>(scans) * 2 * CorpusPointsPerScan;
    if (conversion.failed || conversion.numbers != expected) {
        state.SkipWithError("the baseline did not convert every number of the files");
        return;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scans) *
                            CorpusPointsPerScan);
    state.SetBytesProcessed(state.iterations() * TotalSize(directory, corpus->scan_names, scans));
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
// The console report, plus a summary of the figures that the targets concern.

struct Figure {
    double real_seconds = 0.0;  // per iteration: the median of the repetitions, or the one run
    double cpu_seconds = 0.0;
    double fastest_seconds = 0.0;  // the fastest repetition's real time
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
                if (run.repetitions <= 1) {
                    figure.real_seconds = real;
                    figure.cpu_seconds = run.GetAdjustedCPUTime() / unit;
                }
            } else if (run.aggregate_name == "median") {
                // With repetitions the median stands for the benchmark.
                figure.real_seconds = real;
                figure.cpu_seconds = run.GetAdjustedCPUTime() / unit;
            }
        }
    }

    void PrintSummary() const {
        std::printf("\nSummary (wall time; medians of %d repetitions for the batch figures)\n",
                    BatchRepetitions);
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
        const auto small = Find(name + "/scans:500");
        const auto middle = Find(name + "/scans:1000");
        const auto large = Find(name + "/scans:2000");
        std::printf("  %s:", title);
        const std::pair<int, const std::optional<Figure>*> rows[] = {
            {500, &small}, {1000, &middle}, {2000, &large}};
        for (const auto& [scans, figure] : rows) {
            if (*figure) {
                std::printf("  %d scans %.3f s (%.1f us/scan)", scans, (*figure)->real_seconds,
                            (*figure)->real_seconds / scans * 1e6);
            } else {
                std::printf("  %d scans (not measured)", scans);
            }
        }
        std::printf("\n");
        if (small && middle && large) {
            std::printf(
                "    growth with files: 1000/500 = %.2f, 2000/500 = %.2f (linear: 2.00 and 4.00)\n",
                middle->real_seconds / small->real_seconds,
                large->real_seconds / small->real_seconds);
        }
    }

    void PrintRatio() const {
        const auto batch = Find("BatchRun/scans:2000");
        const auto baseline = Find("Baseline/scans:2000");
        if (!batch || !baseline) {
            std::printf(
                "  batch run / baseline: not measured in this run (both need the "
                "2000-scan figures)\n");
            return;
        }
        const double ratio = batch->real_seconds / baseline->real_seconds;
        std::printf("  batch run / baseline = %.2f (target <= 1.50): %s\n", ratio,
                    ratio <= 1.5 ? "met" : "NOT met");
        std::printf(
            "    fastest repetitions: %.2f; CPU time: %.2f; baseline %.3f s for %d scans "
            "of %d points\n",
            batch->fastest_seconds / baseline->fastest_seconds,
            batch->cpu_seconds / baseline->cpu_seconds, baseline->real_seconds,
            kelmarin::bench::CorpusScanCount, CorpusPointsPerScan);
    }

    std::map<std::string, Figure> figures_;
};

// Reads every file once, so that no benchmark pays for the first read from the disk.
void WarmPageCache(const Corpus& files) {
    std::vector<char> buffer;
    Conversion ignored;
    std::size_t size = 0;
    for (const std::string& name : files.scan_names)
        ReadWhole(files.scan_directory + "/" + name, buffer, size, ignored);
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
                kelmarin::bench::CorpusScanCount, CorpusPointsPerScan);
    std::fflush(stdout);

    SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
