// The review screen and the run it starts: from file selection through Next and RUN to the
// result list and both reports, one run at a time, EXIT and Start Over while a run goes on, and
// a failed run made known in the error box.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/file_manager.h"
#include "screens/forms.h"
#include "screens/last_screen.h"
#include "screens/next_screen.h"
#include "tests/support/run_fixture.h"
#include "tests/support/scan_file.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using testing::TempDir;

namespace {

// Long enough for the run to be caught in progress: many full scans, each smoothed over a wide
// window (every one of its 5000 body slots adds 5001 points).
constexpr int LongRunFiles = 120;
constexpr int LongRunPoints = 10000;
const QString LongRunHalfWidth = QStringLiteral("2500");
constexpr int Patience = 60000;

const QString MemoTitle = QStringLiteral("Filename       O2 (na)");
const QString JobComplete = QStringLiteral("Job Complete");

// A modal message box as the user saw it, with the result list at that moment.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QStringList memo;
    bool run_enabled = false;
};

QStringList MemoLines() {
    return ReviewScreen->Memo1->toPlainText().split(u'\n');
}

// Answers every modal message box that comes up while it exists, as a user pressing OK would,
// and remembers what each showed.
class BoxCloser {
public:
    BoxCloser() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    const QList<SeenBox>& Seen() const { return seen_; }

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        seen_.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                      MemoLines(), ReviewScreen->Run->isEnabled()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    }

    QTimer timer_;
    QList<SeenBox> seen_;
};

// Three scans whose O2 values are 9, 10 and 12 (read with half-width 0 and the default
// window), then a file that is not a scan; the file list shows them in this order.
struct SmallDirectory {
    SmallDirectory() {
        dir.Write("a1.scn", testing::PeakScan("A1", 9.0).Text());
        dir.Write("a2.scn", testing::PeakScan("A2", 10.0).Text());
        dir.Write("a3.scn", testing::PeakScan("A3", 12.0).Text());
        dir.Write("notes.txt", "Shopping list\nmilk\n");
    }
    TempDir dir;
};

// LongRunFiles scans of LongRunPoints points, labelled L000, L001, ...
struct LongDirectory {
    LongDirectory() {
        testing::ScanFile scan;
        char potential[32];
        char current[32];
        for (int k = 0; k < LongRunPoints; ++k) {
            std::snprintf(potential, sizeof potential, "%.4f", -0.0005 * k);
            std::snprintf(current, sizeof current, "%.3e", 1e-9 * (k % 13));
            scan.points.emplace_back(potential, current);
        }
        for (int i = 0; i < LongRunFiles; ++i) {
            scan.label = Label(i).toStdString();
            dir.Write("l" + std::to_string(1000 + i) + ".scn", scan.Text());
        }
    }
    static QString Label(int index) { return QStringLiteral("L%1").arg(index, 3, 10, QChar(u'0')); }
    TempDir dir;
};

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

QtMessageHandler previous_handler = nullptr;

// The offscreen platform cannot raise windows or hint sizes; it says so on every show.
void DropQpaNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previous_handler != nullptr) previous_handler(type, context, message);
}

}  // namespace

class ReviewRunTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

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
    // Chooses every file of `directory` on the file selection screen, goes on to the settings
    // screen, sets the half-width, makes `before_next` changes and presses its OK.
    void PrepareRun(const TempDir& directory, const QString& half_width,
                    const std::function<void()>& before_next = {});

    std::unique_ptr<BoxCloser> boxes_;
    QString start_directory_;
};

void ReviewRunTest::initTestCase() {
    previous_handler = qInstallMessageHandler(DropQpaNoise);
    QApplication::setApplicationDisplayName(QStringLiteral("Kelmarin"));
    // As in the program: windows only hide when closed.
    QApplication::setQuitOnLastWindowClosed(false);
    start_directory_ = QDir::currentPath();
}

void ReviewRunTest::init() {
    CreateForms();
    boxes_ = std::make_unique<BoxCloser>();
}

