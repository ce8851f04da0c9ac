// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the engine tests run with: a run over files in a temporary directory, sinks that collect
// its lines and records, and scans whose O2 value is known.

#include <memory>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "engine/scan_analysis.h"
#include "tests/support/scan_file.h"
#include "tests/support/temp_dir.h"

namespace kelmarin::test_support {

// Collects the result lines of a run.
class LineCollector final : public ResultSink {
public:
    void AppendLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Collects the record of every listed file of a run.
class RecordCollector final : public ResultSink {
public:
    void AppendLine(const std::string&) override {}
    void FileDone(const FileRecord& record) override { records.push_back(record); }
    std::vector<FileRecord> records;
};

// Describes each scan file as the screens do while a run hands it over: from the file's record
// and the state the run has just left.
class ScanDescriber final : public ResultSink {
public:
    ScanDescriber(const EngineState& state, const AnalysisSettings& settings)
        : state_(state), settings_(ConvertRunSettings(settings, ".")) {}
    void AppendLine(const std::string&) override {}
    void FileDone(const FileRecord& record) override;

    struct Described {
        std::string name;
        ScanAnalysis analysis;
    };
    // Every scan file of the run, in list order.
    std::vector<Described> described;

private:
    const EngineState& state_;
    const RunSettings settings_;
};

// A scan on potentials 0.00, 0.05, ..., 1.00 V with one falling step in each default window:
// from 3 nA at 0.15 V down to 1 nA at 0.20 V (the minimum) and from 1 + height nA at 0.55 V
// down to height nA at 0.60 V (the maximum). Read with half-width 0 and the default Vi and Vf,
// its O2 value is `height`.
ScanFile PeakScan(const std::string& label, double height);

// The three-scan sample: scans labelled A1, A2 and A3 whose O2 values are 9, 10 and 12 (read
// with half-width 0 and the default window), in files a1.scn, a2.scn and a3.scn, which list in
// that order. As one sample of three replicates with the first left out: AVG 11.000, SD 1.414,
// SE 1.000.
struct ThreeScanSample {
    std::vector<std::string> names = {"a1.scn", "a2.scn", "a3.scn"};
    std::vector<std::string> labels = {"A1", "A2", "A3"};
    std::vector<double> heights = {9.0, 10.0, 12.0};

    ScanFile Scan(std::size_t i) const { return PeakScan(labels[i], heights[i]); }
    void WriteInto(const TempDir& dir) const;
};

// A run over files written into a temporary directory, with a fixed time stamp.
class RunFixture {
public:
    RunFixture();

    // Writes a file into the directory and appends its name to the run's list.
    void Add(const std::string& name, const std::string& bytes);
    void Add(const std::string& name, const ScanFile& scan) { Add(name, scan.Text()); }
    RunOutcome Run();

    std::string Summary() const { return dir.Read(SummaryReportName); }
    std::string Plot() const { return dir.Read(PlotReportName); }
    // The summary report from the first line after the header's line of dashes.
    std::string SummaryBody() const;

    TempDir dir;
    AnalysisSettings settings;
    RunEnvironment environment;
    std::unique_ptr<EngineState> state = std::make_unique<EngineState>();
    LineCollector sink;
};

}  // namespace kelmarin::test_support
