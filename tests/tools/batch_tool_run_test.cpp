// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tool's run in this process: signals sent from the run's before_file hook, so that
// they arrive at a known point of the run, and a reader of the result lines that has gone.

#include "tools/kelmarin-batch/batch_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::PeakScan;
using test_support::RunFixture;

// The text a stream written by the run holds.
std::string Contents(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text += static_cast<char>(c);
    return text;
}

// The first `count` lines of `text`.
std::string FirstLines(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < count; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

void AddFourScans(RunFixture& run) {
    run.Add("a", PeakScan("A1", 9.0));
    run.Add("b", PeakScan("A2", 10.0));
    run.Add("c", PeakScan("A3", 12.0));
    run.Add("d", PeakScan("B1", 8.0));
}

struct Output {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> lines{std::tmpfile(), std::fclose};
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> errors{std::tmpfile(), std::fclose};
};

// The signal goes to the process, as kill(1) sends it, so that any thread that does not hold it
// blocked may take it: the worker threads of a run with more jobs must leave it to the run's own
// thread, where a blocked write returns at it. Every job count stops after the same file with
// the same reports as one thread.
TEST(BatchToolRun, StopSignalsEndTheRunBetweenFiles) {
    struct Case {
        std::string name;
        int signal;
        // The file before which the signal comes, 0-based.
        int before;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"SIGINT before the first file", SIGINT, 0, 130,
         "kelmarin-batch: stopped by SIGINT before the first file; the reports are incomplete\n"},
        {"SIGTERM after the second file", SIGTERM, 2, 143,
         "kelmarin-batch: stopped by SIGTERM after file 2 of 4, 'b'; the reports are "
         "incomplete\n"},
        {"SIGTERM after the third file", SIGTERM, 3, 143,
         "kelmarin-batch: stopped by SIGTERM after file 3 of 4, 'c'; the reports are "
         "incomplete\n"},
    };
    // The whole run, to compare the stopped ones with.
    RunFixture whole;
    AddFourScans(whole);
    whole.settings.Jobs = 1;
    Output whole_output;
    ASSERT_EQ(RunBatchTool(whole.settings, whole.environment, fileno(whole_output.lines.get()),
                           whole_output.errors.get()),
              0);
    const std::string all_lines = Contents(whole_output.lines.get());

    for (const auto& c : cases) {
        for (int jobs : {1, 2, 7}) {
            SCOPED_TRACE(c.name + ", jobs " + std::to_string(jobs));
            RunFixture run;
            AddFourScans(run);
            run.settings.Jobs = jobs;
            run.environment.before_file = [&](int index) {
                if (index == c.before) kill(getpid(), c.signal);
            };
            Output output;
            const int status = RunBatchTool(run.settings, run.environment,
                                            fileno(output.lines.get()), output.errors.get());

            EXPECT_EQ(status, c.status);
            EXPECT_EQ(Contents(output.errors.get()), c.message);
            const auto done = static_cast<std::size_t>(c.before);
            EXPECT_EQ(Contents(output.lines.get()), FirstLines(all_lines, done));
            // Whole lines, one for each file before the signal.
            EXPECT_EQ(run.SummaryBody(), FirstLines(whole.SummaryBody(), done));
            EXPECT_EQ(run.Plot(), c.before == 3 ? whole.Plot() : "");
            // The signal ends the process again once the run is over.
            struct sigaction now {};
            sigaction(c.signal, nullptr, &now);
            EXPECT_EQ(now.sa_handler, SIG_DFL);
        }
    }
}

TEST(BatchToolRun, ReaderThatHasGoneDoesNotCutTheReports) {
    RunFixture run;
    AddFourScans(run);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    close(pipe_ends[0]);
    Output output;
    // Without SIGPIPE ignored during the run, this would end the test program.
    const int status =
        RunBatchTool(run.settings, run.environment, pipe_ends[1], output.errors.get());
    close(pipe_ends[1]);

    EXPECT_EQ(status, 1);
    EXPECT_EQ(Contents(output.errors.get()),
              "kelmarin-batch: cannot write the result lines: Broken pipe; the run went on to "
              "its end without them\n");
    RunFixture whole;
    AddFourScans(whole);
    ASSERT_TRUE(whole.Run().Succeeded());
    EXPECT_EQ(run.SummaryBody(), whole.SummaryBody());
    EXPECT_EQ(run.Plot(), whole.Plot());
}

}  // namespace
}  // namespace kelmarin
