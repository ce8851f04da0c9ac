// SPDX-License-Identifier: GPL-3.0-or-later
// kelmarin_memo_bench: what 20000 result lines cost the user-interface thread when they reach
// the review screen's result list (Memo1), measured as that thread's CPU time
// (CLOCK_THREAD_CPUTIME_ID) from the first line to the last one shown, repaints included.
//
//   run, through the hand-over    the review screen as it is: a real TRedDog run over 20000
//                                 file entries, its lines taken from the screen's
//                                 ResultHandOver into Memo1 at most every 100 ms
//   burst, through the hand-over  20000 lines handed to the screen's ResultHandOver by a thread
//                                 as fast as it can: the worst backlog
//   burst, one append per line    for comparison, the same lines queued to Memo1 one
//                                 appendPlainText each, as the screen once did it
//
// Every variant must leave the same text in Memo1; the program checks it. Runs on Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/scan_corpus.h"
#include "engine/analysis_settings.h"
#include "engine/batch_run.h"
#include "engine/engine_state.h"
#include "engine/extended_math.h"
#include "engine/number_format.h"
#include "engine/run_environment.h"
#include "screens/forms.h"
#include "screens/last_screen.h"
#include "screens/result_hand_over.h"

namespace {

constexpr int LineCount = 20000;
constexpr double TargetSeconds = 1.0;
// What "well under" the second is taken to mean here.
constexpr double WellUnderSeconds = 0.25;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Measurement {
    double ui_cpu_seconds = 0.0;
    double wall_seconds = 0.0;
    int appends = 0;
    bool text_ok = false;
};

// The program's windows with the review screen shown, Memo1 as RUN finds it.
struct ShownReviewScreen {
    ShownReviewScreen() : forms(std::make_unique<kelmarin::Forms>()) {
        forms->ReviewScreen->show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    kelmarin::TReviewScreen* operator->() const { return forms->ReviewScreen.get(); }

    std::unique_ptr<kelmarin::Forms> forms;
};

// The review screen's result list, found by its name as the screen suites find it.
QPlainTextEdit* Memo1(const ShownReviewScreen& screen) {
    return screen->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
}

// Runs the event loop until `done` holds, looking ten times a second (a cost of well under a
// millisecond of the thread's time), then lets pending events (the last repaint) through. Returns
// the interface thread's CPU time and the wall time.
Measurement Measure(const std::function<void()>& start, const std::function<bool()>& done) {
    Measurement measurement;
    QElapsedTimer wall;
    const double cpu_start = ThreadCpuSeconds();
    wall.start();
    start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(100);
    loop.exec();
    QCoreApplication::processEvents();
    measurement.ui_cpu_seconds = ThreadCpuSeconds() - cpu_start;
    measurement.wall_seconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
    return measurement;
}

// ---------------------------------------------------------------------------------------------
// Burst: a worker hands over a ready list of lines as fast as it can.

class LineSource : public QThread {
    Q_OBJECT

public:
    explicit LineSource(QStringList lines) : lines_(std::move(lines)) {}

signals:
    void LineAppended(const QString& line);

protected:
    void run() override {
        for (const QString& line : lines_) emit LineAppended(line);
    }

private:
    QStringList lines_;
};

// Result lines as the run writes them: label, three blanks, the rounded O2 value.
QStringList ResultLines() {
    QStringList lines;
    for (int i = 0; i < LineCount; ++i) {
        const double peak = 5.0 + 55.0 * static_cast<double>((i * 7919) % 10007) / 10007.0;
        const std::string value = kelmarin::FormatGeneral(kelmarin::RoundUp4(peak), ".");
        lines << QStringLiteral("S%1R%2   %3")
                     .arg(i / 3 + 1)
                     .arg(i % 3 + 1)
                     .arg(QString::fromStdString(value));
    }
    return lines;
}

Measurement BurstPerLine(const QStringList& lines, const QString& expected) {
    auto screen = ShownReviewScreen();
    LineSource source(lines);
    QObject::connect(&source, &LineSource::LineAppended, Memo1(screen),
                     &QPlainTextEdit::appendPlainText, Qt::QueuedConnection);
    const int blocks = Memo1(screen)->blockCount() + static_cast<int>(lines.size());
    Measurement measurement =
        Measure([&] { source.start(); },
                [&] { return source.isFinished() && Memo1(screen)->blockCount() == blocks; });
    source.wait();
    measurement.appends = LineCount;
    measurement.text_ok = Memo1(screen)->toPlainText() == expected;
    return measurement;
}

// The same lines handed to the screen's own hand-over by a thread that does nothing else.
Measurement BurstThroughHandOver(const QStringList& lines, const QString& expected) {
    auto screen = ShownReviewScreen();
    int appends = 0;
    QObject::connect(Memo1(screen), &QPlainTextEdit::textChanged, [&] { ++appends; });
    kelmarin::ResultHandOver& results = screen->Results();
    std::thread source;
    const int blocks = Memo1(screen)->blockCount() + static_cast<int>(lines.size());
    Measurement measurement = Measure(
        [&] {
            source = std::thread([&] {
                for (const QString& line : lines) results.Add(line);
            });
        },
        [&] { return Memo1(screen)->blockCount() == blocks; });
    source.join();
    measurement.appends = appends;
    measurement.text_ok = Memo1(screen)->toPlainText() == expected;
    return measurement;
}

// ---------------------------------------------------------------------------------------------
// Run: the engine goes through the corpus listed over and over, 20000 entries in all.

kelmarin::AnalysisSettings RunSettings(const kelmarin::bench::Corpus& corpus) {
    kelmarin::AnalysisSettings settings;
    settings.Directory = corpus.scan_directory;
    while (settings.FileNames.size() < static_cast<std::size_t>(LineCount)) {
        const std::size_t take =
            std::min(corpus.scan_names.size(), LineCount - settings.FileNames.size());
        settings.FileNames.insert(settings.FileNames.end(), corpus.scan_names.begin(),
                                  corpus.scan_names.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return settings;
}

// The memo's text after the same run, its lines collected without any window or thread.
QString ExpectedRunText(const kelmarin::AnalysisSettings& settings) {
    struct Collector final : kelmarin::ResultSink {
        void AppendLine(const std::string& line) override {
            lines << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        }
        QStringList lines{QStringLiteral("Filename       O2 (na)")};
    } collector;
    const auto state = std::make_unique<kelmarin::EngineState>();
    kelmarin::RunBatch(settings, collector, *state, kelmarin::RunEnvironment::FromUserLocale());
    return collector.lines.join(u'\n');
}

// The review screen as it is: its own worker class and hand-over.
Measurement RunThroughHandOver(const kelmarin::AnalysisSettings& settings, QString& text) {
    auto screen = ShownReviewScreen();
    int appends = 0;
    QObject::connect(Memo1(screen), &QPlainTextEdit::textChanged, [&] { ++appends; });
    std::unique_ptr<kelmarin::TRedDog> worker;
    const auto engine_state = std::make_unique<kelmarin::EngineState>();
    bool ended = false;
    // After the screen's own handling of the end, which takes the last lines.
    QObject::connect(
        &screen->Results(), &kelmarin::ResultHandOver::Ended, &screen->Results(),
        [&] { ended = true; }, Qt::QueuedConnection);
    Measurement measurement = Measure(
        [&] {
            worker =
                std::make_unique<kelmarin::TRedDog>(screen->Results(), *engine_state, settings,
                                                    kelmarin::RunEnvironment::FromUserLocale());
        },
        [&] { return ended; });
    measurement.appends = appends;
    text = Memo1(screen)->toPlainText();
    return measurement;
}

void Print(const char* name, const Measurement& measurement) {
    std::printf(
        "  %-30s interface thread %7.3f s CPU (%6.1f us per line) in %6.3f s wall, "
        "%5d appends, text %s\n",
        name, measurement.ui_cpu_seconds, measurement.ui_cpu_seconds / LineCount * 1e6,
        measurement.wall_seconds, measurement.appends,
        measurement.text_ok ? "identical" : "DIFFERS");
}

const char* Verdict(double seconds) {
    return seconds < WellUnderSeconds ? "met" : "NOT met";
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    kelmarin::bench::Corpus corpus;
    try {
        corpus = kelmarin::bench::PrepareCorpus(kelmarin::bench::DefaultCorpusRoot());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kelmarin_memo_bench: %s\n", error.what());
        return 1;
    }

    std::printf("Result list of the review screen: %d lines on the %s platform\n", LineCount,
                qPrintable(QGuiApplication::platformName()));

    const kelmarin::AnalysisSettings settings = RunSettings(corpus);
    QString run_text;
    Measurement run = RunThroughHandOver(settings, run_text);
    run.text_ok = run_text == ExpectedRunText(settings);
    Print("run, through the hand-over", run);

    const QStringList lines = ResultLines();
    const QString expected = QStringLiteral("Filename       O2 (na)\n") + lines.join(u'\n');
    const Measurement burst = BurstThroughHandOver(lines, expected);
    const Measurement per_line = BurstPerLine(lines, expected);
    Print("burst, through the hand-over", burst);
    Print("burst, one append per line", per_line);

    std::printf(
        "  target: %d lines take well under %.0f s of the interface thread (read here as "
        "under %.2f s)\n",
        LineCount, TargetSeconds, WellUnderSeconds);
    std::printf("    through the hand-over (the review screen now): run %.3f s, burst %.3f s: %s\n",
                run.ui_cpu_seconds, burst.ui_cpu_seconds,
                Verdict(std::max(run.ui_cpu_seconds, burst.ui_cpu_seconds)));
    std::printf("    one append per line, for comparison: burst %.3f s: %s\n",
                per_line.ui_cpu_seconds, Verdict(per_line.ui_cpu_seconds));
    return 0;
}

#include "memo_append_bench.moc"
