// SPDX-License-Identifier: GPL-3.0-or-later
// Runs started from the screens on files and directories that go wrong: odd file names chosen
// on the file selection screen reach the run byte for byte; files that cannot be read, reports
// that cannot be created and data that was not measured are named in the error box once the
// results are listed; a run that finds the reports held by another stops at once; a second run
// in a directory does not take the first one's reports for scans; and a peaks table an earlier
// run left beside the reports is named there when the run removes it or leaves it alone.
//
// A file that changes while it is read is not among them: nothing but a hook inside the reader
// could change it at a known point, and the engine's own tests cover it.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPlainTextEdit>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"
#include "tests/screens/support/memo_lines.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/run_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

using namespace kelmarin;
using test_support::HangBoundMs;
using test_support::JobComplete;
using test_support::MemoTitle;
using test_support::ModalWatch;
using test_support::TempDir;
using test_support::Unprivileged;

namespace {

// The results of a run over test_support::ThreeScanSample, between the title and the closing lines.
const QStringList SampleResults{"A1   9", "A2   10", "A3   12"};

QStringList MemoOf(const QStringList& results) {
    return QStringList{MemoTitle} + results + QStringList{" ", JobComplete};
}

// Scan files that hold more than is measured, or cannot be read, by kind: the scan of O2 10
// labelled F, then
//   "word"    a word that is not a number on the line after its 21 points (line 80)
//   "many"    10001 points: filler outside both windows after them
//   "header"  a label of 64 KiB and one byte, which makes the file a problem
std::string LeftOutScan(const QString& kind) {
    test_support::ScanFile scan = test_support::PeakScan("F", 10.0);
    if (kind == u"header") scan.label = std::string(64 * 1024 + 1, 'L');
    std::string text = scan.Text();
    if (kind == u"word") text += "-0.5\tn/a\n";
    if (kind == u"many") {
        for (int point = 21; point < 10001; ++point) text += "-1.5\t1e-9\n";
    }
    return text;
}

// What the box says of a file of that kind at `path`; nothing of a plain "scan".
QString LeftOutLine(const QString& kind, const QString& path) {
    if (kind == u"word") {
        return "The data section of the scan file '" + path +
               "' ended at line 80 by 'n/a', which is not a number; the points after it were not "
               "measured.";
    }
    if (kind == u"many") {
        return "The scan file '" + path +
               "' holds 10001 points; only the first 10000 were measured.";
    }
    if (kind == u"header") {
        return "Cannot read the scan file '" + path +
               "': its header holds a word of more than 65536 bytes, which no scan file has";
    }
    return {};
}

}  // namespace

class RunFaultsTest : public test_support::ScreenTestBase {
    Q_OBJECT

public:
    // Each case watches for the error box with its own ModalWatch, from where it expects it.
    RunFaultsTest() : ScreenTestBase(Windows::PerCase, Modals::LeftToTheCases) {}

private slots:
    void oddNamesReachTheRun();
    void readOnlyDirectoryNamedAfterJobComplete();
    void filesRemovedBeforeRunNamedAfterJobComplete_data();
    void filesRemovedBeforeRunNamedAfterJobComplete();
    void dataLeftOutNamedAfterJobComplete_data();
    void dataLeftOutNamedAfterJobComplete();
    void reportNameTakenNamedAfterJobComplete_data();
    void reportNameTakenNamedAfterJobComplete();
    void reportsHeldElsewhereStopTheRunAtOnce_data();
    void reportsHeldElsewhereStopTheRunAtOnce();
    void earlierPeaksTableNamedAfterJobComplete_data();
    void earlierPeaksTableNamedAfterJobComplete();
    void secondRunInADirectoryLeavesItsReportsOut();

private:
    QStringList MemoLines() const { return test_support::MemoLines(Review()); }
    // Waits until the review screen has handled the run's end.
    bool RunEnded() const {
        return QTest::qWaitFor([this] { return !Review().RunInProgress(); }, HangBoundMs);
    }
    // Chooses every file of `directory`, goes through the settings screen with half-width 0,
    // calls `before_run` and presses RUN.
    void StartRun(
        const TempDir& directory, const std::function<void()>& before_run = [] {});
};

