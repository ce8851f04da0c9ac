// SPDX-License-Identifier: GPL-3.0-or-later
// The peaks table beside the reports, as safe as they are: never through a link or into a FIFO,
// never touched by a run the reports' lock refuses, whole rows after a stop, and a full disk
// named among the report problems while whatever stood at its name stays.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "tests/support/analyte_run.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

namespace fs = std::filesystem;
using test_support::AddFiles;
using test_support::AnalyteRunFiles;
using test_support::RunFixture;
using test_support::SecondRow;
using Lines = std::vector<std::string>;

// The run's files, the reports and nothing else yet.
void Prepare(RunFixture& run) {
    AddFiles(run, AnalyteRunFiles());
}

// The names in the directory, sorted.
Lines Listing(const fs::path& dir) {
    Lines names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Reports {
    std::string summary;
    std::string plot;
    Lines lines;

    bool operator==(const Reports&) const = default;
};

Reports ReportsOf(const RunFixture& run) {
    return {run.Summary(), run.Plot(), run.sink.lines};
}

// The reports of the run without the second analyte, from the same directory.
Reports ReportsWithoutTheTable(RunFixture& run) {
    EXPECT_TRUE(run.Run().Succeeded());
    Reports reports = ReportsOf(run);
    run.sink.lines.clear();
    return reports;
}

void WriteEarlierTable(const fs::path& dir) {
    std::ofstream(dir / PeaksTableName, std::ios::binary) << "earlier table\n";
}

std::string TablePath(const RunFixture& run) {
    return run.dir.str() + "/" + PeaksTableName;
}

TEST(PeaksTableSafety, NameTakenByWhatIsNotAPlainFileIsRefused) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& dir)> prepare;
        std::string reason;
        // What stands at the name afterwards, and what it points to, unchanged.
        std::function<void(const fs::path& dir)> check;
    };
    const std::vector<Case> cases = {
        {"a link to a file elsewhere",
         [](const fs::path& d) { fs::create_symlink(d / "elsewhere.txt", d / PeaksTableName); },
         "it is a symbolic link",
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / PeaksTableName));
             EXPECT_EQ(fs::read_symlink(d / PeaksTableName), d / "elsewhere.txt");
         }},
        {"a link to a name that does not exist",
         [](const fs::path& d) { fs::create_symlink("missing.csv", d / PeaksTableName); },
         "it is a symbolic link",
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / PeaksTableName));
             EXPECT_FALSE(fs::exists(fs::symlink_status(d / "missing.csv")));
         }},
        {"a FIFO nobody reads",
         [](const fs::path& d) { ASSERT_EQ(mkfifo((d / PeaksTableName).c_str(), 0644), 0); },
         "it is a FIFO",
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_fifo(fs::symlink_status(d / PeaksTableName)));
         }},
        {"a directory", [](const fs::path& d) { fs::create_directory(d / PeaksTableName); },
         "it is a directory",
         [](const fs::path& d) { EXPECT_TRUE(fs::is_empty(d / PeaksTableName)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        Prepare(run);
        run.dir.Write("elsewhere.txt", "precious");
        const Reports reports = ReportsWithoutTheTable(run);
        c.prepare(run.dir.path());
        const Lines listing = Listing(run.dir.path());
        run.settings.OtherPeaks = {SecondRow()};

        const RunOutcome outcome = run.Run();

        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.report_problems,
                  Lines{"Cannot create the peaks table '" + TablePath(run) + "': " + c.reason +
                        "; an output is only written into a plain file"});
        EXPECT_EQ(ReportsOf(run), reports);
        EXPECT_EQ(run.dir.Read("elsewhere.txt"), "precious");
        EXPECT_EQ(Listing(run.dir.path()), listing);
        c.check(run.dir.path());
    }
}

