// SPDX-License-Identifier: GPL-3.0-or-later
// The review screen and the run it starts: from file selection through Next and RUN to the
// result list and both reports, one run at a time, EXIT and Start Over while a run goes on, and
// a failed run made known in the error box. A run that must be caught in progress is held before
// one of its files through the review screen's hook, never made slow.

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/next_screen.h"
#include "tests/screens/support/memo_lines.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/run_gate.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/run_fixture.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using test_support::HangBoundMs;
using test_support::JobComplete;
using test_support::MemoTitle;
using test_support::RunGate;
using test_support::TempDir;

namespace {

// A modal message box as the user saw it, with the result list and RUN at that moment.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QStringList memo;
    bool run_enabled = false;
};

// The three-scan sample, then a file that is not a scan; the file list shows them in this order.
struct SmallDirectory {
    SmallDirectory() {
        test_support::ThreeScanSample().WriteInto(dir);
        dir.Write("notes.txt", "Shopping list\nmilk\n");
    }
    // The summary report has a line for each scan file only.
    static constexpr int Scans = 3;
    TempDir dir;
};

const QStringList SmallResults{"A1   9", "A2   10", "A3   12", "Not scan data file"};

// The result list after one whole run over SmallDirectory.
QStringList SmallMemo() {
    return QStringList{MemoTitle} + SmallResults + QStringList{" ", JobComplete};
}

const std::string Dashes(90, '-');
const std::string Blanks18(18, ' ');
const std::string FirstFields = "   2026-03-14   10:15:30 AM   St01   0.5   ";

// The summary report of a run over SmallDirectory with the screens' default settings and
// half-width 0, from the end of its first line on (that line ends in the time of day).
std::string SmallSummaryAfterTitle(const std::string& directory) {
    return "\r\n\r\n\r\nData output for:     " + directory +
           "\r\n"
           "Input variables for analysis:\r\n"
           "   Moving average window (+/-): 0\r\n"
           "   Number of replicates:   3\r\n"
           "   Ignore first x replicate(s): x = 1\r\n"
           "   Oxygen -  Vi: 0.17   Vf: 0.66\r\n"
           "\r\n" +
           std::string(90, '=') +
           "\r\n"
           "File Name      Date       Time      AUX2    Vi      Vf      O2(na)  AVG   SD   SE   "
           "status\r\n" +
           Dashes + "\r\n" + "A1" + FirstFields + "0.200   0.550   9.000   " + Blanks18 +
           "OK \r\n" + "A2" + FirstFields + "0.200   0.550   10.000   " + Blanks18 + "OK \r\n" +
           "A3" + FirstFields + "0.200   0.550   12.000   11.000 1.414 1.000 OK \r\n";
}

const std::string SmallPlot = "10:15:30 AM\tSt01\t11.000\t1.414\t1.000\r\n";
const std::string Title = "Kelmarin Summary Analysis (V 1.01)               ";

// Counts the lines of a report; false unless every line, the last included, ends in CR LF.
bool CompleteLines(const std::string& report, int& count) {
    count = 0;
    for (std::size_t at = 0; at < report.size(); ++at) {
        if (report[at] != '\n') continue;
        if (at == 0 || report[at - 1] != '\r') return false;
        ++count;
    }
    return report.empty() || report.back() == '\n';
}

// The lines of a report that follow the header's line of dashes.
int BodyLines(const std::string& summary) {
    const auto at = summary.find(Dashes + "\r\n");
    if (at == std::string::npos) return -1;
    int count = 0;
    CompleteLines(summary.substr(at + Dashes.size() + 2), count);
    return count;
}

std::string SummaryAfterTitle(const std::string& summary) {
    const auto end = summary.find("\r\n");
    return end == std::string::npos ? std::string() : summary.substr(end);
}

}  // namespace

class ReviewRunTest : public test_support::ScreenTestBase {
    Q_OBJECT

public:
    ReviewRunTest() : ScreenTestBase(Windows::PerCase, Modals::LeftToTheCases) {}

private slots:
    void init();

