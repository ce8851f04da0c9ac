// SPDX-License-Identifier: GPL-3.0-or-later
// Files and directories that go wrong under a run: unreadable, vanishing, binary, enormous or
// oddly named scan files, and reports that cannot be created or written. Each run must end as
// the engine defines, name what went wrong, and keep every line it completed.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/run_fixture.h"
#include "tests/support/unprivileged.h"

namespace kelmarin {
namespace {

namespace fs = std::filesystem;
using test_support::PeakScan;
using test_support::RunFixture;
using test_support::ScanFile;
using test_support::Unprivileged;
using Lines = std::vector<std::string>;

const std::string NotScan(NotScanDataFile);
const std::string Blanks18(18, ' ');
const std::string FirstFields = "   2026-03-14   10:15:30 AM   St01   0.5   ";
const std::string SmallPlot = "10:15:30 AM\tSt01\t11.000\t1.414\t1.000\r\n";
constexpr std::size_t MiB = 1024 * 1024;

// The summary line of a PeakScan file: minimum at 0.20 V, maximum at 0.55 V.
std::string PeakLine(const std::string& label, const std::string& o2,
                     const std::string& tail = Blanks18) {
    return label + FirstFields + "0.200   0.550   " + o2 + "   " + tail + "OK \r\n";
}

// Hands each line on to the run's collector, then lets a test act between two files.
class HookedSink final : public ResultSink {
public:
    HookedSink(Lines& lines, std::function<void(std::size_t)> after_line)
        : lines_(lines), after_line_(std::move(after_line)) {}
    void AppendLine(const std::string& line) override {
        lines_.push_back(line);
        after_line_(lines_.size());
    }

private:
    Lines& lines_;
    std::function<void(std::size_t)> after_line_;
};

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::invalid_argument("no '" + from + "' in the text");
    return text.replace(at, from.size(), to);
}

// The points of a PeakScan of `height`, each line written as "potential<TAB>current".
std::string PeakPoints(double height) {
    ScanFile scan = PeakScan("P", height);
    return scan.Text().substr(scan.Header().size());
}

// Pairs at 1.5 V, outside both windows, that take a scan to `lines` points in all.
std::string Filler(std::size_t lines, char separator) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) text += std::string("-1.5\t1e-9") + separator;
    return text;
}

// What a file that is not a scan, or one that cannot be read, leaves in a run's results: A and C
// around it keep their lines.
struct ContentCase {
    std::string name;
    std::function<std::string()> bytes;
    std::string result_line;
    // The file's summary line; when `line_start_only` is set, only how it must begin.
    std::string summary_line;
    bool line_start_only = false;
};