// What takes the name while the run goes on is looked at again before the table takes the name:
// the table is dropped, with nothing left beside it, and what stands there is not followed.
TEST(PeaksTableSafety, NameTakenDuringTheRunIsRefusedAtTheEnd) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& dir)> plant;
        std::string reason;
        std::function<void(const fs::path& dir)> check;
    };
    const std::vector<Case> cases = {
        {"a link to a file elsewhere",
         [](const fs::path& d) { fs::create_symlink(d / "elsewhere.txt", d / PeaksTableName); },
         "it is a symbolic link",
         [](const fs::path& d) { EXPECT_TRUE(fs::is_symlink(d / PeaksTableName)); }},
        {"a FIFO nobody reads",
         [](const fs::path& d) { ASSERT_EQ(mkfifo((d / PeaksTableName).c_str(), 0644), 0); },
         "it is a FIFO",
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_fifo(fs::symlink_status(d / PeaksTableName)));
         }},
    };
    for (const int jobs : {1, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + ", jobs " + std::to_string(jobs));
            RunFixture run;
            Prepare(run);
            run.dir.Write("elsewhere.txt", "precious");
            const Reports reports = ReportsWithoutTheTable(run);
            run.settings.OtherPeaks = {SecondRow()};
            run.settings.Jobs = jobs;
            const int last = static_cast<int>(AnalyteRunFiles().size()) - 1;
            run.environment.before_file = [&](int index) {
                if (index == last) c.plant(run.dir.path());
            };

            const RunOutcome outcome = run.Run();

            EXPECT_TRUE(outcome.completed);
            EXPECT_EQ(outcome.report_problems,
                      Lines{"Cannot write the peaks table '" + TablePath(run) + "': " + c.reason +
                            "; an output is only written into a plain file"});
            EXPECT_EQ(ReportsOf(run), reports);
            EXPECT_EQ(run.dir.Read("elsewhere.txt"), "precious");
            // The files, the reports, "elsewhere.txt" and what was planted: no temporary file.
            EXPECT_EQ(Listing(run.dir.path()).size(), AnalyteRunFiles().size() + 4);
            c.check(run.dir.path());
        }
    }
}

// A second run while the first holds the reports between two files: refused by their lock, it
// creates nothing and leaves the table that stands there; the first one then writes its own.
TEST(PeaksTableSafety, RunRefusedByTheReportsLockLeavesTheTableAlone) {
    RunFixture first;
    Prepare(first);
    first.settings.OtherPeaks = {SecondRow()};
    first.dir.Write(PeaksTableName, "earlier table\n");
    std::optional<RunOutcome> second;
    Lines listing_before;
    Lines listing_after;
    std::string table_after;
    const RunEnvironment second_environment = first.environment;
    first.environment.before_file = [&](int index) {
        if (index != 1) return;
        listing_before = Listing(first.dir.path());
        test_support::LineCollector sink;
        const auto state = std::make_unique<EngineState>();
        second = RunBatch(first.settings, sink, *state, second_environment);
        listing_after = Listing(first.dir.path());
        table_after = first.dir.Read(PeaksTableName);
    };

    const RunOutcome outcome = first.Run();

    ASSERT_TRUE(second);
    EXPECT_FALSE(second->completed);
    EXPECT_TRUE(second->failure.starts_with("Another run is writing the reports"));
    EXPECT_TRUE(second->report_problems.empty());
    EXPECT_EQ(listing_after, listing_before);
    EXPECT_EQ(table_after, "earlier table\n");
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_TRUE(first.dir.Read(PeaksTableName).starts_with("position,file,"));
}

// The table's lines: the header, then two per file (oxygen and the second analyte).
Lines TableLines(const std::string& table) {
    Lines lines;
    for (std::size_t start = 0, end; start < table.size(); start = end + 2) {
        end = table.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(table.substr(start, end - start + 2));
    }
    return lines;
}

std::string FirstLines(const Lines& lines, std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count && k < lines.size(); ++k) text += lines[k];
    return text;
}

// Stopped before a file, with one job or two, the run keeps the table with the header and the
// whole rows of every file before it, as a run through them all wrote them.
TEST(PeaksTableSafety, StoppedRunKeepsTheWholeRowsOfTheFilesBefore) {
    RunFixture whole;
    Prepare(whole);
    whole.settings.OtherPeaks = {SecondRow()};
    ASSERT_TRUE(whole.Run().Succeeded());
    const Lines lines = TableLines(whole.dir.Read(PeaksTableName));
    ASSERT_EQ(lines.size(), 1 + 2 * AnalyteRunFiles().size());

    for (const int jobs : {1, 2}) {
        for (const int stop_before : {0, 1, 5, 11}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs) + ", stopped before file " +
                         std::to_string(stop_before));
            RunFixture run;
            Prepare(run);
            run.settings.OtherPeaks = {SecondRow()};
            run.settings.Jobs = jobs;
            bool stop = false;
            run.environment.before_file = [&](int index) { stop = stop || index == stop_before; };
            run.environment.stop_requested = [&] { return stop; };

            const RunOutcome outcome = run.Run();

            EXPECT_TRUE(outcome.stopped);
            EXPECT_EQ(outcome.files_done, stop_before);
            EXPECT_TRUE(outcome.report_problems.empty());
            EXPECT_EQ(run.dir.Read(PeaksTableName),
                      FirstLines(lines, 1 + 2 * static_cast<std::size_t>(stop_before)));
            EXPECT_EQ(Listing(run.dir.path()).size(), AnalyteRunFiles().size() + 3);
        }
    }
}

