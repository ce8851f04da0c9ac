// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/scan_corpus.h"

#include <sys/stat.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace kelmarin::bench {
namespace {

// Builds scan files whose bytes depend only on the seed, the index, the point count and the shape,
// and keeps them on disk between runs. PrepareCorpus and PrepareSmallCampaign share one scheme:
// work out the names, return at once if the stamp file matches the expected text, otherwise remove
// the stamp, write the files and write the stamp again. ScanFileText makes the text of one file,
// header first and then one line per point. Failures to create or write surface as
// std::runtime_error.
constexpr const char* StampName = "corpus.stamp";
constexpr int StampVersion = 1;

// splitmix64: small, fast and the same on every platform, so a seed always gives the same bytes.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in (0, 1).
    double Uniform() { return (static_cast<double>(Next() >> 11) + 0.5) * 0x1.0p-53; }
    // Standard normal, by the Box-Muller transform.
    double Gauss() {
        // The logarithm needs a value above zero, which the half added in Uniform ensures. The two
        // draws stand in separate statements so that their order, and with it the bytes produced,
        // is fixed.
        const double radius = std::sqrt(-2.0 * std::log(Uniform()));
        return radius * std::cos(6.283185307179586 * Uniform());
    }

private:
    std::uint64_t state_;
};

// Height 1 at the centre and about 0.61 one sigma away, so a caller's factor is the peak height.
double Bell(double x, double centre, double sigma) {
    const double z = (x - centre) / sigma;
    return std::exp(-0.5 * z * z);
}

void AppendLine(std::string& text, const char* line) {
    text += line;
    text += "\r\n";
}

template <typename... Args>
void AppendFormatted(std::string& text, const char* format, Args... args) {
    // A longer line is cut to 127 characters; its line ending is added afterwards and so is kept.
    char line[128];
    std::snprintf(line, sizeof line, format, args...);
    AppendLine(text, line);
}

// The 58 header lines: "AIS" first, the label, date and time on lines 5 to 7, the station
// (Aux1) on line 28, the depth (Aux2) on line 55, data from line 59.
void AppendHeader(std::string& text, int index, int points) {
    const int sample = index / ReplicatesPerSample + 1;
    const int replicate = index % ReplicatesPerSample + 1;
    // Scans start at 6:00:00 and follow 95 seconds apart. Index 683 gives 86485 seconds, past
    // midnight, and prints as 12:01:25 AM.
    const int seconds = 6 * 3600 + index * 95;
    const int hours = seconds / 3600 % 24;
    AppendLine(text, "AIS  Electrochemical Analyzer  data export  v2.1");
    AppendLine(text, "Instrument serial = EA-0427");
    AppendLine(text, "Channel = 1");
    AppendLine(text, "");
    AppendFormatted(text, "File label: S%dR%d", sample, replicate);
    AppendLine(text, "Date: 2026-03-14");
    AppendFormatted(text, "Time: %d:%02d:%02d %s", hours % 12 == 0 ? 12 : hours % 12,
                    seconds / 60 % 60, seconds % 60, hours < 12 ? "AM" : "PM");
    for (int line = 8; line <= 27; ++line) AppendFormatted(text, "Setting %02d = %d", line, line);
    AppendFormatted(text, "Station: St%04d", sample);
    // The loop bounds hold the later fields in place: one line more or less here would shift the
    // depth and the start of the data.
    for (int line = 29; line <= 54; ++line) {
        if (line == 39) {
            AppendFormatted(text, "Data Points = %d", points);
        } else {
            AppendFormatted(text, "Setting %02d = %d", line, line);
        }
    }
    // Cycles with the sample number: sample 1 gives 1.0, sample 79 gives 40.0 and sample 80 starts
    // again at 0.5.
    AppendFormatted(text, "Depth (m): %.1f", 0.5 + 0.5 * (sample % 80));
    AppendLine(text, "");
    AppendLine(text, "Potential/V, Current/A");
    AppendLine(text, "");
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An existing path is accepted, so a rebuild can write over an old corpus. Only the last component
// is made; its parent must exist.
void MakeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    }
}

void WriteFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot create " + path);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts too, since buffered bytes may fail only then.
    if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

std::string ReadSmallFile(const std::string& path) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A missing file reads as empty text, which matches no stamp and so leads to generation.
    if (file == nullptr) return text;
    char chunk[256];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
    return text;
}

std::string ScanName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "scan_%05d.txt", index);
    return name;
}

// A change to a constant printed here makes existing corpora stale. A change to the curve
// formulas, the header or SinglePointCounts does not alter this text, so StampVersion must be
// raised for those.
std::string StampText() {
    char text[160];
    std::snprintf(text, sizeof text,
                  "kelmarin benchmark corpus %d: seed %llu, %d scans of %d points, singles of "
                  "1000/3000/10000 points, one rising scan\n",
                  StampVersion, static_cast<unsigned long long>(CorpusSeed), CorpusScanCount,
                  CorpusPointsPerScan);
    return text;
}

}  // namespace

std::string ScanFileText(std::uint64_t seed, int index, int points, ScanShape shape) {
    // Each index gets its own random stream, so a file does not depend on which others were made
    // before it. Adding 1 keeps the factor from vanishing at index 0.
    Random random(seed ^ (0xD1B54A32D192ED03ull * static_cast<std::uint64_t>(index + 1)));
    // Drawn from a generator seeded by the sample number alone, so all replicates of a sample
    // share one level between 5 and 60. The next line spreads them by about 1.5 percent.
    const double sample_oxygen =
        5.0 +
        55.0 * Random(seed + static_cast<std::uint64_t>(index / ReplicatesPerSample)).Uniform();
    const double oxygen = sample_oxygen * (1.0 + 0.015 * random.Gauss());
    const double base = 3.0 + 0.05 * random.Gauss();
    const double slope = 1.5 + 0.03 * random.Gauss();
    const double dip = 0.8 + 0.03 * random.Gauss();
    const double oxygen_centre = 0.66 + 0.004 * random.Gauss();
    const double solvent = 380.0 * (1.0 + 0.03 * random.Gauss());

    std::string text;
    // A line such as -0.1000, tab, 3.0000e-09 and CRLF takes 20 bytes, or 21 with a negative
    // current; the 2048 leaves room for the header.
    text.reserve(static_cast<std::size_t>(points) * 22 + 2048);
    AppendHeader(text, index, points);
    // At least 2 points are needed, because the step divides by points - 1. With 2 they fall at
    // 0.1 and 1.8.
    for (int i = 0; i < points; ++i) {
        // Inverted potential, 0.1 V to 1.8 V; the file holds it with its sign.
        const double p = 0.1 + 1.7 * static_cast<double>(i) / static_cast<double>(points - 1);
        double nanoamperes = 0.0;
        if (shape == ScanShape::Rising) {
            // A straight line from 2 to 172 nA, with no peak and no noise.
            nanoamperes = 2.0 + 100.0 * (p - 0.1);
        } else {
            // The solvent term reaches its full value, about 380 nA, at 1.8 V and falls by a
            // factor of e for each 0.08 V below that.
            nanoamperes = base + slope * (p - 0.1) - dip * Bell(p, 0.17, 0.05) +
                          oxygen * Bell(p, oxygen_centre, 0.07) +
                          0.9 * oxygen * Bell(p, 1.30, 0.09) +
                          solvent * std::exp((p - 1.8) / 0.08) + 0.2 * random.Gauss();
        }
        char line[64];
        std::snprintf(line, sizeof line, "%.4f\t%.4e\r\n", -p, nanoamperes * 1e-9);
        text += line;
    }
    return text;
}

std::string Corpus::SinglePath(int points) const {
    return single_directory + "/points_" + std::to_string(points) + ".txt";
}