void RunFaultsTest::StartRun(const TempDir& directory, const std::function<void()>& before_run) {
    TFileScreen& files = Files();
    files.Show();
    QVERIFY(QTest::qWaitForWindowActive(&files, HangBoundMs));
    DirectoryListBox1(files)->SetDirectory(QString::fromStdString(directory.str()));
    Button1(files)->click();
    Start(files)->click();
    Edit13(Settings())->setText(QStringLiteral("0"));
    Next(Settings())->click();
    QVERIFY(Review().isVisible());
    before_run();
    Run(Review())->click();
}

// Names that hold blanks, quotes, a line break or bytes that are not UTF-8 are files like any
// other: listed, viewed and read.
void RunFaultsTest::oddNamesReachTheRun() {
    TempDir dir;
    const std::string names[] = {"scan one.scn", "it's \"quoted\".scn", "line\nbreak.scn",
                                 "\xff\xfe latin1 caf\xe9.scn"};
    for (const std::string& name : names) dir.Write(name, test_support::PeakScan("N", 10.0).Text());

    const ModalWatch boxes;
    StartRun(dir, [this] {
        const FileListBox& files = *FileListBox1(Files());
        for (const QString& name : files.Names()) {
            Viewer().LoadFile(files.Directory(), name);
            QVERIFY2(OutBox(Viewer())->toPlainText().startsWith(u"AIS"), qPrintable(name));
        }
    });
    QCOMPARE(Files().ChosenNames().size(), 4);
    QVERIFY(RunEnded());
    const QString result = QStringLiteral("N   10");
    QCOMPARE(MemoLines(),
             (QStringList{MemoTitle, result, result, result, result, " ", JobComplete}));
    QCOMPARE(boxes.Count(), 0);
}

// The reports cannot be created: the run lists every result and "Job Complete", and then the
// error box names both reports and the reason; reports of an earlier run stay as they were.
void RunFaultsTest::readOnlyDirectoryNamedAfterJobComplete() {
    TempDir dir;
    test_support::ThreeScanSample().WriteInto(dir);
    dir.Write(SummaryReportName, "earlier summary");
    dir.Write(PlotReportName, "earlier plot");
    namespace fs = std::filesystem;
    using enum fs::perms;
    fs::permissions(dir.path(),
                    owner_read | owner_exec | group_read | group_exec | others_read | others_exec);

    const ModalWatch boxes;
    {
        const Unprivileged ordinary_user;
        if (!ordinary_user.Problem().empty()) QSKIP(ordinary_user.Problem().c_str());
        StartRun(dir);
        QVERIFY(RunEnded());
    }
    // "Add All Files" left the earlier reports out.
    QCOMPARE(MemoLines(), MemoOf(SampleResults));
    QCOMPARE(boxes.Boxes().size(), 1);
    const QString text = boxes.Boxes().front().text;
    const QString directory = QString::fromStdString(dir.str());
    QVERIFY2(text.contains("Cannot create the summary report '" + directory +
                           "/KelmarinSummary.txt': Permission denied"),
             qPrintable(text));
    QVERIFY2(text.contains("Cannot create the plot report '" + directory +
                           "/KelmarinPlot.txt': Permission denied"),
             qPrintable(text));
    QCOMPARE(boxes.Boxes().front().title, QStringLiteral("Kelmarin"));
    QCOMPARE(dir.Read(SummaryReportName), std::string("earlier summary"));
    QCOMPARE(dir.Read(PlotReportName), std::string("earlier plot"));
}

void RunFaultsTest::filesRemovedBeforeRunNamedAfterJobComplete_data() {
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("last_line");
    QTest::addColumn<QString>("flagged");  // the flags' group
    // Every sample of three that holds a missing file, on the file completing it.
    const auto shifted = [](int sample, const QString& completing) {
        return QStringLiteral(
                   "Sample %1, completed by '%2', is flagged: 'O2': a file that is not a "
                   "scan file takes a replicate's place; fewer kept replicates than "
                   "the settings ask for.")
            .arg(sample)
            .arg(completing);
    };
    QTest::newRow("one file") << 1 << QString() << shifted(1, "c.scn");
    // Beyond ten, the box says how many more there are instead of naming them.
    QTest::newRow("twelve files") << 12 << QStringLiteral("... and 2 more.")
                                  << QStringList{shifted(1, "b01.scn"), shifted(2, "b04.scn"),
                                                 shifted(3, "b07.scn"), shifted(4, "b10.scn")}
                                         .join(u'\n');
}