// A run that fails on oxygen's Vi at its first scan file keeps the rows of the file before it.
TEST(PeaksTableSafety, FailedRunKeepsTheWholeRowsOfTheFilesBefore) {
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        RunFixture run;
        run.Add("notes.txt", "Notes on the core, not a scan.\n");
        Prepare(run);
        run.settings.ViText = "abc";
        run.settings.OtherPeaks = {SecondRow()};
        run.settings.Jobs = jobs;

        const RunOutcome outcome = run.Run();

        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.failure, "'abc' is not a valid floating point value");
        EXPECT_TRUE(outcome.report_problems.empty());
        const auto rows = test_support::CsvRows(run.dir.Read(PeaksTableName));
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0][0], "position");
        for (std::size_t k : {1u, 2u}) {
            ASSERT_GT(rows[k].size(), 11u);
            EXPECT_EQ(rows[k][1], "notes.txt");
            EXPECT_EQ(rows[k][11], k == 1 ? "O2" : "HS-");
        }
    }
}

// A disk that fills after the reports: the table is a report problem, the reports are whole, and
// the table an earlier run left goes, said as a warning, with no file left beside the reports.
TEST(PeaksTableSafety, FullDiskIsAReportProblemAndRemovesTheEarlierTable) {
    RunFixture run;
    Prepare(run);
    const Reports reports = ReportsWithoutTheTable(run);
    run.settings.OtherPeaks = {SecondRow()};
    ASSERT_TRUE(run.Run().Succeeded());
    const std::size_t reports_size = std::max(reports.summary.size(), reports.plot.size());
    ASSERT_GT(run.dir.Read(PeaksTableName).size(), reports_size);
    run.sink.lines.clear();
    run.dir.Write(PeaksTableName, "earlier table\n");
    const Lines listing = Listing(run.dir.path());

    RunOutcome outcome;
    {
        const test_support::FileSizeLimit limit(reports_size);
        outcome = run.Run();
    }

    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.report_problems,
              Lines{"Cannot write the peaks table '" + TablePath(run) + "': File too large"});
    EXPECT_EQ(outcome.warnings, Lines{"The peaks table '" + TablePath(run) +
                                      "' of an earlier run was removed, as this run's peaks table "
                                      "could not be written: it does not belong with this run's "
                                      "reports."});
    EXPECT_EQ(ReportsOf(run), reports);
    Lines without_table = listing;
    std::erase(without_table, PeaksTableName);
    EXPECT_EQ(Listing(run.dir.path()), without_table);
}

