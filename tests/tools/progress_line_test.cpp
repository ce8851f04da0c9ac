// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/batch_run.h"
#include "tools/kelmarin-batch/progress_sink.h"

namespace kelmarin {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressLine::Clock;

// The lines a terminal shows after `bytes`: "\r" goes back to the start of the line, ESC [ K
// erases from the cursor to the end of the line, "\n" starts the next line.
std::vector<std::string> Screen(const std::string& bytes) {
    // Starting with one empty line keeps back() valid and makes empty input show as {""}. A
    // trailing "\n" likewise leaves an empty last entry, the line the cursor then stands on.
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string& line = lines.back();
        // Near the end of the bytes compare takes fewer than three characters, so a cut-off
        // sequence does not match. The column never passes the line's length, so resize only
        // shortens; i += 2 and the loop's own step skip the three bytes.
        if (bytes.compare(i, 3, "\033[K") == 0) {
            line.resize(column);
            i += 2;
        } else if (bytes[i] == '\r') {
            column = 0;
        } else if (bytes[i] == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            // Writing over a line keeps its tail, as a terminal does: "abc\rx" shows "xbc". A
            // shorter progress text written without the erase sequence would therefore fail these
            // tests.
            if (column < line.size()) {
                line[column] = bytes[i];
            } else {
                line += bytes[i];
            }
            ++column;
        }
    }
    return lines;
}

// A terminal and a clock the test moves on by hand.
struct Terminal {
    std::string bytes;
    Clock::time_point now{};

    // The callbacks keep a pointer to this Terminal, so it must stay in place and outlive the line
    // made here.
    std::unique_ptr<ProgressLine> Line(std::size_t total) {
        return std::make_unique<ProgressLine>(
            total, [this](std::string_view written) { bytes += written; }, [this] { return now; });
    }
};

