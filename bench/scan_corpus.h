// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Synthetic scan files for the benchmarks: the instrument's layout (first word "AIS", 58 header
// lines, CR LF line ends), potentials from -0.1 V to -1.8 V, currents in amperes written like
// printf's "%.4e". Everything depends only on the seed, so a corpus is generated once and reused.

#include <cstdint>
#include <string>
#include <vector>

namespace kelmarin::bench {

inline constexpr std::uint64_t CorpusSeed = 20260314;
inline constexpr int CorpusScanCount = 2000;
inline constexpr int CorpusPointsPerScan = 3000;
inline constexpr int ReplicatesPerSample = 3;

// How a scan's current is shaped.
enum class ScanShape {
    // Background, a small dip near 0.17 V, the oxygen wave near 0.66 V, a second wave and the
    // cathodic rise, with noise: both oxygen windows hold falling steps.
    Realistic,
    // A steadily rising, noiseless current: neither window holds a falling step, so the peak
    // measurement takes both of its fallbacks.
    Rising,
};

// The text of one scan file of `points` points.
std::string ScanFileText(std::uint64_t seed, int index, int points, ScanShape shape);

// A directory of generated files, made once and reused while its stamp matches.
struct Corpus {
    std::string root;                     // the corpus directory
    std::string scan_directory;           // root + "/scans": the batch directory
    std::vector<std::string> scan_names;  // in list order
    std::string single_directory;         // root + "/single"
    // One realistic scan each of 1000, 3000 and 10000 points: "points_1000.txt" and so on.
    std::string SinglePath(int points) const;
    // A rising scan of CorpusPointsPerScan points, whose windows hold no falling step.
    std::string RisingPath() const;
};

inline constexpr int SinglePointCounts[] = {1000, 3000, 10000};

// Returns the corpus under `root`, generating it first when it is missing or was made with
// other parameters. Progress goes to standard error. Throws std::runtime_error when a file
// cannot be written.
Corpus PrepareCorpus(const std::string& root);

// A campaign of many small scans: SmallCampaignCount scans of SmallScanPoints points in
// root + "/small", made once like the corpus.
inline constexpr int SmallCampaignCount = 100000;
inline constexpr int SmallScanPoints = 30;
struct SmallCampaign {
    std::string directory;
    std::vector<std::string> names;  // in list order
};
SmallCampaign PrepareSmallCampaign(const std::string& root);

// Writes `names` into the list file `path`, one a line, as --files-from reads them; returns the
// path.
std::string WriteList(const std::string& path, const std::vector<std::string>& names);

// The directory the build configured for the corpus, unless KELMARIN_BENCH_CORPUS names another.
std::string DefaultCorpusRoot();

}  // namespace kelmarin::bench