// Files chosen and then removed are listed as not scan files, and the box after "Job Complete"
// names each of them and why it could not be read.
void RunFaultsTest::filesRemovedBeforeRunNamedAfterJobComplete() {
    QFETCH(int, removed);
    QFETCH(QString, last_line);
    QFETCH(QString, flagged);
    TempDir dir;
    dir.Write("a.scn", test_support::PeakScan("A", 9.0).Text());
    QStringList gone;
    for (int i = 0; i < removed; ++i) {
        const QString name = QStringLiteral("b%1.scn").arg(i, 2, 10, QChar(u'0'));
        dir.Write(name.toStdString(), test_support::PeakScan("B", 10.0).Text());
        gone << name;
    }
    dir.Write("c.scn", test_support::PeakScan("C", 12.0).Text());

    const ModalWatch boxes;
    StartRun(dir, [&] {
        for (const QString& name : gone) std::filesystem::remove(dir.path() / name.toStdString());
    });
    QVERIFY(RunEnded());
    QStringList expected{MemoTitle, "A   9"};
    for (int i = 0; i < removed; ++i) expected << "Not scan data file";
    expected << "C   12"
             << " " << JobComplete;
    QCOMPARE(MemoLines(), expected);

    QCOMPARE(boxes.Boxes().size(), 1);
    const QString directory = QString::fromStdString(dir.str());
    QStringList named;
    for (int i = 0; i < std::min<int>(removed, 10); ++i) {
        named << "Cannot read the scan file '" + directory + "/" + gone[i] +
                     "': No such file or directory";
    }
    if (!last_line.isEmpty()) named << last_line;
    // The problems first; then, as a group of its own, the sample the missing files shifted.
    const QString text = boxes.Boxes().front().text;
    QCOMPARE(text.section(QStringLiteral("\n\n"), 0, 0), named.join(u'\n'));
    QCOMPARE(text.section(QStringLiteral("\n\n"), 1), flagged);
    // Files that could not be read are failures: the flags beside them do not soften the box.
    QCOMPARE(boxes.Boxes().front().icon, QMessageBox::Critical);
}

void RunFaultsTest::dataLeftOutNamedAfterJobComplete_data() {
    QTest::addColumn<QStringList>("kinds");  // of the files f01.scn, f02.scn, ...: see LeftOutScan

    using L = QStringList;
    QTest::newRow("a word ends the data section") << L{"scan", "word", "scan"};
    QTest::newRow("points beyond 10000") << L{"many"};
    QTest::newRow("a header word over 64 KiB") << L{"header"};
    L twelve_then_problem;
    for (int i = 0; i < 12; ++i) twelve_then_problem << (i % 2 == 0 ? "word" : "many");
    QTest::newRow("twelve warnings, then a problem") << (twelve_then_problem << "header");
}

// Data that was not measured is named after "Job Complete", in the box that names the files that
// could not be read: problems first, then the warnings after a blank line, each group cut to ten
// lines of its own. The results are those of the data that was measured.
void RunFaultsTest::dataLeftOutNamedAfterJobComplete() {
    QFETCH(QStringList, kinds);
    TempDir dir;
    QStringList results;
    QStringList problems;
    QStringList warnings;
    for (int i = 0; i < kinds.size(); ++i) {
        const QString name = QStringLiteral("f%1.scn").arg(i + 1, 2, 10, QChar(u'0'));
        dir.Write(name.toStdString(), LeftOutScan(kinds[i]));
        const QString line = LeftOutLine(kinds[i], QString::fromStdString(dir.str()) + u'/' + name);
        if (kinds[i] == u"header") {
            results << QStringLiteral("Not scan data file");
            problems << line;
        } else {
            results << QStringLiteral("F   10");
            if (kinds[i] != u"scan") warnings << line;
        }
    }
    if (warnings.size() > 10) {
        const qsizetype more = warnings.size() - 10;
        warnings = warnings.mid(0, 10) << QStringLiteral("... and %1 more.").arg(more);
    }
    QStringList groups;
    if (!problems.isEmpty()) groups << problems.join(u'\n');
    if (!warnings.isEmpty()) groups << warnings.join(u'\n');
    QString expected = groups.join(QStringLiteral("\n\n"));
    // The error box ends every message with a full stop.
    if (!expected.endsWith(u'.')) expected += u'.';

    const ModalWatch boxes;
    StartRun(dir);
    QVERIFY(RunEnded());
    QCOMPARE(MemoLines(), MemoOf(results));
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().front().text, expected);
}

