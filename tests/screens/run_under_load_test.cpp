// EXIT and Start Over while a run goes through a few thousand small scan files. Each case is
// the whole life of the program, as main runs it: windows created, message loop, windows
// destroyed. EXIT is pressed at many moments after RUN, so that it meets the run at every stage
// (before its first file, between files, as it ends, after it ended): the program must end each
// time, with the worker stopped and gone before the windows it reports to, and the reports
// holding whole lines only. Start Over must leave the run going to its normal end.

#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "framework/application.h"
#include "screens/file_manager.h"
#include "screens/forms.h"
#include "screens/last_screen.h"
#include "screens/next_screen.h"
#include "screens/program.h"
#include "tests/screens/modal_watch.h"
#include "tests/support/scan_file.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using testing::ModalWatch;
using testing::TempDir;

namespace {

constexpr int Files = 2000;
constexpr int Replicates = 3;
constexpr int Patience = 120000;

kelmarin::Application* application = nullptr;

const std::string Dashes(90, '-');
const QString JobComplete = QStringLiteral("Job Complete");

QString Label(int index) {
    return QStringLiteral("L%1").arg(index, 4, 10, QChar(u'0'));
}

// Files small scans of a dozen points, labelled L0000, L0001, ... in list order.
std::unique_ptr<TempDir> MakeLoadDirectory() {
    auto dir = std::make_unique<TempDir>();
    testing::ScanFile scan;
    for (int k = 0; k < 12; ++k) {
        scan.points.emplace_back(std::to_string(-0.1 * k), std::to_string(1e-9 * (k % 5)));
    }
    for (int i = 0; i < Files; ++i) {
        scan.label = Label(i).toStdString();
        dir->Write(scan.label + ".scn", scan.Text());
    }
    return dir;
}

// The lines of a report, or nothing unless every line, the last included, ends in CR LF.
std::optional<QStringList> WholeLines(const std::string& report) {
    QStringList lines;
    std::size_t start = 0;
    for (std::size_t at = report.find('\n'); at != std::string::npos;
         at = report.find('\n', start)) {
        if (at == start || report[at - 1] != '\r') return std::nullopt;
        lines << QString::fromStdString(report.substr(start, at - 1 - start));
        start = at + 1;
    }
    if (start != report.size()) return std::nullopt;
    return lines;
}

// Checks that the summary report holds whole lines, its header, and then one line per file for
// the first files of the list in order, and that the plot report holds one whole line per
// completed sample. Returns the number of files the summary lists.
int CheckReports(const TempDir& dir) {
    const auto summary = WholeLines(dir.Read("KelmarinSummary.txt"));
    const auto plot = WholeLines(dir.Read("KelmarinPlot.txt"));
    if (!summary || !plot) {
        QTest::qFail("a report ends inside a line", __FILE__, __LINE__);
        return -1;
    }
    const qsizetype dashes = summary->indexOf(QString::fromStdString(Dashes));
    if (dashes < 0) {
        QTest::qFail("the summary report has no complete header", __FILE__, __LINE__);
        return -1;
    }
    const QStringList body = summary->mid(dashes + 1);
    for (int i = 0; i < body.size(); ++i) {
        if (!body[i].startsWith(Label(i) + "   ")) {
            QTest::qFail(qPrintable("summary line " + QString::number(i) + ": " + body[i]),
                         __FILE__, __LINE__);
            return -1;
        }
    }
    if (plot->size() != body.size() / Replicates) {
        QTest::qFail("the plot report does not hold one line per completed sample", __FILE__,
                     __LINE__);
        return -1;
    }
    return static_cast<int>(body.size());
}

struct ProgramEnd {
    bool ended = false;  // by the program, not by the test giving up
    int code = -1;
};

// Runs the program from the creation of its windows to their destruction; `drive` is the
// message loop's first event. The test gives up, rather than hangs, when the loop goes on.
ProgramEnd RunWholeProgram(const std::function<void()>& drive) {
    ProgramEnd end;
    end.ended = true;
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, [&] {
        end.ended = false;
        QCoreApplication::exit(1);
    });
    give_up.start(Patience);
    QTimer::singleShot(0, [&] {
        drive();
        // A failed check leaves no way out of the loop but this one.
        if (QTest::currentTestFailed()) QCoreApplication::exit(1);
    });
    end.code = RunProgram(*application);
    return end;
}

QtMessageHandler previous_handler = nullptr;

// The offscreen platform cannot raise windows or hint sizes; it says so on every show.
void DropQpaNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previous_handler != nullptr) previous_handler(type, context, message);
}

}  // namespace

class RunUnderLoadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exitDuringRun_data();
    void exitDuringRun();
    void startOverDuringRun_data();
    void startOverDuringRun();

private:
    // From the main window, with every file of the load directory listed, through Start and
    // Next to the review window.
    void ForwardToReview();

    std::unique_ptr<TempDir> load_;
    QString start_directory_;
};

void RunUnderLoadTest::initTestCase() {
    previous_handler = qInstallMessageHandler(DropQpaNoise);
    start_directory_ = QDir::currentPath();
    load_ = MakeLoadDirectory();
}

void RunUnderLoadTest::cleanupTestCase() {
    // Browsing made the load directory the working directory; it is about to go.
    QDir::setCurrent(start_directory_);
    load_.reset();
}

