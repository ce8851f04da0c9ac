// SPDX-License-Identifier: GPL-3.0-or-later
// The run with its files analysed on several threads: the same results, in the same order, as
// on the run's own thread alone, whatever order the threads finish in.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/batch_run.h"
#include "engine/peaks_table.h"
#include "engine/quality_flags.h"
#include "engine/summary_line.h"
#include "tests/support/analyte_run.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::PeakScan;
using test_support::RunFixture;
using test_support::ScanFile;

// A scan of `count` points over 0 to 1 V whose current rises and falls in waves, so that both
// windows hold falling steps wherever they lie.
ScanFile Sweep(const std::string& label, int count, double scale) {
    ScanFile scan;
    scan.label = label;
    scan.time = label + " AM";
    scan.aux1 = "A" + label;
    std::vector<double> potentials;
    std::vector<double> currents;
    for (int k = 0; k < count; ++k) {
        potentials.push_back(static_cast<double>(k) / count);
        currents.push_back(std::round(scale * (2.0 + std::sin(k / 7.0)) * 1000.0) / 1000.0);
    }
    return scan.WithPoints(potentials, currents);
}

// A scan whose time starts with "AIS": the plot line of the sample it completes starts with it,
// so that the plot report, read once that line is in it, is a scan file, and read before, none.
ScanFile TimedLikeAScan(const std::string& label, double height) {
    ScanFile scan = PeakScan(label, height);
    scan.time = "AIS " + label;
    return scan;
}

std::string Describe(const PeakResult& peak) {
    std::ostringstream out;
    out.precision(17);
    out << peak.MaxFound << peak.MinFound << ' ' << peak.MaxCurrent << ' ' << peak.MinCurrent << ' '
        << peak.MaxPotential << ' ' << peak.MinPotential << ' ' << peak.PeakHeight << ' '
        << peak.MaxIndex << ' ' << peak.MinIndex;
    return out.str();
}

std::string Describe(const FileRecord& record) {
    std::string text = std::to_string(record.ListPosition) + "/" + std::to_string(record.Sample) +
                       "/" + std::to_string(record.ReplicatePosition) + " " + record.Name + " " +
                       (record.IsScan ? "scan" : "other") + (record.Kept ? " kept " : " ");
    if (record.IsScan) {
        text += SummaryLine(record) + " points " + std::to_string(record.PointCount) + " peak " +
                Describe(record.Peak) + " flags " + FlagCodes(record.FlagsOf(0)) + " span " +
                ExactNumber(record.Check.LowestPotential) + " " +
                ExactNumber(record.Check.HighestPotential);
    }
    for (const QualityFlags& flags : record.SampleFlags) text += " sample " + FlagCodes(flags);
    return text;
}

// The arrays compared whole: the slots past the scan and the end marker are what a run carries.
std::string Describe(const EngineState& state) {
    std::ostringstream out;
    out.precision(17);
    const ScanHeader& header = state.Header;
    out << header.FileLabel << '|' << header.Date << '|' << header.Time << '|' << header.Aux1 << '|'
        << header.Aux2 << " points " << state.Scan.ScanPointCount << " peak "
        << Describe(state.Peak) << '\n';
    for (const auto* slots :
         {&state.Scan.ScanPotential, &state.Scan.ScanCurrent, &state.Scan.SmoothedCurrent}) {
        for (int i = 0; i < MaxScanPoints; ++i) {
            if ((*slots)[static_cast<std::size_t>(i)] != 0.0)
                out << i << '=' << (*slots)[static_cast<std::size_t>(i)] << ' ';
        }
        out << '\n';
    }
    return out.str();
}

// Lines and records as the sink saw them, each stamped with the thread it came on.
class RecordingSink final : public ResultSink {
public:
    void AppendLine(const std::string& line) override {
        CheckThread();
        seen.push_back("line " + line);
    }
    void FileDone(const FileRecord& record) override {
        CheckThread();
        seen.push_back("record " + Describe(record));
        ++files_done;
    }

    std::vector<std::string> seen;
    std::atomic<int> files_done = 0;
    bool other_thread = false;

private:
    void CheckThread() { other_thread = other_thread || std::this_thread::get_id() != run_thread_; }
    std::thread::id run_thread_ = std::this_thread::get_id();
};