    void fullFlowListsResultsAndWritesBothReports();
    void secondRunFollowsFirstAndRecreatesReports();
    void runIsDisabledWhileRunGoesOn();
    void exitWaitsForFirstRunThenStaysEnabled();
    void exitDuringRunStopsBetweenFiles_data();
    void exitDuringRunStopsBetweenFiles();
    void startOverLeavesRunGoing();
    void failedRunShownOnceStopped_data();
    void failedRunShownOnceStopped();
    void unwritableSummaryNamedAfterJobComplete();
    void quickFailingRunsEachReportTheirEnd();
    void runEnabledAgainStartsTheNextRun();

private:
    QStringList MemoLines() { return test_support::MemoLines(Review()); }
    // Chooses every file of `directory` on the file selection screen, goes on to the settings
    // screen, sets the half-width, makes `before_next` changes and presses its OK.
    void PrepareRun(const TempDir& directory, const QString& half_width,
                    const std::function<void()>& before_next = {});

    QList<SeenBox> seen_;
};

void ReviewRunTest::init() {
    ScreenTestBase::init();
    seen_.clear();
    // Answers every modal message box as a user pressing OK would, and remembers what each
    // showed.
    WatchBoxes([this](QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            seen_.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                          MemoLines(), Run(Review())->isEnabled()});
        }
        test_support::CloseModal(window);
    });
}

void ReviewRunTest::PrepareRun(const TempDir& directory, const QString& half_width,
                               const std::function<void()>& before_next) {
    Files().Show();
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
    DirectoryListBox1(Files())->SetDirectory(QString::fromStdString(directory.str()));
    Button1(Files())->click();
    QVERIFY(Start(Files())->isEnabled());
    Start(Files())->click();
    QVERIFY(Settings().isVisible());
    Edit13(Settings())->setText(half_width);
    if (before_next) before_next();
    Next(Settings())->click();
    QVERIFY(Review().isVisible());
}

void ReviewRunTest::fullFlowListsResultsAndWritesBothReports() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    QCOMPARE(Files().ChosenNames(), (QStringList{"a1.scn", "a2.scn", "a3.scn", "notes.txt"}));
    QCOMPARE(MemoLines(), QStringList{MemoTitle});

    Run(Review())->click();
    QTRY_VERIFY_WITH_TIMEOUT(MemoLines().contains(JobComplete), HangBoundMs);

    QCOMPARE(MemoLines(), SmallMemo());
    const std::string summary = small.dir.Read("KelmarinSummary.txt");
    QVERIFY(summary.starts_with(Title));
    QCOMPARE(QString::fromStdString(SummaryAfterTitle(summary)),
             QString::fromStdString(SmallSummaryAfterTitle(small.dir.str())));
    QCOMPARE(small.dir.Read("KelmarinPlot.txt"), SmallPlot);
    QTRY_VERIFY_WITH_TIMEOUT(Run(Review())->isEnabled(), HangBoundMs);
    QVERIFY(seen_.isEmpty());
}

// A second RUN takes the file list as it then stands, recreates both reports, and its lines
// follow the first run's under the one title line.
void ReviewRunTest::secondRunFollowsFirstAndRecreatesReports() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    Run(Review())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
    QVERIFY(Run(Review())->isEnabled());
    QCOMPARE(MemoLines().count(JobComplete), 1);

    small.dir.Write("KelmarinSummary.txt", std::string(5000, 'x') + "\r\n");
    small.dir.Write("KelmarinPlot.txt", std::string(5000, 'y') + "\r\n");
    ClearLAST(Files())->click();
    QCOMPARE(Files().ChosenNames(), (QStringList{"a1.scn", "a2.scn", "a3.scn"}));

    Run(Review())->click();
    QVERIFY(!Run(Review())->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(MemoLines().count(JobComplete) == 2, HangBoundMs);

    QCOMPARE(MemoLines(),
             (QStringList{MemoTitle, "A1   9", "A2   10", "A3   12", "Not scan data file", " ",
                          JobComplete, "A1   9", "A2   10", "A3   12", " ", JobComplete}));
    const std::string summary = small.dir.Read("KelmarinSummary.txt");
    QVERIFY(summary.starts_with(Title));
    QCOMPARE(QString::fromStdString(SummaryAfterTitle(summary)),
             QString::fromStdString(SmallSummaryAfterTitle(small.dir.str())));
    QCOMPARE(small.dir.Read("KelmarinPlot.txt"), SmallPlot);
    QVERIFY(EndProgram(Review())->isEnabled());
    QVERIFY(seen_.isEmpty());
}

