// SPDX-License-Identifier: GPL-3.0-or-later
// The scan pictures of a run with more than one job, drawn by processes of their own: the
// analysis sent as bytes draws the picture of the analysis itself, broken bytes are refused,
// the drawing program gives back this process's pictures, and a process that ends before it
// has given back what it was handed has each of its pictures back as a problem, with no child
// process left behind.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "plots/plot_pictures.h"
#include "tests/plots/two_peak_scan.h"
#include "tools/kelmarin-batch/drawing_processes.h"
#include "tools/kelmarin-batch/scan_analysis_wire.h"

namespace kelmarin {
namespace {

using test_support::RunFixture;
using test_support::ScanDescriber;
using test_support::SecondVf;
using test_support::SecondVi;
using test_support::TempDir;
using test_support::TwoPeakScan;

// Analyses that between them fill every part of a picture: two analytes, one calibrated and
// one whose window lies past the scan, a negative (flagged) height, the rows not measured,
// smoothing, a file that is not a scan, one that cannot be read, and a Vi that does not convert.
std::vector<ScanAnalysis> Analyses() {
    RunFixture run;
    run.settings.SmoothingText = "0";
    run.settings.ReplicatesText = "2";
    run.settings.OmitText = "0";
    run.settings.OtherPeaks = {{true, "HS-", SecondVi, SecondVf, {"2", "1"}, {}},
                               {true, "Mn", "5", "6", {}, {}}};
    run.Add("a", TwoPeakScan("A", 9.0, 5.0));
    run.Add("b", TwoPeakScan("B", -3.0, 8.0));
    ScanDescriber describer(*run.state, run.settings);
    if (!RunBatch(run.settings, describer, *run.state, run.environment).Succeeded())
        throw std::runtime_error("the fixture's run failed");
    std::vector<ScanAnalysis> analyses;
    for (auto& described : describer.described) analyses.push_back(described.analysis);
    analyses.back().PeakProblems = {"Row 3 ('Fe') is not measured: its Vi 'x' is not a number"};

    AnalysisSettings settings;
    settings.SmoothingText = "2";
    const std::string scan = run.dir.Write("c", TwoPeakScan("C", 4.0, 2.0).Text());
    const std::string note = run.dir.Write("note", "not a scan\n");
    EngineState state;
    analyses.push_back(AnalyseScanFile(scan, settings, ".", state));
    analyses.push_back(AnalyseScanFile(note, settings, ".", state));
    analyses.push_back(AnalyseScanFile(run.dir.str() + "/missing", settings, ".", state));
    settings.ViText = "x";
    analyses.push_back(AnalyseScanFile(scan, settings, ".", state));
    return analyses;
}

// Every child this process started has been waited for: none runs on, none is a zombie.
bool NoChildLeft() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(ScanAnalysisBytes, DrawTheSamePictureAsTheAnalysis) {
    PlotPictures pictures;
    for (const ScanAnalysis& analysis : Analyses()) {
        SCOPED_TRACE(analysis.Header.FileLabel + analysis.ReadProblem + analysis.Failure);
        const ScanAnalysis copy = DecodeScanAnalysis(EncodeScanAnalysis(analysis));
        // Compared whole: the bytes of a PNG that differs say nothing when printed.
        EXPECT_TRUE(pictures.ScanPng(copy) == pictures.ScanPng(analysis));
    }
}

TEST(ScanAnalysisBytes, BrokenBytesAreRefused) {
    const std::string bytes = EncodeScanAnalysis(Analyses().front());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_THROW(DecodeScanAnalysis(std::string_view(bytes).substr(0, size)),
                     std::runtime_error);
    }
    EXPECT_THROW(DecodeScanAnalysis(bytes + '\0'), std::runtime_error);
    // The first length, the read problem's, made larger than anything that could follow.
    std::string huge = bytes;
    const std::uint64_t length = std::uint64_t{1} << 62;
    std::memcpy(huge.data(), &length, sizeof length);
    EXPECT_THROW(DecodeScanAnalysis(huge), std::runtime_error);
}

// What became of the analyses handed to the processes of a drawing program.
struct Outcome {
    // The tickets of those handed over, in order, and how many the caller had to draw itself.
    std::vector<std::uint64_t> tickets;
    std::size_t refused = 0;
    std::map<std::uint64_t, DrawingProcesses::Drawn> drawn;
    std::vector<std::string> problems;
};

// Hands every analysis to up to `processes` processes of `program`, waits for every picture,
// and ends them.
Outcome DrawWith(const std::string& program, int processes,
                 const std::vector<ScanAnalysis>& analyses) {
    Outcome outcome;
    DrawingProcesses drawing(program, processes);
    for (const ScanAnalysis& analysis : analyses) {
        if (const auto ticket = drawing.Draw(analysis)) {
            outcome.tickets.push_back(*ticket);
        } else {
            ++outcome.refused;
        }
        for (auto& picture : drawing.Take(false)) outcome.drawn[picture.ticket] = picture;
    }
    while (outcome.drawn.size() < outcome.tickets.size()) {
        for (auto& picture : drawing.Take(true)) outcome.drawn[picture.ticket] = picture;
    }
    drawing.Close();
    outcome.problems = drawing.TakeProblems();
    return outcome;
}

// A drawing program of the test's own: a shell script.
std::string Script(const TempDir& dir, const std::string& text) {
    const std::string program = dir.Write("draw", "#!/bin/sh\n" + text);
    if (::chmod(program.c_str(), 0700) != 0) throw std::runtime_error("cannot make it runnable");
    return program;
}

TEST(DrawingProcesses, GiveBackThePicturesDrawnHere) {
    const std::vector<ScanAnalysis> analyses = Analyses();
    const Outcome outcome = DrawWith(KELMARIN_DRAWING_PROGRAM, 3, analyses);
    EXPECT_TRUE(NoChildLeft());
    EXPECT_EQ(outcome.problems, std::vector<std::string>{});
    ASSERT_EQ(outcome.refused, 0u);
    ASSERT_EQ(outcome.tickets.size(), analyses.size());
    PlotPictures pictures;
    for (std::size_t k = 0; k < analyses.size(); ++k) {
        SCOPED_TRACE(k);
        const DrawingProcesses::Drawn& picture = outcome.drawn.at(outcome.tickets[k]);
        ASSERT_TRUE(picture.ok) << picture.bytes;
        EXPECT_TRUE(picture.bytes == pictures.ScanPng(analyses[k]));
    }
}

// Drawing programs that end before they draw anything: every picture they were handed comes
// back as a problem saying how the process ended, none is replaced, and once both are gone the
// caller is told to draw the rest itself.
TEST(DrawingProcesses, ProcessesThatEndAreReported) {
    struct Case {
        const char* script;
        const char* how;
    };
    const std::vector<Case> cases = {
        {"exit 3", "ended with exit status 3"},
        {"kill -KILL $$", "was killed by signal 9 (Killed)"},
        // Half a request read, and gone.
        {"head -c 4 <&3 >/dev/null; exit 0", "ended with exit status 0"},
        // An answer that is no answer: this process ends it.
        {"head -c 8 <&3 >/dev/null; printf 'XXXXXXXXXXXX' >&3; exec sleep 600",
         "answered what it was not asked"},
    };
    const std::vector<ScanAnalysis> analyses = Analyses();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TempDir dir;
        const std::string program = Script(dir, std::string(c.script) + "\n");
        const Outcome outcome = DrawWith(program, 2, analyses);
        EXPECT_TRUE(NoChildLeft());
        // Each of the two held two at most before it was seen to end.
        EXPECT_GE(outcome.refused, analyses.size() - 4);
        EXPECT_EQ(outcome.refused + outcome.tickets.size(), analyses.size());
        for (const std::uint64_t ticket : outcome.tickets) {
            EXPECT_FALSE(outcome.drawn.at(ticket).ok);
            EXPECT_EQ(outcome.drawn.at(ticket).bytes,
                      std::string("the process drawing it ") + c.how);
        }
        const std::string named = "A process drawing the pictures (" + program + ") " + c.how +
                                  " before it drew any; the pictures after it are drawn by ";
        EXPECT_EQ(outcome.problems, (std::vector<std::string>{named + "the other processes",
                                                              named + "the run's own process"}));
    }
}