TEST(BatchFaults, FileContentsThatAreNotAsExpected) {
    ScanFile header;
    header.label = "B";
    const std::string high_peak_at_10000 = PeakPoints(9.0) + Filler(10000 - 21, '\n') +
                                           PeakPoints(50.0) + Filler(100000 - 10021 - 21, '\n');
    std::string one_line = PeakPoints(9.0);
    std::replace(one_line.begin(), one_line.end(), '\n', ' ');
    const std::vector<ContentCase> cases = {
        {"10 MiB of random bytes", [] { return RandomBytes(10 * MiB, 7); }, NotScan, ""},
        {"a scan header followed by 10 MiB of random bytes",
         [&] { return header.Header() + RandomBytes(10 * MiB, 11); }, "B   ", "B" + FirstFields,
         true},
        // Only the first 10000 points are read: a higher peak after them changes nothing.
        {"100000 data lines", [&] { return header.Header() + high_peak_at_10000; }, "B   9",
         PeakLine("B", "9.000")},
        {"a header line of 1 MiB",
         [&] {
             return Replaced(PeakScan("B", 9.0).Text(), "header line 2", std::string(MiB, 'x'));
         },
         "B   9", PeakLine("B", "9.000")},
        {"a data section of 1 MiB without a line break",
         [&] { return header.Header() + one_line + Filler(MiB / 10, ' '); }, "B   9",
         PeakLine("B", "9.000")},
        {"a number of 1 MiB digits left without its pair at the end",
         [] { return PeakScan("B", 9.0).Text() + std::string(MiB, '7'); }, "B   9",
         PeakLine("B", "9.000")},
        {"1 MiB without white space after AIS", [] { return "AIS" + std::string(MiB, 'x'); },
         NotScan, ""},
        {"a NUL byte in the file label",
         [] { return PeakScan(std::string("B\0N", 3), 9.0).Text(); }, std::string("B\0N   9", 7),
         PeakLine(std::string("B\0N", 3), "9.000")},
        // The NUL ends the data: the big current after it is not read.
        {"a NUL byte in the data",
         [] { return PeakScan("B", 9.0).Text() + std::string("-0.5\0\t1e-9\n-0.6\t1e-6\n", 21); },
         "B   9", PeakLine("B", "9.000")},
        {"a NUL byte before AIS", [] { return std::string("\0AIS", 4) + PeakPoints(9.0); }, NotScan,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.settings.ReplicatesText = "1";
        run.settings.OmitText = "0";
        run.Add("a", PeakScan("A", 9.0));
        run.Add("b", c.bytes());
        run.Add("c", PeakScan("C", 12.0));
        const RunOutcome outcome = run.Run();
        EXPECT_TRUE(outcome.Succeeded());
        EXPECT_TRUE(outcome.file_problems.empty());
        ASSERT_EQ(run.sink.lines.size(), 5u);
        EXPECT_EQ(run.sink.lines[0], "A   9");
        if (c.line_start_only) {
            EXPECT_TRUE(run.sink.lines[1].starts_with(c.result_line)) << run.sink.lines[1];
        } else {
            EXPECT_EQ(run.sink.lines[1], c.result_line);
        }
        EXPECT_EQ(Lines(run.sink.lines.begin() + 2, run.sink.lines.end()),
                  (Lines{"C   12", " ", "Job Complete"}));

        const std::string body = run.SummaryBody();
        const std::string first = PeakLine("A", "9.000");
        const std::string last = PeakLine("C", "12.000");
        ASSERT_TRUE(body.starts_with(first)) << body.substr(0, 200);
        ASSERT_TRUE(body.ends_with(last)) << body.substr(0, 200);
        ASSERT_GE(body.size(), first.size() + last.size());
        const std::string middle =
            body.substr(first.size(), body.size() - first.size() - last.size());
        if (c.line_start_only) {
            EXPECT_TRUE(middle.starts_with(c.summary_line)) << middle;
            EXPECT_EQ(middle.find("\r\n"), middle.size() - 2) << "not one line: " << middle;
        } else {
            EXPECT_EQ(middle, c.summary_line);
        }
    }
}

TEST(BatchFaults, FileNamesWithAwkwardCharacters) {
    const std::vector<std::string> names = {
        "scan one.txt",      "it's \"quoted\".txt",
        "line\nbreak.txt",   "\xff\xfe latin1 \xe9.txt",
        "-starts-with-dash", " ",
        "back\\slash",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        RunFixture run;
        run.Add(name, PeakScan("N", 10.0));
        const RunOutcome outcome = run.Run();
        EXPECT_TRUE(outcome.Succeeded());
        EXPECT_EQ(run.sink.lines, (Lines{"N   10", " ", "Job Complete"}));
        EXPECT_EQ(run.SummaryBody(), PeakLine("N", "10.000"));
    }
}

// A listed file the run cannot read: listed as not a scan, named with the reason, and the files
// around it analysed as usual.
struct AccessCase {
    std::string name;
    // Prepares the file "b" of the run's directory; runs after the listing.
    std::function<void(RunFixture&)> prepare;
    std::string reason;
    // Acts between the first file and the second.
    std::function<void(RunFixture&)> after_first_file = [](RunFixture&) {};
    bool needs_permissions = false;
};

TEST(BatchFaults, ListedFilesThatCannotBeRead) {
    const std::vector<AccessCase> cases = {
        {"removed after it was listed", [](RunFixture&) {}, "No such file or directory",
         [](RunFixture& run) { fs::remove(run.dir.path() / "b"); }},
        {"no read permission",
         [](RunFixture& run) { fs::permissions(run.dir.path() / "b", fs::perms::none); },
         "Permission denied", [](RunFixture&) {}, true},
        {"a directory",
         [](RunFixture& run) {
             fs::remove(run.dir.path() / "b");
             fs::create_directory(run.dir.path() / "b");
         },
         "it is a directory"},
        // Nobody writes into it: a reader that waited for a writer would hold the run forever.
        {"a FIFO",
         [](RunFixture& run) {
             fs::remove(run.dir.path() / "b");
             ASSERT_EQ(mkfifo((run.dir.path() / "b").c_str(), 0644), 0);
         },
         "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.Add("a", PeakScan("A", 9.0));
        run.Add("b", PeakScan("B", 10.0));
        run.Add("c", PeakScan("C", 12.0));
        c.prepare(run);
        // The file changes between the first file and the second: on one thread the run reads
        // each file only when it reaches it, where worker threads would have read ahead.
        run.settings.Jobs = 1;
        if (c.needs_permissions) Unprivileged::ShareDirectory(run.dir.path());
        HookedSink sink(run.sink.lines, [&](std::size_t lines) {
            if (lines == 1) c.after_first_file(run);
        });

        RunOutcome outcome;
        {
            std::optional<Unprivileged> ordinary_user;
            if (c.needs_permissions) {
                ordinary_user.emplace();
                if (!ordinary_user->Problem().empty()) GTEST_SKIP() << ordinary_user->Problem();
            }
            outcome = RunBatch(run.settings, sink, *run.state, run.environment);
        }

        EXPECT_TRUE(outcome.completed);
        EXPECT_FALSE(outcome.Succeeded());
        EXPECT_EQ(outcome.file_problems,
                  Lines{"Cannot read the scan file '" + run.dir.str() + "/b': " + c.reason});
        EXPECT_TRUE(outcome.report_problems.empty());
        EXPECT_EQ(run.sink.lines, (Lines{"A   9", NotScan, "C   12", " ", "Job Complete"}));
        // Positions 1 and 3 of the sample: too few kept replicates for statistics.
        EXPECT_EQ(run.SummaryBody(), PeakLine("A", "9.000") + PeakLine("C", "12.000"));
    }
}

// A report that cannot be created or written: every result line still comes, the other report
// is complete, and the outcome names the lost report and why.
struct ReportCase {
    // What a report holds after the run: all of it, what an earlier run left, or its first
    // bytes up to a limit on file sizes.
    enum Left { Complete, Earlier, Cut };

    std::string name;
    std::function<void(RunFixture&)> prepare;
    std::function<Lines(const std::string& directory)> problems;
    Left summary = Complete;
    Left plot = Complete;
    bool needs_permissions = false;
    // Applied while the run goes: no file grows past it. The plot report's one line fits.
    std::optional<std::size_t> file_size_limit = std::nullopt;
};

constexpr std::size_t SummaryLimit = 100;

TEST(BatchFaults, ReportsThatCannotBeWritten) {
    const std::vector<ReportCase> cases = {
        {"summary report past the file size limit", [](RunFixture&) {},
         [](const std::string& dir) {
             return Lines{"Cannot write the summary report '" + dir +
                          "/KelmarinSummary.txt': File too large"};
         },
         ReportCase::Cut, ReportCase::Complete, false, SummaryLimit},
        {"a read-only directory",
         [](RunFixture& run) {
             using enum fs::perms;
             fs::permissions(run.dir.path(), owner_read | owner_exec | group_read | group_exec |
                                                 others_read | others_exec);
         },
         [](const std::string& dir) {
             return Lines{
                 "Cannot create the summary report '" + dir +
                     "/KelmarinSummary.txt': Permission denied",
                 "Cannot create the plot report '" + dir + "/KelmarinPlot.txt': Permission denied"};
         },
         ReportCase::Earlier, ReportCase::Earlier, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.Add("a", PeakScan("A1", 9.0));
        run.Add("b", PeakScan("A2", 10.0));
        run.Add("c", PeakScan("A3", 12.0));
        run.dir.Write(SummaryReportName, "earlier summary");
        run.dir.Write(PlotReportName, "earlier plot");
        if (c.needs_permissions) Unprivileged::ShareDirectory(run.dir.path());
        c.prepare(run);

        RunOutcome outcome;
        {
            std::optional<Unprivileged> ordinary_user;
            if (c.needs_permissions) {
                ordinary_user.emplace();
                if (!ordinary_user->Problem().empty()) GTEST_SKIP() << ordinary_user->Problem();
            }
            std::optional<test_support::FileSizeLimit> limit;
            if (c.file_size_limit) limit.emplace(*c.file_size_limit);
            outcome = run.Run();
        }

        EXPECT_TRUE(outcome.completed);
        EXPECT_FALSE(outcome.Succeeded());
        EXPECT_EQ(outcome.report_problems, c.problems(run.dir.str()));
        EXPECT_TRUE(outcome.file_problems.empty());
        EXPECT_EQ(run.sink.lines, (Lines{"A1   9", "A2   10", "A3   12", " ", "Job Complete"}));
        if (c.summary == ReportCase::Complete) {
            EXPECT_EQ(run.SummaryBody(), PeakLine("A1", "9.000") + PeakLine("A2", "10.000") +
                                             PeakLine("A3", "12.000", "11.000 1.414 1.000 "));
        }
        if (c.summary == ReportCase::Earlier) {
            EXPECT_EQ(run.Summary(), "earlier summary");
        }
        if (c.summary == ReportCase::Cut) {
            EXPECT_EQ(run.Summary().size(), SummaryLimit);
            EXPECT_TRUE(run.Summary().starts_with("Kelmarin Summary Analysis (V 1.01)"));
        }
        if (c.plot == ReportCase::Complete) {
            EXPECT_EQ(run.Plot(), SmallPlot);
        }
        if (c.plot == ReportCase::Earlier) {
            EXPECT_EQ(run.Plot(), "earlier plot");
        }
    }
}

// A report's name taken by a link, a FIFO or a device: that report is refused, as one that
// cannot be created, and nothing it points to is touched; the run goes on with the other
// report and every result line.
struct TakenNameCase {
    std::string name;
    // Puts what takes the names into the directory, which holds "elsewhere.txt".
    std::function<void(const fs::path& dir)> prepare;
    // Which reports are refused, and why.
    std::optional<std::string> summary;
    std::optional<std::string> plot;
};

TEST(BatchFaults, ReportNamesTakenByWhatIsNotAPlainFile) {
    const std::string link = "it is a symbolic link; a report is only written into a plain file";
    const std::string fifo = "it is a FIFO; a report is only written into a plain file";
    const std::vector<TakenNameCase> cases = {
        {"summary report a link to a file elsewhere",
         [](const fs::path& d) { fs::create_symlink(d / "elsewhere.txt", d / SummaryReportName); },
         link, std::nullopt},
        {"plot report a link to /dev/null",
         [](const fs::path& d) { fs::create_symlink("/dev/null", d / PlotReportName); },
         std::nullopt, link},
        {"plot report a FIFO nobody reads",
         [](const fs::path& d) { ASSERT_EQ(mkfifo((d / PlotReportName).c_str(), 0644), 0); },
         std::nullopt, fifo},
        {"both links",
         [](const fs::path& d) {
             fs::create_symlink(d / "elsewhere.txt", d / SummaryReportName);
             fs::create_symlink("elsewhere.txt", d / PlotReportName);
         },
         link, link},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.Add("a", PeakScan("A1", 9.0));
        run.Add("b", PeakScan("A2", 10.0));
        run.Add("c", PeakScan("A3", 12.0));
        run.dir.Write("elsewhere.txt", "precious");
        c.prepare(run.dir.path());

        const RunOutcome outcome = run.Run();

        const std::string dir = run.dir.str();
        Lines problems;
        if (c.summary) {
            problems.push_back("Cannot create the summary report '" + dir +
                               "/KelmarinSummary.txt': " + *c.summary);
        }
        if (c.plot) {
            problems.push_back("Cannot create the plot report '" + dir +
                               "/KelmarinPlot.txt': " + *c.plot);
        }
        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.report_problems, problems);
        EXPECT_EQ(run.sink.lines, (Lines{"A1   9", "A2   10", "A3   12", " ", "Job Complete"}));
        EXPECT_EQ(run.dir.Read("elsewhere.txt"), "precious");
        if (!c.summary) {
            EXPECT_EQ(run.SummaryBody(), PeakLine("A1", "9.000") + PeakLine("A2", "10.000") +
                                             PeakLine("A3", "12.000", "11.000 1.414 1.000 "));
        }
        if (!c.plot) {
            EXPECT_EQ(run.Plot(), SmallPlot);
        }
    }
}

// A second run on the directory while the first is between two files: it refuses at once,
// reads nothing and changes neither report, and the first one goes on undisturbed.
TEST(BatchFaults, SecondRunOnTheSameDirectoryRefusesAtOnce) {
    RunFixture first;
    first.Add("a", PeakScan("A1", 9.0));
    first.Add("b", PeakScan("A2", 10.0));
    first.Add("c", PeakScan("A3", 12.0));
    std::optional<RunOutcome> second_outcome;
    Lines second_lines;
    std::string summary_before;
    std::string summary_after;
    const RunEnvironment second_environment = first.environment;
    first.environment.before_file = [&](int index) {
        if (index != 1) return;
        summary_before = first.Summary();
        test_support::LineCollector sink;
        const auto state = std::make_unique<EngineState>();
        second_outcome = RunBatch(first.settings, sink, *state, second_environment);
        second_lines = sink.lines;
        summary_after = first.Summary();
    };
    const RunOutcome outcome = first.Run();

    ASSERT_TRUE(second_outcome);
    EXPECT_FALSE(second_outcome->completed);
    EXPECT_EQ(second_outcome->failure,
              "Another run is writing the reports in '" + first.dir.str() +
                  "'; this run stopped before reading any file and left both reports as they "
                  "were.");
    EXPECT_TRUE(second_outcome->report_problems.empty());
    EXPECT_EQ(second_outcome->files_done, 0);
    EXPECT_TRUE(second_lines.empty());
    EXPECT_EQ(summary_after, summary_before);

    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(first.sink.lines, (Lines{"A1   9", "A2   10", "A3   12", " ", "Job Complete"}));
    EXPECT_EQ(first.SummaryBody(), PeakLine("A1", "9.000") + PeakLine("A2", "10.000") +
                                       PeakLine("A3", "12.000", "11.000 1.414 1.000 "));
    EXPECT_EQ(first.Plot(), SmallPlot);

    // The locks went with the first run.
    RunFixture third;
    third.settings = first.settings;
    EXPECT_TRUE(third.Run().Succeeded());
}

// Data a scan file holds that the run leaves out is named, file by file, without changing a
// result or the outcome's success.
TEST(BatchFaults, DataLeftOutIsNamedAsWarnings) {
    RunFixture run;
    run.settings.ReplicatesText = "1";
    run.settings.OmitText = "0";
    run.Add("a", PeakScan("A", 9.0).Text() + "-0.5\tn/a\n");
    run.Add("b", PeakScan("B", 10.0));
    ScanFile many = PeakScan("C", 12.0);
    run.Add("c", many.Text() + Filler(10000, '\n'));
    const RunOutcome outcome = run.Run();

    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(run.sink.lines, (Lines{"A   9", "B   10", "C   12", " ", "Job Complete"}));
    const std::string dir = run.dir.str();
    // The header's 58 lines, the 21 points, then the pair cut short.
    EXPECT_EQ(outcome.warnings,
              (Lines{"The data section of the scan file '" + dir +
                         "/a' ended at line 80 by 'n/a', which is not a number; the points after "
                         "it were not measured.",
                     "The scan file '" + dir +
                         "/c' holds 10021 points; only the first 10000 were measured."}));
}

// The directory goes, reports and scans with it, while the run is between its first and second
// file: the rest of the list cannot be read, and the reports' lines went with their files.
TEST(BatchFaults, DirectoryRemovedDuringTheRun) {
    RunFixture run;
    run.Add("a", PeakScan("A", 9.0));
    run.Add("b", PeakScan("B", 10.0));
    run.Add("c", PeakScan("C", 12.0));
    // Read each file only when the run reaches it, after the directory has gone.
    run.settings.Jobs = 1;
    HookedSink sink(run.sink.lines, [&](std::size_t lines) {
        if (lines == 1) fs::remove_all(run.dir.path());
    });
    const RunOutcome outcome = RunBatch(run.settings, sink, *run.state, run.environment);

    EXPECT_TRUE(outcome.completed);
    EXPECT_FALSE(outcome.Succeeded());
    const std::string dir = run.dir.str();
    EXPECT_EQ(outcome.file_problems,
              (Lines{"Cannot read the scan file '" + dir + "/b': No such file or directory",
                     "Cannot read the scan file '" + dir + "/c': No such file or directory"}));
    EXPECT_EQ(outcome.report_problems,
              (Lines{"Cannot keep the summary report '" + dir +
                         "/KelmarinSummary.txt': it was deleted before the run ended",
                     "Cannot keep the plot report '" + dir +
                         "/KelmarinPlot.txt': it was deleted before the run ended"}));
    EXPECT_EQ(run.sink.lines, (Lines{"A   9", NotScan, NotScan, " ", "Job Complete"}));
}

}  // namespace
}  // namespace kelmarin