// The analysis state exists once, so a second run must not start while one goes on.
void ReviewRunTest::runIsDisabledWhileRunGoesOn() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    QVERIFY(Run(Review())->isEnabled());
    RunGate gate(2);
    Review().HookNextRun(gate.Hook());

    Run(Review())->click();
    QVERIFY(!Run(Review())->isEnabled());
    QVERIFY(gate.WaitUntilHeld());
    QTRY_COMPARE_WITH_TIMEOUT(MemoLines(), (QStringList{MemoTitle, "A1   9", "A2   10"}),
                              HangBoundMs);
    QVERIFY(!Run(Review())->isEnabled());
    QVERIFY(Review().RunInProgress());

    // Neither the disabled button nor the handler itself starts a second run.
    Run(Review())->click();
    Review().RunClick(Run(Review()));
    gate.Open();

    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
    QVERIFY(Run(Review())->isEnabled());
    QCOMPARE(MemoLines(), SmallMemo());
    QCOMPARE(BodyLines(small.dir.Read("KelmarinSummary.txt")), SmallDirectory::Scans);
    QVERIFY(seen_.isEmpty());
}

// EXIT (and Esc, which presses it) does nothing until RUN has been pressed once, and then
// stays enabled for good.
void ReviewRunTest::exitWaitsForFirstRunThenStaysEnabled() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    QSignalSpy closing(&Files(), &Form::OnClose);
    QVERIFY(!EndProgram(Review())->isEnabled());

    QTest::keyClick(Memo1(Review()), Qt::Key_Escape);
    EndProgram(Review())->click();
    QVERIFY(Review().isVisible());
    QVERIFY(Settings().isVisible());
    QVERIFY(Files().isVisible());
    QCOMPARE(closing.count(), 0);
    QCOMPARE(MemoLines(), QStringList{MemoTitle});

    for (int run = 1; run <= 2; ++run) {
        Run(Review())->click();
        QVERIFY(EndProgram(Review())->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
        QCOMPARE(MemoLines().count(JobComplete), run);
        QVERIFY(Run(Review())->isEnabled());
        QVERIFY(EndProgram(Review())->isEnabled());
    }

    QTest::keyClick(Memo1(Review()), Qt::Key_Escape);
    QVERIFY(!Review().isVisible());
    QVERIFY(!Settings().isVisible());
    QVERIFY(!Files().isVisible());
    QCOMPARE(closing.count(), 1);
}

// EXIT during a run sends the stop request and closes the three windows; the run stops before
// its next file, so ending the program does not wait for the whole list, and the reports hold
// only lines that were finished. The run is held before each of its files in turn.
void ReviewRunTest::exitDuringRunStopsBetweenFiles_data() {
    QTest::addColumn<int>("held_before");
    QTest::newRow("before the first file") << 0;
    QTest::newRow("after the first file") << 1;
    QTest::newRow("after two files") << 2;
    QTest::newRow("after the sample's three files") << 3;
}

void ReviewRunTest::exitDuringRunStopsBetweenFiles() {
    QFETCH(int, held_before);
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    QSignalSpy closing(&Files(), &Form::OnClose);
    RunGate gate(held_before);
    Review().HookNextRun(gate.Hook());

    Run(Review())->click();
    QVERIFY(gate.WaitUntilHeld());
    QTRY_COMPARE_WITH_TIMEOUT(MemoLines().size(), 1 + held_before, HangBoundMs);
    QVERIFY(Review().RunInProgress());

    EndProgram(Review())->click();
    QVERIFY(Review().RunStopRequested());
    QVERIFY(!Review().isVisible());
    QVERIFY(!Settings().isVisible());
    QVERIFY(!Files().isVisible());
    QCOMPARE(closing.count(), 1);

    // The program's way out: the worker, let go, finds the stop request before its next file.
    gate.Open();
    Review().StopRun();
    QVERIFY(!Review().RunInProgress());
    QCOMPARE(MemoLines(), QStringList{MemoTitle} + SmallResults.mid(0, held_before));

    const std::string summary = small.dir.Read("KelmarinSummary.txt");
    int summary_lines = 0;
    QVERIFY(CompleteLines(summary, summary_lines));
    QCOMPARE(BodyLines(summary), held_before);
    const std::string plot = small.dir.Read("KelmarinPlot.txt");
    int plot_lines = 0;
    QVERIFY(CompleteLines(plot, plot_lines));
    QCOMPARE(plot_lines, held_before / 3);
}