// A process that ends after it has drawn is replaced: the pictures it held are problems, the
// next go to the process that takes its place, and the caller never has to draw.
TEST(DrawingProcesses, ProcessesThatDrewAreReplaced) {
    TempDir dir;
    // Answers its first picture with a problem, which counts as drawn, and is killed.
    const std::string program = Script(dir,
                                       "head -c 8 <&3 >\"$0.$$\"\n"
                                       "head -c \"$(od -An -tu8 \"$0.$$\")\" <&3 >/dev/null\n"
                                       "printf 'E\\005\\0\\0\\0\\0\\0\\0\\0wrong' >&3\n"
                                       "kill -KILL $$\n");
    const Outcome outcome = DrawWith(program, 1, Analyses());
    EXPECT_TRUE(NoChildLeft());
    EXPECT_EQ(outcome.refused, 0u);
    std::size_t answered = 0;
    for (const std::uint64_t ticket : outcome.tickets) {
        const DrawingProcesses::Drawn& picture = outcome.drawn.at(ticket);
        EXPECT_FALSE(picture.ok);
        if (picture.bytes == "wrong") {
            ++answered;
        } else {
            EXPECT_EQ(picture.bytes, "the process drawing it was killed by signal 9 (Killed)");
        }
    }
    EXPECT_GE(answered, 1u);
    for (const std::string& problem : outcome.problems) {
        EXPECT_EQ(problem.find("before it drew any"), std::string::npos) << problem;
        EXPECT_NE(problem.find("was killed by signal 9 (Killed)"), std::string::npos) << problem;
    }
}

