// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile samples: each scan, sample and setting a scientist must not average without knowing
// gets its flags on the run's records and one sentence in the run's flag warnings, while the
// result lines stay what they always were; with one job or several, the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "tests/support/analyte_run.h"
#include "tests/support/analyte_scans.h"
#include "tests/support/measurement_cases.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::PeakScan;
using test_support::RunFixture;
using test_support::ScanFile;
using test_support::Sweep;
using test_support::TwoPeakScan;
using Lines = std::vector<std::string>;

class RecordingSink final : public ResultSink {
public:
    void AppendLine(const std::string& line) override { lines.push_back(line); }
    void FileDone(const FileRecord& record) override { records.push_back(record); }
    Lines lines;
    std::vector<FileRecord> records;
};

std::string Text(double value) {
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// 101 points at 0.00 to 1.00 V (as stored) with the currents, in amperes as the file writes
// them, that `amperes` gives.
ScanFile WithAmperes(const std::string& label, const std::function<double(int)>& amperes) {
    ScanFile scan;
    scan.label = label;
    for (int i = 0; i <= 100; ++i) scan.points.emplace_back(Text(-i / 100.0), Text(amperes(i)));
    return scan;
}

// A PeakScan whose data lines each hold `extra` after the pair.
ScanFile WithExtraColumns(ScanFile scan, const std::string& extra) {
    for (auto& point : scan.points) point.second += extra;
    return scan;
}

// A PeakScan whose data lines hold the potential alone.
ScanFile PotentialsOnly(ScanFile scan) {
    for (auto& point : scan.points) point.second.clear();
    return scan;
}

// A scan's first `count` points: the file cut there, its last lines missing.
ScanFile CutAfter(ScanFile scan, std::size_t count) {
    scan.points.resize(count);
    return scan;
}

// A scan whose point `slot` has the current `amperes`, as the file writes it.
ScanFile WithCurrentAt(ScanFile scan, std::size_t slot, const std::string& amperes) {
    scan.points.at(slot).second = amperes;
    return scan;
}

struct ListedBytes {
    std::string name;
    std::string bytes;
};

struct HostileCase {
    std::string name;
    std::vector<ListedBytes> files;
    std::function<void(AnalysisSettings&)> set;
    // Per listed file: its flags (file and measurement) of each analyte, codes joined by "/".
    Lines flags;
    // Per listed file: the sample's flags of each analyte on the file completing it.
    Lines sample_flags;
    Lines flag_warnings;
    Lines result_lines;
    bool no_statistics = false;
};

std::string PerAnalyte(const FileRecord& record,
                       const std::function<QualityFlags(std::size_t)>& flags) {
    std::string text;
    for (std::size_t k = 0; k < record.Analytes->size(); ++k)
        text += (k == 0 ? "" : "/") + FlagCodes(flags(k));
    return text;
}

std::string SampleFlagsOf(const FileRecord& record) {
    if (record.SampleFlags.empty()) return "";
    return PerAnalyte(record, [&](std::size_t k) { return record.SampleFlags[k]; });
}

// The words of the measurement flags most cases have.
const std::string ViNoStep = "no falling step in the Vi window, a fallback chose the minimum";
const std::string VfNoStep = "no falling step in the Vf window, a fallback chose the maximum";
const std::string NoPoint = "a fallback chose no point, so the value is not a measurement";
const std::string Negative = "the peak height is negative";
const std::string Unsmoothed =
    "a chosen point lies among the scan's first or last h points, not a full mean";
const std::string Absurd =
    "a current the measurement reads is 1 A or more in size, or not a number";
const std::string Edge =
    "a chosen point is on its window's edge: the peak may lie outside the window";
const std::string PastData = "the measurement read past the scan's last smoothed point";

std::vector<HostileCase> HostileCases() {
    const auto defaults = [](AnalysisSettings&) {};
    const std::string clean = PeakScan("A1", 9.0).Text();
    const std::string clean2 = PeakScan("A2", 10.0).Text();
    // Flat: no falling step anywhere, and no point is more asymmetric than another.
    const std::string flat = Sweep("F3", [](int) { return 2.5; }).Text();
    const auto valley_and_top = [](const std::string& label) {
        return Sweep(
                   label,
                   [](int i) { return std::abs(i - 17) + std::max(0, 30 - 6 * std::abs(i - 66)); })
            .Text();
    };
    return {
        {"a flat scan among the kept replicates",
         {{"a1.txt", clean}, {"a2.txt", clean2}, {"a3.txt", flat}},
         defaults,
         {"", "", "vi-no-step;vf-no-step;no-point;negative;edge-extremum"},
         {"", "", "flagged-replicate"},
         {"The scan file 'a3.txt' is flagged: 'O2': " + ViNoStep + "; " + VfNoStep + "; " +
              NoPoint + "; " + Negative + "; " + Edge + ".",
          "Sample 1, completed by 'a3.txt', is flagged: 'O2': a kept replicate is flagged."},
         {"A1   9", "A2   10", "F3   -663.5"}},
        {"no falling step in the Vi window",
         {{"s.txt", Sweep("S1", [](int i) { return i == 60 ? 1000.0 : i * i / 100.0; }).Text()}},
         defaults,
         {"vi-no-step"},
         {""},
         {"The scan file 's.txt' is flagged: 'O2': " + ViNoStep + "."},
         {"S1   990.3901"}},
        {"no falling step in the Vf window",
         {{"s.txt", Sweep("S1", [](int i) { return i == 20 ? 50.0 : i; }).Text()}},
         defaults,
         {"vf-no-step;edge-extremum"},
         {""},
         {"The scan file 's.txt' is flagged: 'O2': " + VfNoStep + "; " + Edge + "."},
         {"S1   60"}},
        {"a negative height",
         {{"n.txt", PeakScan("N1", -5.0).Text()}},
         defaults,
         {"negative"},
         {""},
         {"The scan file 'n.txt' is flagged: 'O2': " + Negative + "."},
         {"N1   -5"}},
        {"Vi and Vf typed with the file's own sign",
         {{"w.txt", clean}},
         [](AnalysisSettings& s) {
             s.ViText = "-0.17";
             s.VfText = "-0.66";
         },
         {"vi-no-step;vf-no-step;no-point;vi-window-empty;vf-window-empty;vi-above-vf"},
         {""},
         {"The scan file 'w.txt' is flagged: 'O2': " + ViNoStep + "; " + VfNoStep + "; " + NoPoint +
          "; the Vi window holds no point of the "
          "scan; the Vf window holds no point of the scan (the file's potentials run from -1 to "
          "0 V; Vi and Vf are typed with the sign inverted, so that Vi -0.17 and Vf -0.66 stand "
          "for 0.17 and 0.66 V in the file); Vi is above Vf."},
         {"A1   0"}},
        {"a scan file without points",
         {{"e.txt",
           [] {
               ScanFile empty;
               empty.label = "E1";
               return empty.Text();
           }()}},
         defaults,
         {"vi-no-step;vf-no-step;no-point;vi-window-empty;vf-window-empty"},
         {""},
         {"The scan file 'e.txt' is flagged: 'O2': " + ViNoStep + "; " + VfNoStep + "; " + NoPoint +
          "; the Vi window holds no point of the scan; the Vf window holds no point of the scan "
          "(the file holds no data points)."},
         {"E1   0"}},
        {"Vi above Vf",
         {{"v.txt", clean}},
         [](AnalysisSettings& s) {
             s.ViText = "0.66";
             s.VfText = "0.17";
         },
         {"negative;vi-above-vf"},
         {""},
         {"The scan file 'v.txt' is flagged: 'O2': " + Negative + "; Vi is above Vf."},
         {"A1   -6"}},
        {"a half-width past half the points",
         {{"h.txt", clean}},
         [](AnalysisSettings& s) { s.SmoothingText = "11"; },
         {"vi-no-step;vf-no-step;no-point;negative;window-past-data;unsmoothed-point;edge-extremum;"
          "wide-smoothing"},
         {""},
         {"The scan file 'h.txt' is flagged: the smoothing half-width reaches past half the scan's "
          "points; 'O2': " +
          ViNoStep + "; " + VfNoStep + "; " + NoPoint + "; " + Negative + "; " + PastData + "; " +
          Unsmoothed + "; " + Edge + "."},
         {"A1   -666"}},
        // 2h + 1 points: the average spans the scan, no further.
        {"a half-width of half the points",
         {{"h.txt", clean}},
         [](AnalysisSettings& s) { s.SmoothingText = "10"; },
         {"vi-no-step;vf-no-step;no-point;negative;window-past-data;unsmoothed-point;edge-"
          "extremum"},
         {""},
         {"The scan file 'h.txt' is flagged: 'O2': " + ViNoStep + "; " + VfNoStep + "; " + NoPoint +
          "; " + Negative + "; " + PastData + "; " + Unsmoothed + "; " + Edge + "."},
         {"A1   -666"}},
        // Beyond single precision once in nA: a falling step to infinity in the Vf window, and a
        // fallback onto infinity in the Vi window.
        {"currents of 3e38 A",
         {{"x.txt",
           WithAmperes("X1", [](int i) { return i == 60 ? 6e38 : 3e38 * i * i / 1e4; }).Text()}},
         defaults,
         {"vi-no-step;not-finite;absurd-current"},
         {""},
         {"The scan file 'x.txt' is flagged: 'O2': " + ViNoStep +
          "; a potential, a current or the height is not "
          "a finite number; " +
          Absurd + "."},
         {"X1   nan"}},
        // Beyond a double once in nA: the file's point itself is infinite, outside both windows,
        // but within the neighbourhoods of the Vf window's fallback, whose choice it moves.
        {"a current of 1e300 A",
         {{"x.txt", WithAmperes("X2", [](int i) { return i == 90 ? 1e300 : i * 1e-9; }).Text()}},
         defaults,
         {"vi-no-step;vf-no-step;not-finite;absurd-current"},
         {""},
         {"The scan file 'x.txt' is flagged: a potential, a current or the height is not a "
          "finite number; 'O2': " +
          ViNoStep + "; " + VfNoStep + "; " + Absurd + "."},
         {"X2   52"}},
        // A PeakScan's Vf window holds slots 11 to 16 (0.55 to 0.80 V). Cut after slot 13, its
        // walk runs on through the zeros past the scan; the falling step at the cut is no higher
        // than the one at slot 11, so the value stays.
        {"a scan cut inside the Vf window",
         {{"a1.txt", clean}, {"c.txt", CutAfter(PeakScan("C1", 9.0), 14).Text()}},
         defaults,
         {"", "window-past-data"},
         {"", ""},
         {"The scan file 'c.txt' is flagged: 'O2': " + PastData + "."},
         {"A1   9", "C1   9"}},
        // -3e38 A at 0.75 V: the step into it, from 11 nA, becomes the maximum.
        {"a current of -3e38 A inside the Vf window",
         {{"a1.txt", clean}, {"x.txt", WithCurrentAt(PeakScan("X3", 9.0), 15, "-3e38").Text()}},
         defaults,
         {"", "absurd-current"},
         {"", ""},
         {"The scan file 'x.txt' is flagged: 'O2': " + Absurd + "."},
         {"A1   9", "X3   10"}},
        // The same current at 0.90 V lies past the slot the last falling-step test reads.
        {"a current of -3e38 A beyond what the measurement reads",
         {{"x.txt", WithCurrentAt(PeakScan("X4", 9.0), 18, "-3e38").Text()}},
         defaults,
         {""},
         {""},
         {},
         {"X4   9"}},
        // Vf 1.975: the second analyte's Vf window starts at 1.85 V, three points before the
        // scan's end (2.00 V), and runs on past it. Oxygen's windows lie well inside.
        {"a second analyte whose Vf window runs past the scan's last point",
         {{"b1.txt", TwoPeakScan("B1", 5.0, 3.0).Text()},
          {"b2.txt", TwoPeakScan("B2", 6.0, 2.0).Text()}},
         [](AnalysisSettings& s) {
             s.OtherPeaks = {{true, "EDGE", test_support::SecondVi, "1.975", {}, {}}};
         },
         {"/window-past-data", "/window-past-data"},
         {"", ""},
         {"The scan file 'b1.txt' is flagged: 'EDGE': " + PastData + ".",
          "The scan file 'b2.txt' is flagged: 'EDGE': " + PastData + "."},
         {"B1   5", "B2   6"}},
        // A valley at 0.17 V and a triangle 30 nA high on 0.66 V, on a current rising 1 nA a
        // point: smoothed over 1, the minimum is 2/3 nA (in single precision) and the maximum 75.
        // The second analyte's Vi window (from 0.80 V) holds the scan's end: its last falling
        // step lands on the one zero the smoothing leaves.
        {"a second analyte whose Vi window holds the scan's end, smoothed over 1",
         {{"e1.txt", valley_and_top("E1")}, {"e2.txt", valley_and_top("E2")}},
         [](AnalysisSettings& s) {
             s.SmoothingText = "1";
             s.OtherPeaks = {{true, "END", "0.95", "0.97", {}, {}}};
         },
         {"/window-past-data;unsmoothed-point", "/window-past-data;unsmoothed-point"},
         {"", ""},
         {"The scan file 'e1.txt' is flagged: 'END': " + PastData + "; " + Unsmoothed + ".",
          "The scan file 'e2.txt' is flagged: 'END': " + PastData + "; " + Unsmoothed + "."},
         {"E1   74.3334", "E2   74.3334"}},
        // Read in pairs, the columns give currents of 1 to 3 A.
        {"a data section of five columns",
         {{"c.txt", WithExtraColumns(PeakScan("C5", 20.0), "\t1\t2\t3").Text()}},
         defaults,
         {"absurd-current;irregular-data"},
         {""},
         {"The scan file 'c.txt' is flagged: the data lines do not hold two numbers each; 'O2': " +
          Absurd + "."},
         {"C5   3350000000"}},
        // Read in pairs, every other potential is a current, falling all the way.
        {"a data section of one column",
         {{"c.txt", PotentialsOnly(PeakScan("C1", 20.0)).Text()}},
         defaults,
         {"negative;edge-extremum;irregular-data"},
         {""},
         {"The scan file 'c.txt' is flagged: the data lines do not hold two numbers each; 'O2': " +
          Negative + "; " + Edge + "."},
         {"C1   -200000000"}},
        {"a file that is not a scan in the middle of a sample",
         {{"a1.txt", clean}, {"notes.txt", "Notes, not a scan.\n"}, {"a3.txt", clean2}},
         defaults,
         {"", "", ""},
         {"", "", "not-scan-in-sample;few-replicates"},
         {"Sample 1, completed by 'a3.txt', is flagged: 'O2': a file that is not a scan file takes "
          "a "
          "replicate's place; fewer kept replicates than the settings ask for."},
         {"A1   9", "Not scan data file", "A2   10"}},
        {"a file that is not a scan completing a sample",
         {{"a1.txt", clean}, {"a2.txt", clean2}, {"notes.txt", "Notes, not a scan.\n"}},
         defaults,
         {"", "", ""},
         {"", "", "not-scan-in-sample;few-replicates"},
         {"Sample 1, completed by 'notes.txt', is flagged: 'O2': a file that is not a scan file "
          "takes a replicate's place; fewer kept replicates than the settings ask for."},
         {"A1   9", "A2   10", "Not scan data file"}},
        // Oxygen's statistics stand; the second analyte keeps one height.
        {"a second analyte with too few kept replicates",
         {{"b1.txt", TwoPeakScan("B1", 5.0, 3.0).Text()},
          {"b2.txt", TwoPeakScan("B2", 6.0, 2.0).Text()},
          {"b3.txt", PeakScan("B3", 8.0).Text()}},
         [](AnalysisSettings& s) { s.OtherPeaks = {test_support::SecondRow()}; },
         {"/", "/", "/vi-no-step;vf-no-step;no-point;vi-window-empty;vf-window-empty"},
         {"", "", "/few-replicates"},
         {"The scan file 'b3.txt' is flagged: 'HS-': " + ViNoStep + "; " + VfNoStep + "; " +
              NoPoint +
              "; the Vi window holds no point of the "
              "scan; the Vf window holds no point of the scan (the file's potentials run from -1 "
              "to "
              "0 V; Vi and Vf are typed with the sign inverted, so that Vi 1.17 and Vf 1.66 stand "
              "for "
              "-1.17 and -1.66 V in the file).",
          "Sample 1, completed by 'b3.txt', is flagged: 'HS-': fewer kept replicates than the "
          "settings ask for."},
         {"B1   5", "B2   6", "B3   8"}},
        // Quoted as a file name is, so that the name can neither split the warning nor reach
        // the terminal as an escape sequence, and cut, so that a run's thousand sentences stay
        // small whatever the name's length.
        {"an analyte named with control bytes, an invalid byte and 120 KB",
         {{"b1.txt", TwoPeakScan("B1", 5.0, 3.0).Text()},
          {"b2.txt", TwoPeakScan("B2", 6.0, 2.0).Text()},
          {"b3.txt", PeakScan("B3", 8.0).Text()}},
         [](AnalysisSettings& s) {
             PeakRowTexts row = test_support::SecondRow();
             row.Name = "H\nS\x1b[2J\xff" + std::string(122880, 'x');
             s.OtherPeaks = {row};
         },
         {"/", "/", "/vi-no-step;vf-no-step;no-point;vi-window-empty;vf-window-empty"},
         {"", "", "/few-replicates"},
         {"The scan file 'b3.txt' is flagged: 'H\\x0aS\\x1b[2J\\xff" + std::string(52, 'x') +
              "\u2026': " + ViNoStep + "; " + VfNoStep + "; " + NoPoint +
              "; the Vi window holds no point of the scan; the Vf window holds no point of the "
              "scan (the file's potentials run from -1 to 0 V; Vi and Vf are typed with the sign "
              "inverted, so that Vi 1.17 and Vf 1.66 stand for -1.17 and -1.66 V in the file).",
          "Sample 1, completed by 'b3.txt', is flagged: 'H\\x0aS\\x1b[2J\\xff" +
              std::string(52, 'x') + "\u2026': fewer kept replicates than the settings ask for."},
         {"B1   5", "B2   6", "B3   8"}},
        {"no replicates",
         {{"a1.txt", clean}, {"a2.txt", clean2}},
         [](AnalysisSettings& s) { s.ReplicatesText = "0"; },
         {"", ""},
         {"", ""},
         {"With a replicate count of 0 per sample and an omit count of 1, fewer than two "
          "replicates are left to "
          "average: no sample gets statistics."},
         {"A1   9", "A2   10"},
         true},
        {"an omit count that leaves one replicate",
         {{"a1.txt", clean}, {"a2.txt", clean2}, {"a3.txt", clean}},
         [](AnalysisSettings& s) { s.OmitText = "2"; },
         {"", "", ""},
         {"", "", ""},
         {"With a replicate count of 3 per sample and an omit count of 2, fewer than two "
          "replicates are left to "
          "average: no sample gets statistics."},
         {"A1   9", "A2   10", "A1   9"},
         true},
        {"two replicates, none omitted: nothing flagged",
         {{"a1.txt", clean}, {"a2.txt", clean2}},
         [](AnalysisSettings& s) {
             s.ReplicatesText = "2";
             s.OmitText = "0";
         },
         {"", ""},
         {"", ""},
         {},
         {"A1   9", "A2   10"}},
    };
}

void ExpectHostileCase(const HostileCase& c, int jobs) {
    RunFixture run;
    run.settings.Jobs = jobs;
    for (const ListedBytes& file : c.files) run.Add(file.name, file.bytes);
    c.set(run.settings);
    RecordingSink sink;

    const RunOutcome outcome = RunBatch(run.settings, sink, *run.state, run.environment);

    ASSERT_TRUE(outcome.Succeeded()) << outcome.failure;
    ASSERT_EQ(sink.records.size(), c.files.size());
    Lines flags;
    Lines sample_flags;
    for (const FileRecord& record : sink.records) {
        flags.push_back(PerAnalyte(record, [&](std::size_t k) { return record.FlagsOf(k); }));
        sample_flags.push_back(SampleFlagsOf(record));
    }
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(sample_flags, c.sample_flags);
    EXPECT_EQ(outcome.flags.Has(QualityFlag::NoStatistics), c.no_statistics);
    EXPECT_EQ(outcome.flag_warnings, c.flag_warnings);
    Lines result_lines = c.result_lines;
    result_lines.insert(result_lines.end(), {" ", "Job Complete"});
    EXPECT_EQ(sink.lines, result_lines);
}

TEST(QualityFlagsRun, HostileSamplesAreFlagged) {
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        ExpectHostileCase(c, 1);
    }
}

// The flags are found on the run's own thread from what the workers took over: the same.
TEST(QualityFlagsRun, SameFlagsWithSeveralJobs) {
    for (const HostileCase& c : HostileCases()) {
        for (const int jobs : {2, 7}) {
            SCOPED_TRACE(c.name + ", jobs " + std::to_string(jobs));
            ExpectHostileCase(c, jobs);
        }
    }
}

}  // namespace
}  // namespace kelmarin
