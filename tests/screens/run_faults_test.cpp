// Runs started from the screens on files and directories that go wrong: odd file names chosen
// on the file selection screen reach the run byte for byte, and files that cannot be read and
// reports that cannot be created are named in the error box once the results are listed.

#include <QPlainTextEdit>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "screens/file_manager.h"
#include "screens/forms.h"
#include "screens/last_screen.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"
#include "tests/screens/support/memo_lines.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/support/run_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

using namespace kelmarin;
using testing::HangBoundMs;
using testing::JobComplete;
using testing::MemoTitle;
using testing::ModalWatch;
using testing::TempDir;
using testing::Unprivileged;

class RunFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oddNamesReachTheRun();
    void readOnlyDirectoryNamedAfterJobComplete();
    void filesRemovedBeforeRunNamedAfterJobComplete_data();
    void filesRemovedBeforeRunNamedAfterJobComplete();

private:
    QStringList MemoLines() const { return testing::MemoLines(*forms_->ReviewScreen); }
    // Waits until the review screen has handled the run's end.
    bool RunEnded() const {
        return QTest::qWaitFor([this] { return !forms_->ReviewScreen->RunInProgress(); },
                               HangBoundMs);
    }
    // Chooses every file of `directory`, goes through the settings screen with half-width 0,
    // calls `before_run` and presses RUN.
    void StartRun(
        const TempDir& directory, const std::function<void()>& before_run = [] {});

    std::unique_ptr<Forms> forms_;
};

void RunFaultsTest::initTestCase() {
    testing::FilterPlatformNoise();
}

void RunFaultsTest::init() {
    forms_ = std::make_unique<Forms>();
}

void RunFaultsTest::cleanup() {
    forms_.reset();
}

void RunFaultsTest::StartRun(const TempDir& directory, const std::function<void()>& before_run) {
    TFileScreen& files = *forms_->FileScreen;
    files.Show();
    QVERIFY(QTest::qWaitForWindowActive(&files, HangBoundMs));
    files.DirectoryListBox1->SetDirectory(QString::fromStdString(directory.str()));
    files.Button1->click();
    files.Start->click();
    forms_->AnalysisInput->Edit13->setText(QStringLiteral("0"));
    forms_->AnalysisInput->Next->click();
    QVERIFY(forms_->ReviewScreen->isVisible());
    before_run();
    forms_->ReviewScreen->Run->click();
}

// Names that hold blanks, quotes, a line break or bytes that are not UTF-8 are files like any
// other: listed, viewed and read.
void RunFaultsTest::oddNamesReachTheRun() {
    TempDir dir;
    const std::string names[] = {"scan one.scn", "it's \"quoted\".scn", "line\nbreak.scn",
                                 "\xff\xfe latin1 caf\xe9.scn"};
    for (const std::string& name : names) dir.Write(name, testing::PeakScan("N", 10.0).Text());

    const ModalWatch boxes;
    StartRun(dir, [this] {
        const FileListBox& files = *forms_->FileScreen->FileListBox1;
        for (const QString& name : files.Names()) {
            forms_->ListFileForm->LoadFile(files.Directory(), name);
            QVERIFY2(forms_->ListFileForm->OutBox->toPlainText().startsWith(u"AIS"),
                     qPrintable(name));
        }
    });
    QCOMPARE(forms_->FileScreen->ChosenNames().size(), 4);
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
    testing::ThreeScanSample().WriteInto(dir);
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
    // The earlier reports are files of the directory too, and are listed as such.
    QCOMPARE(MemoLines(),
             (QStringList{MemoTitle, "A1   9", "A2   10", "A3   12", "Not scan data file",
                          "Not scan data file", " ", JobComplete}));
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
    QTest::newRow("one file") << 1 << QString();
    // Beyond ten, the box says how many more there are instead of naming them.
    QTest::newRow("twelve files") << 12 << QStringLiteral("... and 2 more.");
}

// Files chosen and then removed are listed as not scan files, and the box after "Job Complete"
// names each of them and why it could not be read.
void RunFaultsTest::filesRemovedBeforeRunNamedAfterJobComplete() {
    QFETCH(int, removed);
    QFETCH(QString, last_line);
    TempDir dir;
    dir.Write("a.scn", testing::PeakScan("A", 9.0).Text());
    QStringList gone;
    for (int i = 0; i < removed; ++i) {
        const QString name = QStringLiteral("b%1.scn").arg(i, 2, 10, QChar(u'0'));
        dir.Write(name.toStdString(), testing::PeakScan("B", 10.0).Text());
        gone << name;
    }
    dir.Write("c.scn", testing::PeakScan("C", 12.0).Text());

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
    QString expected_text = named.join(u'\n');
    // The error box ends every message with a full stop.
    if (!expected_text.endsWith(u'.')) expected_text += u'.';
    QCOMPARE(boxes.Boxes().front().text, expected_text);
}

KELMARIN_SCREEN_TEST_MAIN(RunFaultsTest)
#include "run_faults_test.moc"