void RunFaultsTest::reportNameTakenNamedAfterJobComplete_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("fifo");  // else a symbolic link to a file elsewhere
    QTest::addColumn<QString>("reason");

    QTest::newRow("symbolic link at the summary report")
        << "KelmarinSummary.txt" << false
        << "Cannot create the summary report '%1/KelmarinSummary.txt': it is a symbolic link; a "
           "report is only written into a plain file.";
    // Opened as a plain file would be, it would hold the run until a reader came.
    QTest::newRow("FIFO at the plot report")
        << "KelmarinPlot.txt" << true
        << "Cannot create the plot report '%1/KelmarinPlot.txt': it is a FIFO; a report is only "
           "written into a plain file.";
}

// Something other than a plain file at a report's name is left alone: the run lists every result,
// writes the other report, and then names the one it refused.
void RunFaultsTest::reportNameTakenNamedAfterJobComplete() {
    QFETCH(QString, report);
    QFETCH(bool, fifo);
    QFETCH(QString, reason);
    TempDir dir;
    test_support::ThreeScanSample().WriteInto(dir);
    TempDir elsewhere;
    const std::string target = elsewhere.Write("target.txt", "not a report");
    const std::filesystem::path taken = dir.path() / report.toStdString();
    if (fifo) {
        QCOMPARE(mkfifo(taken.c_str(), 0600), 0);
    } else {
        std::filesystem::create_symlink(target, taken);
    }

    const ModalWatch boxes;
    StartRun(dir);
    QVERIFY(RunEnded());
    QCOMPARE(MemoLines(), MemoOf(SampleResults));
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().front().text, reason.arg(QString::fromStdString(dir.str())));

    struct stat named {};
    QCOMPARE(lstat(taken.c_str(), &named), 0);
    QVERIFY(fifo ? S_ISFIFO(named.st_mode) : S_ISLNK(named.st_mode));
    QCOMPARE(elsewhere.Read("target.txt"), std::string("not a report"));
    const bool summary_taken = report == QLatin1String(SummaryReportName);
    const std::string other = dir.Read(summary_taken ? PlotReportName : SummaryReportName);
    QVERIFY(other.starts_with(summary_taken ? "10:15:30 AM\tSt01\t11.000"
                                            : "Kelmarin Summary Analysis"));
}

void RunFaultsTest::earlierPeaksTableNamedAfterJobComplete_data() {
    QTest::addColumn<bool>("link");  // else a plain file
    QTest::addColumn<QString>("warning");

    QTest::newRow("a plain file, removed")
        << false
        << "The peaks table '%1/KelmarinPeaks.csv' of an earlier run was removed, as this run "
           "writes none: it does not belong with this run's reports.";
    QTest::newRow("a symbolic link, left alone")
        << true
        << "'%1/KelmarinPeaks.csv' was left as it is, it is a symbolic link, which a run neither "
           "follows nor removes, although this run writes none: it does not belong with this "
           "run's reports.";
}

// A run of oxygen alone writes no peaks table: the one an earlier run left beside the reports
// goes, and the box after "Job Complete" says so; a link at its name, and what it leads to, stay.
void RunFaultsTest::earlierPeaksTableNamedAfterJobComplete() {
    QFETCH(bool, link);
    QFETCH(QString, warning);
    TempDir dir;
    test_support::ThreeScanSample().WriteInto(dir);
    TempDir elsewhere;
    const std::string target = elsewhere.Write("table.csv", "an earlier table");
    const std::filesystem::path table = dir.path() / PeaksTableName;

    const ModalWatch boxes;
    // Put there once the files are chosen, so that it is not among them.
    StartRun(dir, [&] {
        if (link) {
            std::filesystem::create_symlink(target, table);
        } else {
            dir.Write(PeaksTableName, "an earlier table");
        }
    });
    QVERIFY(RunEnded());
    QCOMPARE(MemoLines(), MemoOf(SampleResults));
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().front().text, warning.arg(QString::fromStdString(dir.str())));
    QCOMPARE(std::filesystem::is_symlink(table), link);
    QCOMPARE(std::filesystem::exists(std::filesystem::symlink_status(table)), link);
    QCOMPARE(elsewhere.Read("table.csv"), std::string("an earlier table"));
}

void RunFaultsTest::reportsHeldElsewhereStopTheRunAtOnce_data() {
    QTest::addColumn<QString>("held");
    QTest::newRow("the summary report held") << QString::fromLatin1(SummaryReportName);
    QTest::newRow("the plot report held") << QString::fromLatin1(PlotReportName);
}