void ReviewRunTest::cleanup() {
    // As the program does on its way out: a run still going stops, then the windows go.
    ReviewScreen->StopRun();
    DestroyForms();
    boxes_.reset();
    // Browsing made the fixture directory the working directory; it is about to go.
    QDir::setCurrent(start_directory_);
    // EXIT asked the application to end, which also makes every later modal box return at once;
    // a pass through the application's own loop forgets that request.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void ReviewRunTest::PrepareRun(const TempDir& directory, const QString& half_width,
                               const std::function<void()>& before_next) {
    FileScreen->Show();
    QVERIFY(QTest::qWaitForWindowActive(FileScreen));
    FileScreen->DirectoryListBox1->SetDirectory(QString::fromStdString(directory.str()));
    FileScreen->Button1->click();
    QVERIFY(FileScreen->Start->isEnabled());
    FileScreen->Start->click();
    QVERIFY(AnalysisInput->isVisible());
    AnalysisInput->Edit13->setText(half_width);
    if (before_next) before_next();
    AnalysisInput->Next->click();
    QVERIFY(ReviewScreen->isVisible());
}

void ReviewRunTest::fullFlowListsResultsAndWritesBothReports() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    QCOMPARE(FileScreen->ListBox1->Entries(),
             (QStringList{"a1.scn", "a2.scn", "a3.scn", "notes.txt"}));
    QCOMPARE(MemoLines(), QStringList{MemoTitle});

    ReviewScreen->Run->click();
    QTRY_VERIFY_WITH_TIMEOUT(MemoLines().contains(JobComplete), Patience);

    QCOMPARE(MemoLines(), (QStringList{MemoTitle, "A1   9", "A2   10", "A3   12",
                                       "Not scan data file", " ", JobComplete}));
    const std::string summary = small.dir.Read("KelmarinSummary.txt");
    QVERIFY(summary.starts_with(Title));
    QCOMPARE(QString::fromStdString(SummaryAfterTitle(summary)),
             QString::fromStdString(SmallSummaryAfterTitle(small.dir.str())));
    QCOMPARE(small.dir.Read("KelmarinPlot.txt"), SmallPlot);
    QTRY_VERIFY(ReviewScreen->Run->isEnabled());
    QVERIFY(boxes_->Seen().isEmpty());
}

// A second RUN takes the file list as it then stands, recreates both reports, and its lines
// follow the first run's under the one title line.
void ReviewRunTest::secondRunFollowsFirstAndRecreatesReports() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    ReviewScreen->Run->click();
    QTRY_VERIFY_WITH_TIMEOUT(MemoLines().contains(JobComplete), Patience);
    QTRY_VERIFY(ReviewScreen->Run->isEnabled());
    QTRY_VERIFY(!ReviewScreen->RunInProgress());

    small.dir.Write("KelmarinSummary.txt", std::string(5000, 'x') + "\r\n");
    small.dir.Write("KelmarinPlot.txt", std::string(5000, 'y') + "\r\n");
    FileScreen->ClearLAST->click();
    QCOMPARE(FileScreen->ListBox1->Entries(), (QStringList{"a1.scn", "a2.scn", "a3.scn"}));

    ReviewScreen->Run->click();
    QVERIFY(!ReviewScreen->Run->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(MemoLines().count(JobComplete) == 2, Patience);

    QCOMPARE(MemoLines(),
             (QStringList{MemoTitle, "A1   9", "A2   10", "A3   12", "Not scan data file", " ",
                          JobComplete, "A1   9", "A2   10", "A3   12", " ", JobComplete}));
    const std::string summary = small.dir.Read("KelmarinSummary.txt");
    QVERIFY(summary.starts_with(Title));
    QCOMPARE(QString::fromStdString(SummaryAfterTitle(summary)),
             QString::fromStdString(SmallSummaryAfterTitle(small.dir.str())));
    QCOMPARE(small.dir.Read("KelmarinPlot.txt"), SmallPlot);
    QVERIFY(ReviewScreen->EndProgram->isEnabled());
    QVERIFY(boxes_->Seen().isEmpty());
}

