// kelmarin_memo_bench: what 20000 result lines cost the user-interface thread when they reach
// the review screen's result list (Memo1), measured as that thread's CPU time
// (CLOCK_THREAD_CPUTIME_ID) from the first line to the last one shown, repaints included.
//
//   run, one append per line    the review screen as it is: a real TRedDog run over 20000 file
//                               entries, each result line queued to Memo1->appendPlainText
//   run, coalesced              the same run on a worker whose lines wait in a list; the
//                               interface thread takes every waiting line in one append, as
//                               soon as it can
//   run, coalesced, 50 ms       the same, but the interface thread takes the waiting lines
//                               50 ms after the first of them was handed over, so that it
//                               appends and repaints at most 20 times a second
//   burst, one append per line  20000 lines queued at once, one appendPlainText each: the
//                               worst backlog, all handled in one pass of the event loop
//   burst, batches of 100       the same lines joined by '\n', 100 to an append
//
// Every variant must leave the same text in Memo1; the program checks it. Runs on Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis_settings.h"
#include "batch_run.h"
#include "engine_state.h"
#include "extended_math.h"
#include "last_screen.h"
#include "number_format.h"
#include "run_environment.h"
#include "scan_corpus.h"

namespace {

constexpr int LineCount = 20000;
constexpr int BurstBatch = 100;
constexpr int CoalescingDelayMs = 50;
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

// The review screen, shown, with Memo1 as RUN finds it.
std::unique_ptr<kelmarin::TReviewScreen> ShownReviewScreen() {
    auto screen = std::make_unique<kelmarin::TReviewScreen>();
    screen->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return screen;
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
    LineSource(QStringList lines, int batch) : lines_(std::move(lines)), batch_(batch) {}

signals:
    void LineAppended(const QString& line);

protected:
    void run() override {
        if (batch_ <= 1) {
            for (const QString& line : lines_) emit LineAppended(line);
            return;
        }
        for (qsizetype first = 0; first < lines_.size(); first += batch_)
            emit LineAppended(lines_.mid(first, batch_).join(u'\n'));
    }

private:
    QStringList lines_;
    int batch_;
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

Measurement Burst(const QStringList& lines, int batch, const QString& expected) {
    auto screen = ShownReviewScreen();
    LineSource source(lines, batch);
    QObject::connect(&source, &LineSource::LineAppended, screen->Memo1,
                     &QPlainTextEdit::appendPlainText, Qt::QueuedConnection);
    const int blocks = screen->Memo1->blockCount() + static_cast<int>(lines.size());
    Measurement measurement =
        Measure([&] { source.start(); },
                [&] { return source.isFinished() && screen->Memo1->blockCount() == blocks; });
    source.wait();
    measurement.appends = batch <= 1 ? LineCount : (LineCount + batch - 1) / batch;
    measurement.text_ok = screen->Memo1->toPlainText() == expected;
    return measurement;
}

// ---------------------------------------------------------------------------------------------
// Run: the engine goes through the corpus listed over and over, 20000 entries in all.

kelmarin::SettingsSnapshot RunSettings(const kelmarin::bench::Corpus& corpus) {
    kelmarin::SettingsSnapshot settings;
    settings.directory = corpus.scan_directory;
    while (settings.file_names.size() < static_cast<std::size_t>(LineCount)) {
        const std::size_t take =
            std::min(corpus.scan_names.size(), LineCount - settings.file_names.size());
        settings.file_names.insert(settings.file_names.end(), corpus.scan_names.begin(),
                                   corpus.scan_names.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return settings;
}

// The review screen as it is: its own worker class, one queued append per line.
Measurement RunPerLine(const kelmarin::SettingsSnapshot& settings, QString& text) {
    auto screen = ShownReviewScreen();
    QPointer<kelmarin::TRedDog> worker;
    Measurement measurement = Measure(
        [&] {
            worker = new kelmarin::TRedDog(screen.get(), settings,
                                           kelmarin::RunEnvironment::FromUserLocale());
        },
        // The worker deletes itself after its last line has been queued.
        [&] { return worker.isNull(); });
    measurement.appends = screen->Memo1->blockCount() - 1;
    text = screen->Memo1->toPlainText();
    return measurement;
}

// The alternative: the worker's lines wait in a list, and one queued call at a time takes
// every waiting line into Memo1 with a single append, `delay_ms` after the first of them came.
class CoalescingRun : public QThread {
public:
    CoalescingRun(kelmarin::SettingsSnapshot settings, QPlainTextEdit* memo, int delay_ms)
        : settings_(std::move(settings)), memo_(memo), delay_ms_(delay_ms) {}

    int appends = 0;

protected:
    void run() override {
        Sink sink(*this);
        auto state = std::make_unique<kelmarin::EngineState>();
        kelmarin::RunBatch(settings_, sink, *state, kelmarin::RunEnvironment::FromUserLocale());
    }

private:
    class Sink final : public kelmarin::ResultSink {
    public:
        explicit Sink(CoalescingRun& run) : run_(run) {}
        void AppendLine(const std::string& line) override {
            run_.Hand(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        }

    private:
        CoalescingRun& run_;
    };

    void Hand(QString line) {
        QMutexLocker lock(&mutex_);
        waiting_ << std::move(line);
        if (take_queued_) return;
        take_queued_ = true;
        if (delay_ms_ == 0) {
            QMetaObject::invokeMethod(
                memo_, [this] { Take(); }, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(
                memo_, [this] { QTimer::singleShot(delay_ms_, memo_, [this] { Take(); }); },
                Qt::QueuedConnection);
        }
    }

    // On the interface thread.
    void Take() {
        QStringList lines;
        {
            QMutexLocker lock(&mutex_);
            lines.swap(waiting_);
            take_queued_ = false;
        }
        memo_->appendPlainText(lines.join(u'\n'));
        ++appends;
    }

    kelmarin::SettingsSnapshot settings_;
    QPlainTextEdit* memo_;
    int delay_ms_;
    QMutex mutex_;
    QStringList waiting_;
    bool take_queued_ = false;
};

Measurement RunCoalesced(const kelmarin::SettingsSnapshot& settings, int delay_ms, QString& text) {
    auto screen = ShownReviewScreen();
    CoalescingRun run(settings, screen->Memo1, delay_ms);
    const int blocks = screen->Memo1->blockCount() + LineCount + 2;
    Measurement measurement =
        Measure([&] { run.start(); },
                [&] { return run.isFinished() && screen->Memo1->blockCount() == blocks; });
    run.wait();
    measurement.appends = run.appends;
    text = screen->Memo1->toPlainText();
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

    const kelmarin::SettingsSnapshot settings = RunSettings(corpus);
    QString per_line_text;
    QString coalesced_text;
    QString delayed_text;
    Measurement per_line = RunPerLine(settings, per_line_text);
    Measurement coalesced = RunCoalesced(settings, 0, coalesced_text);
    Measurement delayed = RunCoalesced(settings, CoalescingDelayMs, delayed_text);
    per_line.text_ok = per_line.appends == LineCount + 2;
    coalesced.text_ok = per_line.text_ok && coalesced_text == per_line_text;
    delayed.text_ok = per_line.text_ok && delayed_text == per_line_text;
    Print("run, one append per line", per_line);
    Print("run, coalesced", coalesced);
    Print("run, coalesced, 50 ms", delayed);

    const QStringList lines = ResultLines();
    const QString expected = QStringLiteral("Filename       O2 (na)\n") + lines.join(u'\n');
    const Measurement burst = Burst(lines, 1, expected);
    const Measurement batched = Burst(lines, BurstBatch, expected);
    Print("burst, one append per line", burst);
    Print("burst, batches of 100", batched);

    std::printf(
        "  target: %d lines take well under %.0f s of the interface thread (read here as "
        "under %.2f s)\n",
        LineCount, TargetSeconds, WellUnderSeconds);
    std::printf("    one append per line (the review screen now): run %.3f s, burst %.3f s: %s\n",
                per_line.ui_cpu_seconds, burst.ui_cpu_seconds,
                Verdict(std::max(per_line.ui_cpu_seconds, burst.ui_cpu_seconds)));
    std::printf("    coalesced as they come: run %.3f s: %s\n", coalesced.ui_cpu_seconds,
                Verdict(coalesced.ui_cpu_seconds));
    std::printf("    coalesced, 50 ms: run %.3f s: %s\n", delayed.ui_cpu_seconds,
                Verdict(delayed.ui_cpu_seconds));
    std::printf("    batches of 100: burst %.3f s: %s\n", batched.ui_cpu_seconds,
                Verdict(batched.ui_cpu_seconds));
    return 0;
}

#include "memo_append_bench.moc"