void RunUnderLoadTest::ForwardToReview() {
    // Every case's reports are its own, and the list holds the scans only.
    std::filesystem::remove(load_->path() / "KelmarinSummary.txt");
    std::filesystem::remove(load_->path() / "KelmarinPlot.txt");
    QVERIFY(QTest::qWaitForWindowActive(FileScreen));
    FileScreen->DirectoryListBox1->SetDirectory(QString::fromStdString(load_->str()));
    FileScreen->Button1->click();
    QCOMPARE(FileScreen->ListBox1->Entries().size(), Files);
    FileScreen->Start->click();
    AnalysisInput->Edit13->setText(QStringLiteral("1"));
    AnalysisInput->Next->click();
    QVERIFY(ReviewScreen->isVisible());
}

// Moments from at once to well after a run's end on an unhurried build.
void RunUnderLoadTest::exitDuringRun_data() {
    QTest::addColumn<int>("delay_ms");
    for (int delay :
         {0,  0,  0,  1,  1,  2,  3,   4,   5,   6,   8,   10,  12,  15,  18,  22,   27,
          33, 40, 50, 60, 75, 90, 110, 135, 165, 200, 250, 320, 400, 520, 700, 1000, 1500})
        QTest::addRow("EXIT %d ms after RUN", delay) << delay;
}

void RunUnderLoadTest::exitDuringRun() {
    QFETCH(int, delay_ms);
    QPointer<TRedDog> worker;
    QPointer<QWidget> review;
    QPointer<QPlainTextEdit> memo;
    bool running_at_exit = false;
    bool stop_requested = false;
    bool ended_on_exit = false;

    const ProgramEnd end = RunWholeProgram([&] {
        ForwardToReview();
        if (QTest::currentTestFailed()) return;
        review = ReviewScreen;
        memo = ReviewScreen->Memo1;
        ReviewScreen->Run->click();
        worker = ReviewScreen->Worker;
        // Tied to the window, so that it cannot outlive this case.
        QTimer::singleShot(delay_ms, ReviewScreen, [&] {
            QSignalSpy closing(FileScreen, &Form::OnClose);
            running_at_exit = ReviewScreen->RunInProgress();
            ReviewScreen->EndProgram->click();
            stop_requested = worker && worker->Terminated();
            ended_on_exit = closing.count() == 1 && !FileScreen->isVisible() &&
                            !AnalysisInput->isVisible() && !ReviewScreen->isVisible();
        });
    });

    QVERIFY2(end.ended, "the message loop went on after EXIT");
    QCOMPARE(end.code, 0);
    QVERIFY(ended_on_exit);
    // A worker whose run had ended was left alone.
    if (!running_at_exit) QVERIFY(!stop_requested);
    QVERIFY(worker.isNull());
    QVERIFY(review.isNull());
    QVERIFY(memo.isNull());
    QVERIFY(ReviewScreen == nullptr && FileScreen == nullptr && AnalysisInput == nullptr);
    const int listed = CheckReports(*load_);
    if (!running_at_exit) QCOMPARE(listed, Files);
}

// Start Over at moments during the run; the run must come to its normal end every time.
void RunUnderLoadTest::startOverDuringRun_data() {
    QTest::addColumn<int>("delay_ms");
    for (int delay : {0, 0, 1, 3, 7, 15, 30, 60, 120, 250})
        QTest::addRow("Start Over %d ms after RUN", delay) << delay;
}

void RunUnderLoadTest::startOverDuringRun() {
    QFETCH(int, delay_ms);
    QStringList memo_lines;
    QList<testing::BoxSeen> boxes;

    const ProgramEnd end = RunWholeProgram([&] {
        const ModalWatch watch;
        ForwardToReview();
        if (QTest::currentTestFailed()) return;
        const qsizetype memo_before = ReviewScreen->Memo1->blockCount();
        ReviewScreen->Run->click();
        QTest::qWait(delay_ms);
        ReviewScreen->BitBtn1->click();
        QVERIFY(!ReviewScreen->isVisible());
        QVERIFY(!AnalysisInput->isVisible());
        QVERIFY(FileScreen->isVisible());

        QVERIFY(QTest::qWaitFor(
            [] { return ReviewScreen->Run->isEnabled() && ReviewScreen->Worker.isNull(); },
            Patience));
        memo_lines = ReviewScreen->Memo1->toPlainText().split(u'\n').mid(memo_before);
        boxes = watch.Boxes();
        FileScreen->FileScreenExit->click();
    });

    QVERIFY2(end.ended, "the run or the program did not end");
    QCOMPARE(end.code, 0);
    QVERIFY2(boxes.isEmpty(), boxes.isEmpty() ? "" : qPrintable(boxes.front().text));
    QCOMPARE(memo_lines.size(), Files + 2);
    for (int i = 0; i < Files; ++i) QVERIFY(memo_lines[i].startsWith(Label(i) + "   "));
    QCOMPARE(memo_lines[Files], QStringLiteral(" "));
    QCOMPARE(memo_lines[Files + 1], JobComplete);
    QCOMPARE(CheckReports(*load_), Files);
}

int main(int argc, char** argv) {
    kelmarin::Application app(argc, argv);
    application = &app;
    RunUnderLoadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "run_under_load_test.moc"