// Everything a run leaves that anyone can see.
struct RunResult {
    std::vector<std::string> seen;
    std::string summary;
    std::string plot;
    std::string outcome;
    std::string state;
};

bool operator==(const RunResult& a, const RunResult& b) {
    return a.seen == b.seen && a.summary == b.summary && a.plot == b.plot &&
           a.outcome == b.outcome && a.state == b.state;
}

std::ostream& operator<<(std::ostream& out, const RunResult& result) {
    out << result.outcome << '\n';
    for (const std::string& line : result.seen) out << line << '\n';
    return out << result.summary << result.plot;
}

std::string Describe(const RunOutcome& outcome) {
    std::string text = "completed " + std::to_string(outcome.completed) + " stopped " +
                       std::to_string(outcome.stopped) + " files " +
                       std::to_string(outcome.files_done) + " failure '" + outcome.failure + "'";
    text += " flags " + FlagCodes(outcome.flags);
    for (const auto* list : {&outcome.report_problems, &outcome.file_problems, &outcome.warnings,
                             &outcome.flag_warnings})
        for (const std::string& item : *list) text += "\n  " + item;
    return text;
}

struct Case {
    std::string name;
    std::function<void(RunFixture&)> prepare;
};

// The files are written once; each run starts from a state that an earlier run over a full scan
// read with half-width 0 left, so that what the run carries in (the end marker slot, the header
// fields) shows.
RunResult RunWithJobs(RunFixture& run, int jobs,
                      std::function<void(RunEnvironment&, RecordingSink&)> hook = {}) {
    auto state = std::make_unique<EngineState>();
    RunFixture earlier;
    earlier.Add("full.scn", Sweep("F0", MaxScanPoints, 5.0));
    earlier.settings.Jobs = 1;
    earlier.state = std::move(state);
    EXPECT_TRUE(earlier.Run().Succeeded());

    RecordingSink sink;
    RunEnvironment environment = run.environment;
    AnalysisSettings settings = run.settings;
    settings.Jobs = jobs;
    if (hook) hook(environment, sink);
    const RunOutcome outcome = RunBatch(settings, sink, *earlier.state, environment);
    EXPECT_FALSE(sink.other_thread) << "the sink was called from another thread";
    return {sink.seen, run.Summary(), run.Plot(), Describe(outcome), Describe(*earlier.state)};
}

