// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/run_fixture.h"

#include <algorithm>

namespace kelmarin::test_support {

// Makes scans of known height and runs the engine over them in a temporary directory. Add writes a
// file and lists it, Run passes the settings, sink and state to the engine, and the reports are
// then read back from the same directory. State and sink belong to the fixture, so a second Run
// gets the same objects again.
ScanFile PeakScan(const std::string& label, double height) {
    ScanFile scan;
    scan.label = label;
    const double top = 1.0 + height;
    // The point before the Vf window stays below the maximum, which is then a peak whatever the
    // height, rather than the falling side of one outside the window.
    const double before = std::min(7.0, top - 1.0);
    std::vector<double> potentials;
    for (int k = 0; k <= 20; ++k) potentials.push_back(k / 20.0);
    // One current for each of the 21 potentials; for height 20, slots 11 and 12 hold 21 and 20.
    const std::vector<double> currents = {
        0,   1,      2,   3,       1,       2,       3,       4,       5,       6,      before,
        top, height, top, top + 1, top + 2, top + 3, top + 4, top + 5, top + 6, top + 7};
    return scan.WithPoints(potentials, currents);
}

void ThreeScanSample::WriteInto(const TempDir& dir) const {
    for (std::size_t i = 0; i < names.size(); ++i) dir.Write(names[i], Scan(i).Text());
}

RunFixture::RunFixture() {
    settings.Directory = dir.str();
    settings.SmoothingText = "0";
    // A fixed time keeps the clock out of the results.
    environment.time_of_day = [] { return std::string("12:00:00"); };
}

void RunFixture::Add(const std::string& name, const std::string& bytes) {
    dir.Write(name, bytes);
    settings.FileNames.push_back(name);
}

RunOutcome RunFixture::Run() {
    return RunBatch(settings, sink, *state, environment);
}

std::string RunFixture::SummaryBody() const {
    const std::string summary = Summary();
    const std::string dashes = std::string(90, '-') + "\r\n";
    const auto at = summary.find(dashes);
    // Empty when the line of dashes is not found.
    return at == std::string::npos ? std::string() : summary.substr(at + dashes.size());
}

void ScanDescriber::FileDone(const FileRecord& record) {
    // Described within the callback because state_ refers to the run's live state, which is read
    // here as this file left it.
    if (record.IsScan)
        described.push_back({record.Name, DescribeLastScan(state_, record, settings_)});
}

}  // namespace kelmarin::test_support