TEST(ProgressLine, Text) {
    struct Case {
        std::size_t done;
        std::size_t total;
        Clock::duration elapsed;
        std::string text;
    };
    // The rate is rounded to a whole number: 5 files in 2 s are 2.5, shown as 3, and 6000 in 3599
    // s are 1.67, shown as 2. It is left out while no file is done, even after 5 s. The elapsed
    // time is cut to whole seconds, and hours appear only from 1:00:00 on.
    const std::vector<Case> cases = {
        {0, 10, 0s, "0 of 10 files, 0:00 elapsed"},
        {5, 10, 2s, "5 of 10 files, 0:02 elapsed, 3 files/s"},
        {1, 10, 250ms, "1 of 10 files, 0:00 elapsed, 4 files/s"},
        {1, 10, 3s, "1 of 10 files, 0:03 elapsed, 0 files/s"},
        {6000, 100000, 59min + 59s, "6000 of 100000 files, 59:59 elapsed, 2 files/s"},
        {100000, 100000, 1h + 2min + 3s, "100000 of 100000 files, 1:02:03 elapsed, 27 files/s"},
        {0, 10, 5s, "0 of 10 files, 0:05 elapsed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProgressText(c.done, c.total, c.elapsed), c.text);
    }
}

TEST(ProgressLine, RewrittenAtMostEveryInterval) {
    Terminal terminal;
    auto line = terminal.Line(100);
    line->Update(0);
    EXPECT_EQ(terminal.bytes, "\r0 of 100 files, 0:00 elapsed\033[K");
    terminal.bytes.clear();
    // These 49 steps of a fiftieth each stay just short of the interval; the step after the loop
    // completes it, and that update must be written.
    for (std::size_t done = 1; done < 50; ++done) {
        terminal.now += ProgressLine::Interval / 50;
        line->Update(done);
    }
    EXPECT_EQ(terminal.bytes, "") << "written within the interval";
    terminal.now += ProgressLine::Interval / 50;
    line->Update(50);
    EXPECT_EQ(terminal.bytes, "\r50 of 100 files, 0:00 elapsed, 200 files/s\033[K");
    // The bytes are not cleared here, so Screen replays both writes. The new text is one character
    // shorter than the old, which shows that the rest gets erased. The rate is 51 files in about
    // 2.25 s, rounded to 23.
    terminal.now += 2s;
    line->Update(51);
    EXPECT_EQ(Screen(terminal.bytes),
              std::vector<std::string>{"51 of 100 files, 0:02 elapsed, 23 files/s"});
}

TEST(ProgressLine, ErasedAndRestored) {
    Terminal terminal;
    auto line = terminal.Line(3);
    line->Erase();
    line->Restore();
    EXPECT_EQ(terminal.bytes, "") << "nothing shown yet, nothing to erase or restore";
    line->Update(0);
    line->Erase();
    EXPECT_EQ(Screen(terminal.bytes), std::vector<std::string>{""});
    line->Erase();
    EXPECT_EQ(terminal.bytes, "\r0 of 3 files, 0:00 elapsed\033[K\r\033[K") << "erased once";
    // The clock has not moved since the first write: Restore brings the text back without waiting
    // for the interval.
    line->Restore();
    EXPECT_EQ(Screen(terminal.bytes), std::vector<std::string>{"0 of 3 files, 0:00 elapsed"});
}

// Stands in for the result output. Given the terminal's own bytes, it mixes result lines with the
// progress line in the order they were written.
class LinesOnTerminal final : public ResultSink {
public:
    explicit LinesOnTerminal(std::string& bytes) : bytes_(bytes) {}
    void AppendLine(const std::string& line) override { bytes_ += line + "\n"; }
    void FileDone(const FileRecord& record) override { done.push_back(record.ListPosition); }
    std::vector<int> done;

private:
    std::string& bytes_;
};

// A run of `files` files through the sink, as RunBatch drives it, a second a file.
void RunThrough(ProgressSink& sink, RunEnvironment& environment, Terminal& terminal, int files) {
    // The hook is called without a check, so Watch must have set before_file first: calling an
    // empty std::function throws. The clock moves between the hook and the result, which makes the
    // rate one file a second.
    for (int index = 0; index < files; ++index) {
        environment.before_file(index);
        terminal.now += 1s;
        sink.AppendLine("result " + std::to_string(index + 1));
        FileRecord record;
        record.ListPosition = index + 1;
        sink.FileDone(record);
    }
    sink.AppendLine(" ");
    sink.AppendLine("Job Complete");
}

TEST(ProgressSink, ResultsOnTheSameTerminalStayWhole) {
    Terminal terminal;
    LinesOnTerminal results(terminal.bytes);
    ProgressSink sink(results, terminal.Line(3), true);
    RunEnvironment environment;
    int earlier_hook_calls = 0;
    // Set before Watch, to show that Watch keeps a hook already there and calls it as well as its
    // own.
    environment.before_file = [&](int) { ++earlier_hook_calls; };
    sink.Watch(environment);
    RunThrough(sink, environment, terminal, 2);
    EXPECT_EQ(Screen(terminal.bytes),
              (std::vector<std::string>{"result 1", "result 2", " ", "Job Complete",
                                        "2 of 3 files, 0:02 elapsed, 1 files/s"}));
    // The empty last entry is the line opened by the "\n" after "Job Complete", where the progress
    // line stood until it was erased.
    sink.Finish();
    EXPECT_EQ(Screen(terminal.bytes),
              (std::vector<std::string>{"result 1", "result 2", " ", "Job Complete", ""}));
    EXPECT_EQ(earlier_hook_calls, 2);
    EXPECT_EQ(results.done, (std::vector<int>{1, 2}));
}

TEST(ProgressSink, ResultsElsewhereLeaveTheLineAlone) {
    Terminal terminal;
    std::string output;
    LinesOnTerminal results(output);
    // With false the results go elsewhere, so they need no erasing of the progress line; both
    // streams are checked separately.
    ProgressSink sink(results, terminal.Line(2), false);
    RunEnvironment environment;
    sink.Watch(environment);
    RunThrough(sink, environment, terminal, 2);
    EXPECT_EQ(output, "result 1\nresult 2\n \nJob Complete\n");
    EXPECT_EQ(Screen(terminal.bytes),
              std::vector<std::string>{"2 of 2 files, 0:02 elapsed, 1 files/s"});
    sink.Finish();
    EXPECT_EQ(Screen(terminal.bytes), std::vector<std::string>{""});
}

TEST(ProgressSink, WithoutALineOnlyResults) {
    std::string output;
    LinesOnTerminal results(output);
    // A null line means no progress is shown. RunThrough cannot be used here, as it would call the
    // hook that Watch leaves empty.
    ProgressSink sink(results, nullptr, true);
    RunEnvironment environment;
    sink.Watch(environment);
    EXPECT_FALSE(environment.before_file) << "no hook for a run without progress";
    sink.AppendLine("result 1");
    sink.Finish();
    EXPECT_EQ(output, "result 1\n");
}

}  // namespace
}  // namespace kelmarin