void AddScans(RunFixture& run, const std::string& prefix, int count) {
    for (int k = 0; k < count; ++k) {
        run.Add(prefix + std::to_string(k) + ".scn", PeakScan(prefix + std::to_string(k), k + 1.5));
    }
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"an empty list", [](RunFixture&) {}},
        {"a short scan after a full one",
         [](RunFixture& run) {
             run.Add("long.scn", Sweep("L1", MaxScanPoints, 3.0));
             run.Add("short.scn", Sweep("S1", 40, 1.0));
             run.Add("note.txt", "not a scan");
             run.Add("short2.scn", Sweep("S2", 25, 2.0));
         }},
        {"a full scan read with half-width 0, then files that are not scan files",
         [](RunFixture& run) {
             run.settings.SmoothingText = "0";
             run.Add("long.scn", Sweep("L1", MaxScanPoints, 4.0));
             run.Add("note.txt", "AIs lower case");
             run.Add("missing.scn", std::string());
             std::remove((run.dir.str() + "/missing.scn").c_str());
         }},
        {"files that are not scan files keep the header fields",
         [](RunFixture& run) {
             run.Add("a.scn", PeakScan("A1", 9.0));
             run.Add("b.txt", "hello");
             run.Add("c.scn", PeakScan("A3", 12.0));
             run.Add("d.txt", "");
         }},
        {"oxygen not ticked",
         [](RunFixture& run) {
             run.settings.OxygenChecked = false;
             run.settings.ViText = "not read";
             AddScans(run, "N", 7);
         }},
        {"a half-width that is not an integer stops at the first scan file",
         [](RunFixture& run) {
             run.settings.SmoothingText = "nine";
             run.Add("a.txt", "x");
             run.Add("b.txt", "y");
             AddScans(run, "H", 4);
         }},
        {"a half-width that is not an integer, and no scan file",
         [](RunFixture& run) {
             run.settings.SmoothingText = "nine";
             for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
                 run.Add(name, name);
         }},
        {"a negative half-width",
         [](RunFixture& run) {
             run.settings.SmoothingText = "-2";
             run.Add("a.txt", "x");
             AddScans(run, "H", 3);
         }},
        {"a Vi that is not a number leaves the fields of the file it stops at",
         [](RunFixture& run) {
             run.settings.ViText = "0.1x";
             run.Add("a.txt", "x");
             AddScans(run, "V", 4);
         }},
        {"a Vf that is not a number",
         [](RunFixture& run) {
             run.settings.VfText = "";
             AddScans(run, "V", 3);
         }},
        {"samples over many more files than are in flight",
         [](RunFixture& run) {
             run.settings.SmoothingText = "2";
             for (int k = 0; k < 40; ++k) {
                 const std::string name = "m" + std::to_string(100 + k);
                 if (k % 7 == 3) {
                     run.Add(name + ".txt", "not a scan " + name);
                 } else {
                     run.Add(name + ".scn", Sweep(name, 30 + 97 * k, 1.0 + k / 10.0));
                 }
             }
         }},
        {"the run's own reports among the files, by name and by links",
         [](RunFixture& run) {
             namespace fs = std::filesystem;
             run.dir.Write(PlotReportName, "");
             fs::create_hard_link(run.dir.path() / PlotReportName, run.dir.path() / "plot.hard");
             fs::create_symlink(SummaryReportName, run.dir.path() / "summary.link");
             run.Add("a.scn", TimedLikeAScan("A1", 9.0));
             run.Add("b.scn", TimedLikeAScan("A2", 10.0));
             run.Add("c.scn", TimedLikeAScan("A3", 12.0));
             for (const char* name : {PlotReportName, SummaryReportName, "summary.link"})
                 run.settings.FileNames.push_back(name);
             run.Add("d.scn", TimedLikeAScan("A4", 4.0));
             run.Add("e.scn", TimedLikeAScan("A5", 5.0));
             run.settings.FileNames.push_back("plot.hard");
         }},
        {"files that cannot be read and data the measurement leaves out",
         [](RunFixture& run) {
             run.Add("a.scn", PeakScan("A1", 9.0));
             std::filesystem::create_directory(run.dir.str() + "/folder");
             run.settings.FileNames.push_back("folder");
             ScanFile cut = PeakScan("C1", 4.0);
             run.Add("cut.scn", cut.Text() + "0.5 end 1 2\n");
             run.Add("over.scn", Sweep("O1", MaxScanPoints + 3, 2.0));
             run.settings.FileNames.push_back("nowhere.scn");
             run.Add("b.scn", PeakScan("A2", 10.0));
         }},
        // The flags of what a measurement read take the half-width: a second analyte whose Vi
        // window holds each scan's end, where its minimum lands on the smoothing's zeros.
        {"measurements that read past the scans' ends, smoothed, with a second analyte",
         [](RunFixture& run) {
             run.settings.SmoothingText = "2";
             run.settings.OtherPeaks = {{true, "END", "0.95", "0.97", {}, {}}};
             for (int k = 0; k < 9; ++k) {
                 const std::string name = "e" + std::to_string(k);
                 run.Add(name + ".scn", Sweep(name, 60 + 13 * k, 1.0 + k));
             }
         }},
    };
    return cases;
}

TEST(ParallelRun, EveryJobCountGivesTheSameRun) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.settings.ReplicatesText = "3";
        run.settings.OmitText = "1";
        c.prepare(run);
        const RunResult single = RunWithJobs(run, 1);
        for (int jobs : {2, 3, 7}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs));
            EXPECT_EQ(RunWithJobs(run, jobs), single);
        }
    }
}

// Holds a thread that analyses a file until another has begun a later file.
class Handoff {
public:
    void Reach(int index) {
        const std::lock_guard lock(mutex_);
        reached_.push_back(index);
        changed_.notify_all();
    }
    // False when `index` was not reached within the bound: a run that holds one thread must
    // still let another go ahead.
    bool AwaitReached(int index) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
            return std::find(reached_.begin(), reached_.end(), index) != reached_.end();
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> reached_;
};