// A report that cannot be opened keeps an earlier run's lines: the run still lists every file
// and writes the other report, but no other output, so that the peaks table there stays the
// one that agrees with them. A run that would write a table says it did not; the callers' own
// outputs, made once the reports are held, are never made.
TEST(PeaksTableSafety, ReportThatCannotBeOpenedLeavesEveryOtherOutputAlone) {
    struct Case {
        std::string name;
        std::function<void(const fs::path& dir)> take;
        std::string problem;
        bool second_analyte;
    };
    const std::vector<Case> cases = {
        {"the summary report a link, with a second analyte",
         [](const fs::path& d) {
             fs::remove(d / SummaryReportName);
             fs::create_symlink(d / "elsewhere.txt", d / SummaryReportName);
         },
         "Cannot create the summary report '%/KelmarinSummary.txt': it is a symbolic link; a "
         "report is only written into a plain file",
         true},
        {"the plot report a FIFO, with a second analyte",
         [](const fs::path& d) {
             fs::remove(d / PlotReportName);
             ASSERT_EQ(mkfifo((d / PlotReportName).c_str(), 0644), 0);
         },
         "Cannot create the plot report '%/KelmarinPlot.txt': it is a FIFO; a report is only "
         "written into a plain file",
         true},
        {"the plot report a directory, oxygen alone",
         [](const fs::path& d) {
             fs::remove(d / PlotReportName);
             fs::create_directory(d / PlotReportName);
         },
         "Cannot create the plot report '%/KelmarinPlot.txt': Is a directory", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        Prepare(run);
        run.dir.Write("elsewhere.txt", "precious");
        const Reports reports = ReportsWithoutTheTable(run);
        run.dir.Write(PeaksTableName, "earlier table\n");
        c.take(run.dir.path());
        const Lines listing = Listing(run.dir.path());
        if (c.second_analyte) run.settings.OtherPeaks = {SecondRow()};
        bool outputs_made = false;
        run.environment.reports_locked = [&] { outputs_made = true; };

        const RunOutcome outcome = run.Run();

        std::string problem = c.problem;
        problem.replace(problem.find('%'), 1, run.dir.str());
        Lines problems{problem};
        if (c.second_analyte) {
            problems.push_back("The peaks table '" + TablePath(run) +
                               "' was not written, since a report could not be: a run writes no "
                               "other output beside reports that are not all its own.");
        }
        EXPECT_TRUE(outcome.completed);
        EXPECT_TRUE(outcome.outputs_withheld);
        EXPECT_EQ(outcome.report_problems, problems);
        EXPECT_TRUE(outcome.warnings.empty());
        EXPECT_FALSE(outputs_made);
        EXPECT_EQ(run.sink.lines, reports.lines);
        EXPECT_EQ(run.dir.Read(PeaksTableName), "earlier table\n");
        EXPECT_EQ(run.dir.Read("elsewhere.txt"), "precious");
        EXPECT_EQ(Listing(run.dir.path()), listing);
    }
}

// A run that writes no table (oxygen alone) removes one that an earlier run left, once it has
// emptied its reports and before it reads a file, so that a run stopped at once leaves none
// either; what is not a plain file there is named and left alone, and nothing it leads to
// changes.
TEST(PeaksTableSafety, EarlierTableGoesWhenTheRunWritesNone) {
    const std::string why =
        ", as this run writes none: it does not belong with this run's reports.";
    struct Case {
        std::string name;
        std::function<void(const fs::path& dir)> leave;
        bool stopped;
        // The warning, with % for the directory; none when nothing stands at the name.
        std::optional<std::string> warning;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"a plain file", WriteEarlierTable, false,
         "The peaks table '%/KelmarinPeaks.csv' of an earlier run was removed" + why, true},
        {"a plain file, the run stopped before its first file", WriteEarlierTable, true,
         "The peaks table '%/KelmarinPeaks.csv' of an earlier run was removed" + why, true},
        {"a link to a file elsewhere",
         [](const fs::path& d) { fs::create_symlink(d / "elsewhere.txt", d / PeaksTableName); },
         false,
         "'%/KelmarinPeaks.csv' was left as it is, it is a symbolic link, which a run neither "
         "follows nor removes, although this run writes none: it does not belong with this "
         "run's reports.",
         false},
        {"a FIFO nobody reads",
         [](const fs::path& d) { ASSERT_EQ(mkfifo((d / PeaksTableName).c_str(), 0644), 0); }, false,
         "'%/KelmarinPeaks.csv' was left as it is, it is a FIFO, which a run neither follows nor "
         "removes, although this run writes none: it does not belong with this run's reports.",
         false},
        {"nothing", [](const fs::path&) {}, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        Prepare(run);
        run.dir.Write("elsewhere.txt", "precious");
        const Reports reports = ReportsWithoutTheTable(run);
        c.leave(run.dir.path());
        Lines listing = Listing(run.dir.path());
        if (c.removed) std::erase(listing, PeaksTableName);
        run.environment.stop_requested = [&] { return c.stopped; };

        const RunOutcome outcome = run.Run();

        EXPECT_EQ(outcome.completed, !c.stopped);
        EXPECT_TRUE(outcome.report_problems.empty());
        Lines warnings;
        if (c.warning) {
            std::string warning = *c.warning;
            warning.replace(warning.find('%'), 1, run.dir.str());
            warnings.push_back(warning);
        }
        EXPECT_EQ(outcome.warnings, warnings);
        if (!c.stopped) {
            EXPECT_EQ(ReportsOf(run), reports);
        }
        EXPECT_EQ(run.dir.Read("elsewhere.txt"), "precious");
        EXPECT_EQ(Listing(run.dir.path()), listing);
    }
}

}  // namespace
}  // namespace kelmarin