// Another run writing into the same directory (another instance of the program, or the batch
// tool) holds a lock on its reports: this run stops before its first file and says so, and
// neither report changes. Once the lock has gone, RUN works again.
void RunFaultsTest::reportsHeldElsewhereStopTheRunAtOnce() {
    QFETCH(QString, held);
    TempDir dir;
    test_support::ThreeScanSample().WriteInto(dir);
    dir.Write(SummaryReportName, "earlier summary");
    dir.Write(PlotReportName, "earlier plot");
    const int lock = open((dir.path() / held.toStdString()).c_str(), O_RDWR | O_CLOEXEC);
    QVERIFY(lock >= 0);
    const auto close_lock = qScopeGuard([lock] { close(lock); });
    QCOMPARE(flock(lock, LOCK_EX | LOCK_NB), 0);

    const ModalWatch boxes;
    const auto files_begun = std::make_shared<std::atomic<int>>(0);
    StartRun(dir, [&] { Review().HookNextRun([files_begun](int) { ++*files_begun; }); });
    QVERIFY(RunEnded());
    QCOMPARE(files_begun->load(), 0);
    QCOMPARE(MemoLines(), QStringList{MemoTitle});
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().front().text,
             "Another run is writing the reports in '" + QString::fromStdString(dir.str()) +
                 "'; this run stopped before reading any file and left both reports as they were.");
    QCOMPARE(dir.Read(SummaryReportName), std::string("earlier summary"));
    QCOMPARE(dir.Read(PlotReportName), std::string("earlier plot"));

    QCOMPARE(flock(lock, LOCK_UN), 0);
    Run(Review())->click();
    QVERIFY(RunEnded());
    QCOMPARE(MemoLines(), QStringList{MemoTitle} + MemoOf(SampleResults).mid(1));
    QCOMPARE(boxes.Boxes().size(), 1);
    QVERIFY(dir.Read(SummaryReportName).starts_with("Kelmarin Summary Analysis"));
}

// Two samples whose files list after the reports' names. The second run, after the user has
// opened the directory again, emptied the list and pressed "Add All Files", takes the same six
// scans: the reports the first run left in the directory would each have taken a replicate's
// place and mixed the stations of the samples.
void RunFaultsTest::secondRunInADirectoryLeavesItsReportsOut() {
    TempDir dir;
    const double heights[] = {9.0, 10.0, 12.0, 20.0, 30.0, 31.0};
    QStringList results;
    for (int i = 0; i < 6; ++i) {
        const std::string label = "S" + std::to_string(i / 3 + 1) + "R" + std::to_string(i % 3 + 1);
        test_support::ScanFile scan = test_support::PeakScan(label, heights[i]);
        scan.aux1 = i < 3 ? "St01" : "St02";
        dir.Write("st0" + std::to_string(i / 3 + 1) + "_r" + std::to_string(i % 3 + 1) + ".scn",
                  scan.Text());
        results << QString::fromStdString(label) + "   " + QString::number(heights[i]);
    }
    const std::string plot =
        "10:15:30 AM\tSt01\t11.000\t1.414\t1.000\r\n"
        "10:15:30 AM\tSt02\t30.500\t0.707\t0.500\r\n";

    const ModalWatch boxes;
    StartRun(dir);
    QVERIFY(RunEnded());
    QCOMPARE(dir.Read(PlotReportName), plot);

    TFileScreen& files = Files();
    DirectoryListBox1(files)->SetDirectory(QString::fromStdString(dir.str()));
    ClearLIST(files)->click();
    Button1(files)->click();
    QCOMPARE(FileListBox1(files)->Names().size(), 8);
    QCOMPARE(files.ChosenNames(), (QStringList{"st01_r1.scn", "st01_r2.scn", "st01_r3.scn",
                                               "st02_r1.scn", "st02_r2.scn", "st02_r3.scn"}));
    Run(Review())->click();
    QVERIFY(RunEnded());
    QCOMPARE(MemoLines(), MemoOf(results) + MemoOf(results).mid(1));
    QCOMPARE(dir.Read(PlotReportName), plot);
    QCOMPARE(boxes.Count(), 0);
}

KELMARIN_SCREEN_TEST_MAIN(RunFaultsTest)
#include "run_faults_test.moc"
