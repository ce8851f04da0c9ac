// SPDX-License-Identifier: GPL-3.0-or-later
// EXIT and Start Over while a run goes through a few thousand small scan files. Each case is
// the whole life of the program, as main runs it: windows created, message loop, windows
// destroyed. EXIT meets the run at every stage: held before its first file, between files and
// before its last, as it ends (its end handed over but not yet handled), and after it ended.
// The program must end each time, with the worker stopped and gone before the windows it reports
// to, and the reports holding whole lines only, one for each file before the stop. Start Over
// must leave the run going to its normal end.

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "screens/file_manager.h"
#include "screens/forms.h"
#include "screens/last_screen.h"
#include "screens/next_screen.h"
#include "screens/program.h"
#include "tests/screens/support/memo_lines.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/run_gate.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/scan_file.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using test_support::HangBoundMs;
using test_support::JobComplete;
using test_support::ModalWatch;
using test_support::RunGate;
using test_support::TempDir;

namespace {

constexpr int FileCount = 2000;
constexpr int Replicates = 3;

const std::string Dashes(90, '-');

QString Label(int index) {
    return QStringLiteral("L%1").arg(index, 4, 10, QChar(u'0'));
}

// Writes FileCount small scans of a dozen points into `dir`, labelled L0000, L0001, ... in list
// order.
void WriteLoad(const TempDir& dir) {
    test_support::ScanFile scan;
    for (int k = 0; k < 12; ++k) {
        scan.points.emplace_back(std::to_string(-0.1 * k), std::to_string(1e-9 * (k % 5)));
    }
    for (int i = 0; i < FileCount; ++i) {
        scan.label = Label(i).toStdString();
        dir.Write(scan.label + ".scn", scan.Text());
    }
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

// Where EXIT meets the run: held before file `file`, or at its end.
enum class Moment { HeldBeforeFile, EndHandedOver, EndHandled };

// Runs the whole program; `drive` is its message loop's first event, with the windows.
test_support::LoopEnd RunWholeProgram(const std::function<void(Forms&)>& drive) {
    Forms* forms = nullptr;
    return test_support::RunUntilEnd(
        [&] {
            return RunProgram(test_support::SuiteApplication(), std::nullopt,
                              [&](Forms& created) { forms = &created; });
        },
        [&] { drive(*forms); });
}

}  // namespace

Q_DECLARE_METATYPE(Moment)

class RunUnderLoadTest : public test_support::ScreenTestBase {
    Q_OBJECT

public:
    // Each case runs the whole program, which makes its own windows.
    RunUnderLoadTest() : ScreenTestBase(Windows::BySuite, Modals::LeftToTheCases) {}

private slots:
    void initTestCase();
    void exitDuringRun_data();
    void exitDuringRun();
    void startOverDuringRun_data();
    void startOverDuringRun();

private:
    // From the main window, with every file of the load directory listed, through Start and
    // Next to the review window.
    void ForwardToReview(Forms& forms);
};

void RunUnderLoadTest::initTestCase() {
    ScreenTestBase::initTestCase();
    WriteLoad(Directory());
}

void RunUnderLoadTest::ForwardToReview(Forms& forms) {
    // Every case's reports are its own, and the list holds the scans only.
    std::filesystem::remove(Directory().path() / "KelmarinSummary.txt");
    std::filesystem::remove(Directory().path() / "KelmarinPlot.txt");
    QVERIFY(QTest::qWaitForWindowActive(forms.FileScreen.get(), HangBoundMs));
    DirectoryListBox1(*forms.FileScreen)->SetDirectory(QString::fromStdString(Directory().str()));
    Button1(*forms.FileScreen)->click();
    QCOMPARE(forms.FileScreen->ChosenNames().size(), FileCount);
    Start(*forms.FileScreen)->click();
    Edit13(*forms.AnalysisInput)->setText(QStringLiteral("1"));
    Next(*forms.AnalysisInput)->click();
    QVERIFY(forms.ReviewScreen->isVisible());
}

void RunUnderLoadTest::exitDuringRun_data() {
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<int>("file");
    const Moment held = Moment::HeldBeforeFile;
    for (int file : {0, 1, 2, 3, FileCount / 2, FileCount - 1})
        QTest::addRow("EXIT before file %d", file) << held << file;
    QTest::newRow("EXIT as the run ends") << Moment::EndHandedOver << FileCount;
    QTest::newRow("EXIT after the run ended") << Moment::EndHandled << FileCount;
}

void RunUnderLoadTest::exitDuringRun() {
    QFETCH(Moment, moment);
    QFETCH(int, file);
    // The load's scans have no falling steps: the box after Job Complete names their flags, and
    // is closed as a user would.
    const ModalWatch boxes;
    QPointer<QWidget> review;
    QPointer<QPlainTextEdit> memo;
    bool running_at_exit = false;
    bool stop_requested = false;
    bool ended_on_exit = false;
    RunGate gate(moment == Moment::HeldBeforeFile ? file : FileCount);
    // Kept by the worker's thread when the run hands over its end, which may be after the first
    // event is over.
    std::promise<void> handed_over;

    const test_support::LoopEnd end = RunWholeProgram([&](Forms& forms) {
        ForwardToReview(forms);
        if (QTest::currentTestFailed()) return;
        TReviewScreen& screen = *forms.ReviewScreen;
        review = &screen;
        memo = Memo1(screen);
        QObject::connect(
            &screen.Results(), &ResultHandOver::Ended, &screen, [&] { handed_over.set_value(); },
            Qt::DirectConnection);
        screen.HookNextRun(gate.Hook());
        Run(screen)->click();
        switch (moment) {
            case Moment::HeldBeforeFile:
                QVERIFY(gate.WaitUntilHeld());
                break;
            case Moment::EndHandedOver:
                // Waited for without the event loop, which would handle the end.
                QVERIFY(handed_over.get_future().wait_for(std::chrono::milliseconds(HangBoundMs)) ==
                        std::future_status::ready);
                break;
            case Moment::EndHandled:
                QVERIFY(QTest::qWaitFor([&] { return !screen.RunInProgress(); }, HangBoundMs));
                break;
        }
        QSignalSpy closing(forms.FileScreen.get(), &Form::OnClose);
        running_at_exit = screen.RunInProgress();
        EndProgram(screen)->click();
        stop_requested = screen.RunStopRequested();
        ended_on_exit = closing.count() == 1 && !forms.FileScreen->isVisible() &&
                        !forms.AnalysisInput->isVisible() && !screen.isVisible();
        // Let go, the worker finds the stop request before the file it was held at.
        gate.Open();
    });

    QVERIFY2(end.ended, "the message loop went on after EXIT");
    QCOMPARE(end.code, 0);
    QVERIFY(ended_on_exit);
    QCOMPARE(running_at_exit, moment != Moment::EndHandled);
    // A run in progress was asked to stop; a worker whose run had ended was left alone.
    QCOMPARE(stop_requested, running_at_exit);
    QVERIFY(review.isNull());
    QVERIFY(memo.isNull());
    QCOMPARE(CheckReports(Directory()), file);
}

// Start Over while the run is held at a file; the run must come to its normal end every time.
void RunUnderLoadTest::startOverDuringRun_data() {
    QTest::addColumn<int>("file");
    for (int file : {0, 1, FileCount / 2, FileCount - 1})
        QTest::addRow("Start Over before file %d", file) << file;
}

void RunUnderLoadTest::startOverDuringRun() {
    QFETCH(int, file);
    QStringList memo_lines;
    QList<test_support::BoxSeen> boxes;
    RunGate gate(file);

    const test_support::LoopEnd end = RunWholeProgram([&](Forms& forms) {
        const ModalWatch watch;
        ForwardToReview(forms);
        if (QTest::currentTestFailed()) return;
        TReviewScreen& screen = *forms.ReviewScreen;
        const qsizetype memo_before = Memo1(screen)->blockCount();
        screen.HookNextRun(gate.Hook());
        Run(screen)->click();
        QVERIFY(gate.WaitUntilHeld());
        BitBtn1(screen)->click();
        QVERIFY(!screen.isVisible());
        QVERIFY(!forms.AnalysisInput->isVisible());
        QVERIFY(forms.FileScreen->isVisible());
        QVERIFY(screen.RunInProgress());
        gate.Open();

        QVERIFY(QTest::qWaitFor([&] { return !screen.RunInProgress(); }, HangBoundMs));
        QVERIFY(Run(screen)->isEnabled());
        memo_lines = test_support::MemoLines(screen).mid(memo_before);
        boxes = watch.Boxes();
        FileScreenExit(*forms.FileScreen)->click();
    });

    QVERIFY2(end.ended, "the run or the program did not end");
    QCOMPARE(end.code, 0);
    // No problem is named; the load's scans, which have no falling steps, are flagged.
    for (const auto& box : boxes)
        QVERIFY2(box.text.startsWith(QStringLiteral("The scan file 'L0000.scn' is flagged")),
                 qPrintable(box.text));
    QCOMPARE(memo_lines.size(), FileCount + 2);
    for (int i = 0; i < FileCount; ++i) QVERIFY(memo_lines[i].startsWith(Label(i) + "   "));
    QCOMPARE(memo_lines[FileCount], QStringLiteral(" "));
    QCOMPARE(memo_lines[FileCount + 1], JobComplete);
    QCOMPARE(CheckReports(Directory()), FileCount);
}

KELMARIN_SCREEN_TEST_MAIN(RunUnderLoadTest)
#include "run_under_load_test.moc"