TEST(DrawingProcesses, AMissingProgramLeavesTheDrawingToTheCaller) {
    TempDir dir;
    DrawingProcesses drawing(dir.str() + "/no-such-program", 2);
    EXPECT_EQ(drawing.Draw(Analyses().front()), std::nullopt);
    drawing.Close();
    EXPECT_EQ(drawing.TakeProblems(), std::vector<std::string>{});
    EXPECT_TRUE(NoChildLeft());
}

// The drawing program's side, on a socket pair: a picture that cannot be drawn, or bytes that
// are not an analysis, are answered with the problem, and the next picture is drawn.
TEST(ServeDrawings, AnswersProblemsAndGoesOn) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    const auto frame = [](const std::string& body) {
        const std::uint64_t length = body.size();
        return std::string(reinterpret_cast<const char*>(&length), sizeof length) + body;
    };
    ScanAnalysis drawable;
    drawable.Header.FileLabel = "drawn";
    ScanAnalysis refused;
    refused.Header.FileLabel = "refused";
    // Each request is written before the server runs: they are small enough for the socket.
    const std::string requests = frame(EncodeScanAnalysis(drawable)) +
                                 frame(EncodeScanAnalysis(refused)) + frame("not an analysis") +
                                 frame(EncodeScanAnalysis(drawable));
    ASSERT_EQ(::write(ends[0], requests.data(), requests.size()),
              static_cast<ssize_t>(requests.size()));
    ::shutdown(ends[0], SHUT_WR);
    int status = -1;
    std::thread server([&] {
        status = ServeDrawings(ends[1], [](const ScanAnalysis& analysis) -> std::string {
            if (analysis.Header.FileLabel == "refused") throw std::runtime_error("no room");
            return "picture of " + analysis.Header.FileLabel;
        });
        ::close(ends[1]);
    });
    std::string answers;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        answers.append(buffer, static_cast<std::size_t>(got));
    server.join();
    ::close(ends[0]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answers, "P" + frame("picture of drawn") + "E" + frame("no room") + "E" +
                           frame("the analysis is cut short") + "P" + frame("picture of drawn"));
}

}  // namespace
}  // namespace kelmarin