// The analysis state exists once, so a second run must not start while one goes on.
void ReviewRunTest::runIsDisabledWhileRunGoesOn() {
    LongDirectory long_run;
    PrepareRun(long_run.dir, LongRunHalfWidth);
    QVERIFY(ReviewScreen->Run->isEnabled());

    ReviewScreen->Run->click();
    QVERIFY(!ReviewScreen->Run->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(MemoLines().size() >= 3, Patience);
    QVERIFY2(!MemoLines().contains(JobComplete), "the run ended before it could be watched");
    QVERIFY(!ReviewScreen->Run->isEnabled());
    QVERIFY(ReviewScreen->RunInProgress());

    // Neither the disabled button nor the handler itself starts a second run.
    ReviewScreen->Run->click();
    ReviewScreen->RunClick(ReviewScreen->Run);

    QTRY_VERIFY_WITH_TIMEOUT(MemoLines().contains(JobComplete), Patience);
    QTRY_VERIFY(ReviewScreen->Run->isEnabled());
    QTRY_VERIFY(ReviewScreen->Worker.isNull());
    const QStringList lines = MemoLines();
    QCOMPARE(lines.size(), 1 + LongRunFiles + 2);
    QCOMPARE(lines.count(JobComplete), 1);
    QCOMPARE(BodyLines(long_run.dir.Read("KelmarinSummary.txt")), LongRunFiles);
}

// EXIT (and Esc, which presses it) does nothing until RUN has been pressed once, and then
// stays enabled for good.
void ReviewRunTest::exitWaitsForFirstRunThenStaysEnabled() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    QSignalSpy closing(FileScreen, &Form::OnClose);
    QVERIFY(!ReviewScreen->EndProgram->isEnabled());

    QTest::keyClick(ReviewScreen->Memo1, Qt::Key_Escape);
    ReviewScreen->EndProgram->click();
    QVERIFY(ReviewScreen->isVisible());
    QVERIFY(AnalysisInput->isVisible());
    QVERIFY(FileScreen->isVisible());
    QCOMPARE(closing.count(), 0);
    QCOMPARE(MemoLines(), QStringList{MemoTitle});

    for (int run = 1; run <= 2; ++run) {
        ReviewScreen->Run->click();
        QVERIFY(ReviewScreen->EndProgram->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(MemoLines().count(JobComplete) == run, Patience);
        QTRY_VERIFY(ReviewScreen->Run->isEnabled());
        QTRY_VERIFY(!ReviewScreen->RunInProgress());
        QVERIFY(ReviewScreen->EndProgram->isEnabled());
    }

    QTest::keyClick(ReviewScreen->Memo1, Qt::Key_Escape);
    QVERIFY(!ReviewScreen->isVisible());
    QVERIFY(!AnalysisInput->isVisible());
    QVERIFY(!FileScreen->isVisible());
    QCOMPARE(closing.count(), 1);
}

// EXIT during a run sends the stop request and closes the three windows; the run stops before
// its next file, so ending the program does not wait for the whole list, and the reports hold
// only lines that were finished. Caught at several moments, a few times over.
void ReviewRunTest::exitDuringRunStopsBetweenFiles_data() {
    QTest::addColumn<int>("lines_before_exit");
    QTest::newRow("at once") << 0;
    QTest::newRow("at once, again") << 0;
    QTest::newRow("after the first line") << 1;
    QTest::newRow("after the first line, again") << 1;
    QTest::newRow("after two lines") << 2;
    QTest::newRow("after three lines") << 3;
    QTest::newRow("after ten lines") << 10;
}

void ReviewRunTest::exitDuringRunStopsBetweenFiles() {
    QFETCH(int, lines_before_exit);
    LongDirectory long_run;
    PrepareRun(long_run.dir, LongRunHalfWidth);
    QSignalSpy closing(FileScreen, &Form::OnClose);

    ReviewScreen->Run->click();
    if (lines_before_exit > 0) {
        QTRY_VERIFY_WITH_TIMEOUT(MemoLines().size() >= 1 + lines_before_exit, Patience);
    }
    QVERIFY2(ReviewScreen->RunInProgress(), "the run ended before EXIT could be pressed");
    const QPointer<TRedDog> worker = ReviewScreen->Worker;

    ReviewScreen->EndProgram->click();
    QVERIFY(worker);
    QVERIFY(worker->Terminated());
    QVERIFY(!ReviewScreen->isVisible());
    QVERIFY(!AnalysisInput->isVisible());
    QVERIFY(!FileScreen->isVisible());
    QCOMPARE(closing.count(), 1);

    ReviewScreen->StopRun();
    QVERIFY(worker.isNull());
    // Only the lines the worker handed over before it stopped, not the rest of the program's
    // pending work, which ends with it.
    QCoreApplication::sendPostedEvents(ReviewScreen->Memo1, QEvent::MetaCall);
    const QStringList lines = MemoLines();
    QVERIFY(!lines.contains(JobComplete));
    QVERIFY(!lines.contains(QStringLiteral(" ")));
    const int results = static_cast<int>(lines.size()) - 1;
    QVERIFY(results >= lines_before_exit);
    QVERIFY(results < LongRunFiles);
    for (int i = 0; i < results; ++i)
        QVERIFY(lines[i + 1].startsWith(LongDirectory::Label(i) + "   "));

    const std::string summary = long_run.dir.Read("KelmarinSummary.txt");
    int summary_lines = 0;
    QVERIFY(CompleteLines(summary, summary_lines));
    QCOMPARE(BodyLines(summary), results);
    const std::string plot = long_run.dir.Read("KelmarinPlot.txt");
    int plot_lines = 0;
    QVERIFY(CompleteLines(plot, plot_lines));
    QCOMPARE(plot_lines, results / 3);
}

// Start Over hides the review and settings windows and leaves the run going: its lines keep
// arriving, whole and in order, up to "Job Complete".
void ReviewRunTest::startOverLeavesRunGoing() {
    LongDirectory long_run;
    PrepareRun(long_run.dir, LongRunHalfWidth);
    ReviewScreen->Run->click();
    QTRY_VERIFY_WITH_TIMEOUT(MemoLines().size() >= 3, Patience);

    ReviewScreen->BitBtn1->click();
    QVERIFY(!ReviewScreen->isVisible());
    QVERIFY(!AnalysisInput->isVisible());
    QVERIFY(FileScreen->isVisible());
    QVERIFY2(ReviewScreen->RunInProgress(), "the run ended before Start Over could be pressed");
    const qsizetype at_start_over = MemoLines().size();

    QTRY_VERIFY_WITH_TIMEOUT(MemoLines().contains(JobComplete), Patience);
    const QStringList lines = MemoLines();
    QVERIFY(lines.size() > at_start_over + 2);
    QCOMPARE(lines.size(), 1 + LongRunFiles + 2);
    for (int i = 0; i < LongRunFiles; ++i)
        QVERIFY(lines[i + 1].startsWith(LongDirectory::Label(i) + "   "));
    QCOMPARE(lines[LongRunFiles + 1], QStringLiteral(" "));
    QCOMPARE(BodyLines(long_run.dir.Read("KelmarinSummary.txt")), LongRunFiles);
    QTRY_VERIFY(ReviewScreen->Run->isEnabled());
    QVERIFY(boxes_->Seen().isEmpty());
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

    const auto apply = [](const Change& change) {
        QLineEdit* edit = nullptr;
        switch (change.where) {
            case Change::Nothing:
                return;
            case Change::HalfWidth:
                edit = AnalysisInput->Edit13;
                break;
            case Change::Replicates:
                edit = AnalysisInput->Edit1;
                break;
            case Change::Omit:
                edit = AnalysisInput->Edit14;
                break;
            case Change::Vi:
                edit = AnalysisInput->Edit2;
                break;
        }
        edit->setText(change.text);
    };
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"), [&] { apply(before_next); });
    apply(before_run);
    // The settings screen's own warnings while typing are not the run's.
    const qsizetype boxes_before_run = boxes_->Seen().size();

    ReviewScreen->Run->click();
    QTRY_VERIFY_WITH_TIMEOUT(boxes_->Seen().size() > boxes_before_run, Patience);
    // Once the worker is gone, everything its end brought up has been shown.
    QTRY_VERIFY(ReviewScreen->Worker.isNull());

    QCOMPARE(boxes_->Seen().size(), boxes_before_run + 1);
    const SeenBox& box = boxes_->Seen().back();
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
    QVERIFY(ReviewScreen->Run->isEnabled());
    QVERIFY(ReviewScreen->EndProgram->isEnabled());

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

    ReviewScreen->Run->click();
    QTRY_VERIFY_WITH_TIMEOUT(!boxes_->Seen().isEmpty(), Patience);
    QTRY_VERIFY(ReviewScreen->Worker.isNull());

    QCOMPARE(boxes_->Seen().size(), 1);
    const SeenBox& box = boxes_->Seen().front();
    const QStringList all_lines{MemoTitle, "A1   9",   "A2   10", "A3   12", "Not scan data file",
                                " ",       JobComplete};
    QCOMPARE(box.memo, all_lines);
    QCOMPARE(MemoLines(), all_lines);
    QCOMPARE(box.caption, QStringLiteral("Kelmarin"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("summary report")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QString::fromStdString(small.dir.str() + "/KelmarinSummary.txt")),
             qPrintable(box.text));
    QVERIFY2(!box.text.contains(QStringLiteral("plot report")), qPrintable(box.text));
    QCOMPARE(small.dir.Read("KelmarinPlot.txt"), SmallPlot);
    QVERIFY(ReviewScreen->Run->isEnabled());
}

// However soon a run ends, its end reaches the review screen: RUN is enabled again and the
// failure is shown. A run that fails at its first step ends within microseconds of RUN, so
// many such runs in a row give the end every chance to overtake the screen's own set-up.
void ReviewRunTest::quickFailingRunsEachReportTheirEnd() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    AnalysisInput->Edit1->setText(QStringLiteral("abc"));
    const qsizetype boxes_before = boxes_->Seen().size();

    constexpr int Runs = 500;
    for (int run = 1; run <= Runs; ++run) {
        QVERIFY(QTest::qWaitFor([] { return ReviewScreen->Worker.isNull(); }, Patience));
        ReviewScreen->Run->click();
        QVERIFY(!ReviewScreen->Run->isEnabled());
        const bool ended = QTest::qWaitFor(
            [&] {
                return ReviewScreen->Run->isEnabled() &&
                       boxes_->Seen().size() == boxes_before + run;
            },
            3000);
        QVERIFY2(ended, qPrintable(QStringLiteral("run %1 ended unnoticed: RUN stays disabled "
                                                  "and no error box came up")
                                       .arg(run)));
    }
    QCOMPARE(boxes_->Seen().back().text, QStringLiteral("'abc' is not a valid integer value."));
    QCOMPARE(MemoLines(), QStringList{MemoTitle});
}

// Once RUN is enabled again, pressing it starts a run, even when the ended run's thread has
// not yet been cleaned up: here the review screen learns of the end and the user presses RUN
// before the worker's own end-of-thread notice has been handled.
void ReviewRunTest::runEnabledAgainStartsTheNextRun() {
    SmallDirectory small;
    PrepareRun(small.dir, QStringLiteral("0"));
    ReviewScreen->Run->click();
    const QPointer<TRedDog> worker = ReviewScreen->Worker;
    QVERIFY(worker);
    QVERIFY(worker->wait(Patience));
    QCoreApplication::sendPostedEvents(ReviewScreen->Memo1, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(ReviewScreen, QEvent::MetaCall);
    QVERIFY(ReviewScreen->Run->isEnabled());
    QCOMPARE(MemoLines().count(JobComplete), 1);

    ReviewScreen->Run->click();
    QVERIFY2(!ReviewScreen->Run->isEnabled(), "RUN was enabled, yet pressing it started no run");
    QTRY_VERIFY_WITH_TIMEOUT(MemoLines().count(JobComplete) == 2, Patience);
}

QTEST_MAIN(ReviewRunTest)
#include "review_run_test.moc"