// Start Over hides the review and settings windows and leaves the run going: its lines keep
// arriving, whole and in order, up to "Job Complete".
void ReviewRunTest::startOverLeavesRunGoing() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    RunGate gate(2);
    Review().HookNextRun(gate.Hook());
    Run(Review())->click();
    QVERIFY(gate.WaitUntilHeld());

    BitBtn1(Review())->click();
    QVERIFY(!Review().isVisible());
    QVERIFY(!Settings().isVisible());
    QVERIFY(Files().isVisible());
    QVERIFY(Review().RunInProgress());
    QVERIFY(!Review().RunStopRequested());
    gate.Open();

    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
    QCOMPARE(MemoLines(), SmallMemo());
    QCOMPARE(BodyLines(small.dir.Read("KelmarinSummary.txt")), SmallDirectory::Scans);
    QCOMPARE(small.dir.Read("KelmarinPlot.txt"), SmallPlot);
    QVERIFY(Run(Review())->isEnabled());
    QVERIFY(seen_.isEmpty());
}

// A run that fails behaves as the engine decides (reports closed with what they hold, no
// closing lines) and the review screen then shows its message in the error box.
struct Change {
    enum Where { Nothing, HalfWidth, Replicates, Omit, Vi } where = Nothing;
    QString text;
};
Q_DECLARE_METATYPE(Change)

void ReviewRunTest::failedRunShownOnceStopped_data() {
    QTest::addColumn<Change>("before_next");
    QTest::addColumn<Change>("before_run");
    // The box's text, whole, or when `whole` is false the parts it must name.
    QTest::addColumn<QStringList>("message");
    QTest::addColumn<bool>("whole");
    // What the summary report holds after its header: nothing at all when the run failed
    // before creating it.
    QTest::addColumn<bool>("reports_created");
    QTest::addColumn<QString>("summary_tail");

    const Change keep{Change::Nothing, QString()};
    QTest::newRow("Vi does not convert")
        << keep << Change{Change::Vi, "x"}
        << QStringList{"'x' is not a valid floating point value."} << true << true
        << QString::fromStdString("A1" + FirstFields);
    // Next takes the half-width as 1 without an item selected, so only the run reads "-1".
    QTest::newRow("negative half-width")
        << Change{Change::HalfWidth, "-1"} << keep << QStringList{"-1", "negative"} << false << true
        << QString();
    QTest::newRow("replicates emptied after Next")
        << keep << Change{Change::Replicates, ""} << QStringList{"'' is not a valid integer value."}
        << true << false << QString();
    // Next does not read Edit14; the run does, before it creates either report.
    QTest::newRow("omit text does not convert")
        << keep << Change{Change::Omit, "abc"} << QStringList{"'abc' is not a valid integer value."}
        << true << false << QString();
    QTest::newRow("negative omit count")
        << keep << Change{Change::Omit, "-1"} << QStringList{"-1", "negative"} << false << false
        << QString();
}