std::string Corpus::RisingPath() const {
    return single_directory + "/rising_" + std::to_string(CorpusPointsPerScan) + ".txt";
}

Corpus PrepareCorpus(const std::string& root) {
    Corpus corpus;
    corpus.root = root;
    corpus.scan_directory = root + "/scans";
    corpus.single_directory = root + "/single";
    for (int index = 0; index < CorpusScanCount; ++index)
        corpus.scan_names.push_back(ScanName(index));

    const std::string stamp_path = root + "/" + StampName;
    // The names are already filled in, so this early return hands back the same Corpus as a full
    // generation.
    if (IsDirectory(corpus.scan_directory) && ReadSmallFile(stamp_path) == StampText())
        return corpus;

    std::fprintf(stderr, "Generating the benchmark corpus in %s ...\n", root.c_str());
    // The old stamp goes before any file is written. Otherwise a matching stamp left beside a
    // deleted scans directory would vouch for a rebuild that was cut short.
    std::remove(stamp_path.c_str());
    MakeDirectory(root);
    MakeDirectory(corpus.scan_directory);
    MakeDirectory(corpus.single_directory);
    for (int index = 0; index < CorpusScanCount; ++index) {
        WriteFile(corpus.scan_directory + "/" + corpus.scan_names[static_cast<std::size_t>(index)],
                  ScanFileText(CorpusSeed, index, CorpusPointsPerScan, ScanShape::Realistic));
    }
    // Index 0 each time, so these files share the curve parameters of the first scan and differ in
    // how finely it is sampled.
    for (const int points : SinglePointCounts) {
        WriteFile(corpus.SinglePath(points),
                  ScanFileText(CorpusSeed, 0, points, ScanShape::Realistic));
    }
    WriteFile(corpus.RisingPath(),
              ScanFileText(CorpusSeed, 0, CorpusPointsPerScan, ScanShape::Rising));
    // Written last: a corpus whose generation was cut short has no stamp and is made anew.
    WriteFile(stamp_path, StampText());
    return corpus;
}

SmallCampaign PrepareSmallCampaign(const std::string& root) {
    SmallCampaign campaign;
    campaign.directory = root + "/small";
    for (int index = 0; index < SmallCampaignCount; ++index)
        campaign.names.push_back(ScanName(index));
    const std::string stamp_path = root + "/small.stamp";
    // Holds the seed and both sizes but no version number, so a change to ScanFileText alone
    // leaves an existing small campaign in use.
    const std::string stamp = "seed " + std::to_string(CorpusSeed) + ", " +
                              std::to_string(SmallCampaignCount) + " scans of " +
                              std::to_string(SmallScanPoints) + " points\n";
    if (IsDirectory(campaign.directory) && ReadSmallFile(stamp_path) == stamp) return campaign;

    std::fprintf(stderr, "Generating %d small scans in %s ...\n", SmallCampaignCount,
                 campaign.directory.c_str());
    std::remove(stamp_path.c_str());
    MakeDirectory(root);
    MakeDirectory(campaign.directory);
    for (int index = 0; index < SmallCampaignCount; ++index) {
        WriteFile(campaign.directory + "/" + campaign.names[static_cast<std::size_t>(index)],
                  ScanFileText(CorpusSeed, index, SmallScanPoints, ScanShape::Realistic));
    }
    // Last here too, so that an interrupted run is generated again.
    WriteFile(stamp_path, stamp);
    return campaign;
}

std::string DefaultCorpusRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* root = std::getenv("KELMARIN_BENCH_CORPUS"); root != nullptr && *root != '\0')
        return root;
    return KELMARIN_BENCH_CORPUS_DIR;
}

std::string WriteList(const std::string& path, const std::vector<std::string>& names) {
    std::ofstream file(path, std::ios::trunc);
    for (const std::string& name : names) file << name << '\n';
    // A failed open leaves the stream in a failed state through the whole loop, so this one test
    // catches it.
    if (!file) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace kelmarin::bench