// A file is held back until the thread that has it knows another has taken the last file the
// window lets in at the start, so the files after it are done before it: the lines, records and
// reports still come in list order. Whichever thread holds it, the run's own or a helper, the
// others can reach that file without the run releasing any. No file is taken further ahead of
// the run than its window of files in flight.
TEST(ParallelRun, OrderHoldsWhenLaterFilesAreDoneFirst) {
    struct OrderCase {
        std::string name;
        int jobs;
        int held;
        int awaited;
    };
    const std::vector<OrderCase> cases = {
        {"two jobs, the first file held until the fourth is taken", 2, 0, 3},
        {"three jobs, the third file held until the sixth is taken", 3, 2, 5},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.settings.SmoothingText = "1";
        AddScans(run, "D", 12);
        run.Add("z.txt", "last");
        const RunResult single = RunWithJobs(run, 1);
        Handoff handoff;
        std::atomic<bool> held_in_time = true;
        std::atomic<int> furthest_ahead = 0;
        const RunResult parallel =
            RunWithJobs(run, c.jobs, [&](RunEnvironment& environment, RecordingSink& sink) {
                environment.before_reading = [&, &files_done = sink.files_done](int index) {
                    const int ahead = index - files_done.load();
                    if (ahead > furthest_ahead.load()) furthest_ahead = ahead;
                    handoff.Reach(index);
                    if (index == c.held && !handoff.AwaitReached(c.awaited)) held_in_time = false;
                };
            });
        EXPECT_TRUE(held_in_time) << "no other thread took file " << c.awaited;
        EXPECT_EQ(parallel, single);
        EXPECT_LT(furthest_ahead.load(), 2 * c.jobs) << "more files in flight than the window";
    }
}

// With two jobs the run's own thread is the only other one: while the helper is held on the
// first file it takes, the run's thread analyses the next three itself, and the run comes out
// the same.
TEST(ParallelRun, RunsOwnThreadAnalysesWhileTheHelperIsHeld) {
    RunFixture run;
    run.settings.SmoothingText = "1";
    AddScans(run, "R", 12);
    const RunResult single = RunWithJobs(run, 1);
    const std::thread::id run_thread = std::this_thread::get_id();
    Handoff on_run_thread;
    std::atomic<int> taken_by_run_thread = 0;
    std::atomic<bool> helper_held = false;
    std::atomic<bool> held_in_time = true;
    const RunResult parallel =
        RunWithJobs(run, 2, [&](RunEnvironment& environment, RecordingSink&) {
            environment.before_reading = [&](int) {
                if (std::this_thread::get_id() == run_thread) {
                    on_run_thread.Reach(++taken_by_run_thread);
                } else if (!helper_held.exchange(true) && !on_run_thread.AwaitReached(3)) {
                    held_in_time = false;
                }
            };
        });
    EXPECT_TRUE(held_in_time) << "the run's thread analysed " << taken_by_run_thread.load()
                              << " files while the helper was held";
    EXPECT_EQ(parallel, single);
}