void ReviewRunTest::failedRunShownOnceStopped() {
    QFETCH(Change, before_next);
    QFETCH(Change, before_run);
    QFETCH(QStringList, message);
    QFETCH(bool, whole);
    QFETCH(bool, reports_created);
    QFETCH(QString, summary_tail);

    const auto apply = [this](const Change& change) {
        QLineEdit* edit = nullptr;
        switch (change.where) {
            case Change::Nothing:
                return;
            case Change::HalfWidth:
                edit = Edit13(Settings());
                break;
            case Change::Replicates:
                edit = Edit1(Settings());
                break;
            case Change::Omit:
                edit = Edit14(Settings());
                break;
            case Change::Vi:
                edit = Edit2(Settings());
                break;
        }
        edit->setText(change.text);
    };
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"), [&] { apply(before_next); });
    apply(before_run);
    // The settings screen's own warnings while typing are not the run's.
    const qsizetype boxes_before_run = seen_.size();

    Run(Review())->click();
    // Once the screen has handled the run's end, everything that end brought up has been shown.
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);

    QCOMPARE(seen_.size(), boxes_before_run + 1);
    const SeenBox& box = seen_.back();
    QCOMPARE(box.caption, QStringLiteral("Kelmarin"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    if (whole) {
        QCOMPARE(box.text, message.front());
    } else {
        for (const QString& part : message) QVERIFY2(box.text.contains(part), qPrintable(box.text));
    }
    // Shown once the run was over: RUN usable again, and no line of the failed run listed.
    QVERIFY(box.run_enabled);
    QCOMPARE(box.memo, QStringList{MemoTitle});
    QCOMPARE(MemoLines(), QStringList{MemoTitle});
    QVERIFY(Run(Review())->isEnabled());
    QVERIFY(EndProgram(Review())->isEnabled());

    const std::filesystem::path summary_path = small.dir.path() / "KelmarinSummary.txt";
    const std::filesystem::path plot_path = small.dir.path() / "KelmarinPlot.txt";
    QCOMPARE(std::filesystem::exists(summary_path), reports_created);
    QCOMPARE(std::filesystem::exists(plot_path), reports_created);
    if (!reports_created) return;
    const std::string summary = small.dir.Read("KelmarinSummary.txt");
    const auto dashes = summary.find(Dashes + "\r\n");
    QVERIFY(dashes != std::string::npos);
    QCOMPARE(QString::fromStdString(summary.substr(dashes + Dashes.size() + 2)), summary_tail);
    QCOMPARE(small.dir.Read("KelmarinPlot.txt"), std::string());
}

// A summary report that cannot be created does not stop the run: it lists its results and
// "Job Complete", writes the plot report, and then says which report was lost.
void ReviewRunTest::unwritableSummaryNamedAfterJobComplete() {
    SmallDirectory small;
    std::filesystem::create_directory(small.dir.path() / "KelmarinSummary.txt");
    PrepareRun(small.dir, QStringLiteral("0"));

    Run(Review())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);

    QCOMPARE(seen_.size(), 1);
    const SeenBox& box = seen_.front();
    QCOMPARE(box.memo, SmallMemo());
    QCOMPARE(MemoLines(), SmallMemo());
    QCOMPARE(box.caption, QStringLiteral("Kelmarin"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("summary report")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QString::fromStdString(small.dir.str() + "/KelmarinSummary.txt")),
             qPrintable(box.text));
    QVERIFY2(!box.text.contains(QStringLiteral("plot report")), qPrintable(box.text));
    QCOMPARE(small.dir.Read("KelmarinPlot.txt"), SmallPlot);
    QVERIFY(Run(Review())->isEnabled());
}

// However soon a run ends, its end reaches the review screen: RUN is enabled again and the
// failure is shown. A run that fails at its first step ends within microseconds of RUN, so
// many such runs in a row give the end every chance to overtake the screen's own set-up.
void ReviewRunTest::quickFailingRunsEachReportTheirEnd() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    Edit1(Settings())->setText(QStringLiteral("abc"));
    const qsizetype boxes_before = seen_.size();

    constexpr int Runs = 500;
    for (int run = 1; run <= Runs; ++run) {
        Run(Review())->click();
        QVERIFY(!Run(Review())->isEnabled());
        const bool ended = QTest::qWaitFor(
            [&] { return Run(Review())->isEnabled() && seen_.size() == boxes_before + run; },
            HangBoundMs);
        QVERIFY2(ended, qPrintable(QStringLiteral("run %1 ended unnoticed: RUN stays disabled "
                                                  "and no error box came up")
                                       .arg(run)));
        QVERIFY(!Review().RunInProgress());
    }
    QCOMPARE(seen_.back().text, QStringLiteral("'abc' is not a valid integer value."));
    QCOMPARE(MemoLines(), QStringList{MemoTitle});
}

// Pressing RUN in the very pass of the event loop that handled a run's end starts the next
// run: the end leaves nothing of the old worker in the way. The worker's end is awaited on its
// own thread's signal, so that this thread has not yet handled it.
void ReviewRunTest::runEnabledAgainStartsTheNextRun() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    std::atomic<bool> ended = false;
    QObject::connect(
        &Review().Results(), &ResultHandOver::Ended, &Review(), [&] { ended = true; },
        Qt::DirectConnection);
    Run(Review())->click();
    QVERIFY(QTest::qWaitFor([&] { return ended.load(); }, HangBoundMs));

    QCoreApplication::sendPostedEvents(&Review(), QEvent::MetaCall);
    QVERIFY(Run(Review())->isEnabled());
    QCOMPARE(MemoLines().count(JobComplete), 1);
    Run(Review())->click();
    QVERIFY2(!Run(Review())->isEnabled(), "RUN was enabled, yet pressing it started no run");
    QVERIFY(Review().RunInProgress());
    QTRY_VERIFY_WITH_TIMEOUT(MemoLines().count(JobComplete) == 2, HangBoundMs);
}

KELMARIN_SCREEN_TEST_MAIN(ReviewRunTest)
#include "review_run_test.moc"