// A listed file that the run itself writes is read at its turn, on the run's thread, as one job
// reads it, however it is named: the run's thread waits before its first file until the helper
// has gone past the third, so that the helper reaches the run's own output (the third file)
// first. Read there, the plot report would still lack the first sample's line, and an earlier
// peaks table that the run removes once its own has failed would still be there.
TEST(ParallelRun, OwnOutputsAreReadAtTheirTurn) {
    namespace fs = std::filesystem;
    struct OwnCase {
        std::string name;
        // The third file of the list.
        std::string listed;
        // Lays out what the listed name stands for, before the files are added.
        std::function<void(RunFixture&)> prepare;
        // Puts back before each run what an earlier run removed.
        std::function<void(RunFixture&)> before_run;
        // Makes the run write more than the file size limit takes: the peaks table fails.
        std::optional<std::size_t> file_size_limit;
    };
    const auto none = [](RunFixture&) {};
    const std::vector<OwnCase> cases = {
        {"the plot report by its name", PlotReportName, none, none, std::nullopt},
        {"the plot report through a symbolic link", "plot.link",
         [](RunFixture& run) { fs::create_symlink(PlotReportName, run.dir.path() / "plot.link"); },
         none, std::nullopt},
        {"the plot report by a hard link", "plot.hard",
         [](RunFixture& run) {
             run.dir.Write(PlotReportName, "");
             fs::create_hard_link(run.dir.path() / PlotReportName, run.dir.path() / "plot.hard");
         },
         none, std::nullopt},
        // The first file's label makes its rows more than the limit, which the reports' lines
        // stay under: the table fails at the first file and the earlier one is removed then.
        {"an earlier peaks table, removed when this run's fails part-way", PeaksTableName,
         [](RunFixture& run) {
             run.settings.OtherPeaks = {test_support::SecondRow()};
             run.Add("long.scn", PeakScan(std::string(40000, 'L'), 9.0));
         },
         [](RunFixture& run) { run.dir.Write(PeaksTableName, TimedLikeAScan("T", 1.0).Text()); },
         60000},
    };
    for (const OwnCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        run.settings.ReplicatesText = "2";
        run.settings.OmitText = "0";
        c.prepare(run);
        if (run.settings.FileNames.empty()) run.Add("a.scn", TimedLikeAScan("A1", 9.0));
        run.Add("b.scn", TimedLikeAScan("A2", 10.0));
        run.settings.FileNames.push_back(c.listed);
        run.Add("c.scn", TimedLikeAScan("A3", 12.0));
        run.Add("d.scn", TimedLikeAScan("A4", 4.0));
        run.Add("e.scn", TimedLikeAScan("A5", 5.0));
        const auto run_with = [&](int jobs, const std::function<void(RunEnvironment&)>& hook) {
            // From after the earlier run, whose full scan is larger, to the run's end.
            std::optional<test_support::FileSizeLimit> limit;
            return RunWithJobs(run, jobs, [&](RunEnvironment& environment, RecordingSink&) {
                c.before_run(run);
                if (c.file_size_limit) limit.emplace(*c.file_size_limit);
                hook(environment);
            });
        };
        const RunResult single = run_with(1, [](RunEnvironment&) {});

        const std::thread::id run_thread = std::this_thread::get_id();
        Handoff helper;
        std::atomic<bool> held_in_time = true;
        const RunResult parallel = run_with(2, [&](RunEnvironment& environment) {
            environment.before_reading = [&](int index) {
                if (std::this_thread::get_id() != run_thread) helper.Reach(index);
            };
            // The only helper takes the files in order: at the fourth, it is done with the third.
            environment.before_file = [&](int index) {
                if (index == 0 && !helper.AwaitReached(3)) held_in_time = false;
            };
        });
        EXPECT_TRUE(held_in_time) << "the helper did not reach the fourth file";
        EXPECT_EQ(parallel, single);
    }
}

// A file whose analysis fails stops the run at that file, with the lines of the files before it,
// whichever thread analysed it and however far the others had gone.
TEST(ParallelRun, FailedAnalysisStopsTheRunInListOrder) {
    for (int failing : {0, 4, 9}) {
        SCOPED_TRACE("analysis of file " + std::to_string(failing) + " fails");
        RunFixture run;
        run.settings.SmoothingText = "1";
        AddScans(run, "F", 10);
        const auto fail_at = [failing](RunEnvironment& environment, RecordingSink&) {
            environment.before_reading = [failing](int index) {
                if (index == failing) throw std::runtime_error("no memory for the file");
            };
        };
        const RunResult single = RunWithJobs(run, 1, fail_at);
        EXPECT_NE(single.outcome.find("files " + std::to_string(failing) +
                                      " failure 'no memory for the file'"),
                  std::string::npos)
            << single.outcome;
        for (int jobs : {2, 3, 7}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs));
            EXPECT_EQ(RunWithJobs(run, jobs, fail_at), single);
        }
    }
}

// A stop between two files: the files before it are written whole, the same as a run on one
// thread stopped at the same file, although the workers have read further.
TEST(ParallelRun, StopComesBetweenFilesInListOrder) {
    for (int stop_before : {0, 1, 5, 9}) {
        SCOPED_TRACE("stop before file " + std::to_string(stop_before));
        RunFixture run;
        run.settings.SmoothingText = "1";
        AddScans(run, "T", 10);
        const auto stop_at = [stop_before](RunEnvironment& environment, RecordingSink&) {
            auto stop = std::make_shared<bool>(false);
            environment.before_file = [stop, stop_before](int index) {
                if (index == stop_before) *stop = true;
            };
            environment.stop_requested = [stop] { return *stop; };
        };
        const RunResult single = RunWithJobs(run, 1, stop_at);
        EXPECT_NE(single.outcome.find("stopped 1 files " + std::to_string(stop_before)),
                  std::string::npos)
            << single.outcome;
        for (int jobs : {2, 7}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs));
            EXPECT_EQ(RunWithJobs(run, jobs, stop_at), single);
        }
    }
}

}  // namespace
}  // namespace kelmarin
