// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's command line and its start in a given directory: the whole life of the
// program, as main runs it, started with a directory that exists, one given relative to the
// working directory, and ones that cannot be entered.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/application.h"
#include "screens/file_manager.h"
#include "screens/forms.h"
#include "screens/program.h"
#include "screens/start_options.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using test_support::ModalWatch;
using test_support::TempDir;

namespace {

// What the program showed, started with `directory`, until its main window appeared.
struct ProgramLife {
    // True only when the program returned 0 within the time limit. The directory and files stay
    // empty if the main window never appeared, so the cases check this first.
    bool ended = false;
    QString directory;
    QStringList files;
    QList<test_support::BoxSeen> boxes;
    // The working directory once the program had ended: a start never changes it.
    QString working;
};

// RunProgram blocks until the program ends, so everything that must happen meanwhile is set up as
// timers beforehand. One timer polls for the main window, reads what it shows and clicks its exit
// button; the other ends the run when the window never comes.
ProgramLife RunStartingIn(const std::optional<std::string>& directory) {
    ProgramLife start;
    // Has to exist before the program runs, because the error box for a bad directory appears
    // ahead of the windows.
    const ModalWatch watch;
    // The error box comes before the windows exist: wait for the main window by looking again
    // and again, never by a time it should take.
    Forms* forms = nullptr;
    QTimer look;
    look.setInterval(10);
    // The lambda holds references to locals of this function, which is sound because RunProgram
    // returns before they go out of scope.
    QObject::connect(&look, &QTimer::timeout, [&] {
        // The pointer stays null until the program has made its windows and called back, so it is
        // tested before the visibility.
        if (forms == nullptr || !forms->FileScreen->isVisible()) return;
        // Stopped before the exit click, so that no later tick reads the screen or clicks again
        // while the program is closing.
        look.stop();
        // Directory and files must be read before the exit click, as the windows are not used
        // after the run.
        start.directory = DirectoryListBox1(*forms->FileScreen)->Directory();
        start.files = FileListBox1(*forms->FileScreen)->Names();
        FileScreenExit(*forms->FileScreen)->click();
    });
    look.start();
    QTimer give_up;
    give_up.setSingleShot(true);
    // The exit code 1 makes the comparison with 0 below fail, so a hung start is reported as not
    // ended.
    QObject::connect(&give_up, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    give_up.start(test_support::HangBoundMs);
    const auto created = [&forms](Forms& made) { forms = &made; };
    // The timer is asked only after RunProgram has returned. A single-shot timer that has fired is
    // no longer active, so a run that came back with 0 after the limit still does not count as
    // ended.
    start.ended =
        RunProgram(test_support::SuiteApplication(), directory, created) == 0 && give_up.isActive();
    start.boxes = watch.Boxes();
    start.working = QDir::currentPath();
    return start;
}

// Resolves symbolic links and relative parts, so two spellings of one directory compare equal. A
// path that does not exist gives an empty string.
QString Canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

}  // namespace

// Checks the command line parser on its own, then runs the whole program once per row through
// RunStartingIn and compares what the main window showed and which boxes came up. The test files
// are made once in initTestCase and shared by the cases. The working directory belongs to the
// whole process, so the cases that run the program set it first and cleanup() puts it back after
// each row.
class StartDirectoryTest : public test_support::ScreenTestBase {
    Q_OBJECT

public:
    // Each case runs the whole program, which makes its own windows.
    StartDirectoryTest() : ScreenTestBase(Windows::BySuite, Modals::LeftToTheCases) {}

private slots:
    void initTestCase();
    void cleanup();
    void commandLine_data();
    void commandLine();
    void startsInTheDirectory_data();
    void startsInTheDirectory();
    void directoryThatCannotBeEntered_data();
    void directoryThatCannotBeEntered();
    void directoryNamedInBytesThatAreNotUtf8();

private:
    // The working directory as it was before any case changed it. It is also the starting point of
    // the "absolute" row.
    QString start_directory_;
};

void StartDirectoryTest::initTestCase() {
    ScreenTestBase::initTestCase();
    start_directory_ = QDir::currentPath();
    Directory().Write("st01_r1.txt", "AIS\n");
    Directory().Write("st01_r2.txt", "AIS\n");
    // The subdirectory holds a different file from its parent, so the names listed tell which of
    // the two directories was opened.
    std::filesystem::create_directory(Directory().path() / "inner");
    Directory().Write("inner/deeper.txt", "AIS\n");
}

// Every case starts from the working directory it sets.
void StartDirectoryTest::cleanup() {
    ScreenTestBase::cleanup();
    QDir::setCurrent(start_directory_);
}

// The outcome is written as one string, which commandLine() rebuilds from whichever alternative
// the parser returned.
void StartDirectoryTest::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("outcome");
    const auto row = [](const char* name, QStringList arguments, const char* outcome) {
        QTest::newRow(name) << arguments << QString::fromUtf8(outcome);
    };
    row("nothing", {}, "start");
    row("a directory", {"/data/scans"}, "start in /data/scans");
    // After "--" an argument is taken as a directory even when it looks like an option.
    row("a directory named like an option", {"--", "--help"}, "start in --help");
    row("a directory named -", {"-"}, "start in -");
    row("help", {"--help"}, "help");
    row("short help", {"-h"}, "help");
    row("version", {"--version"}, "version");
    // "-platform" and its value "xcb" are passed over: the first is not an unknown option and the
    // second is not taken as the directory.
    row("help after what Qt takes", {"-platform", "xcb", "--help"}, "help");
    // A request for the version wins over a directory given before it.
    row("version after a directory", {"d", "--version"}, "version");
    row("help after --", {"--", "-h"}, "start in -h");
    row("unknown option", {"--frobnicate"}, "error: unknown option '--frobnicate'");
    // The message names the second directory, the one that is too many.
    row("two directories", {"a", "b"}, "error: only one directory can be given, not also 'b'");
}

void StartDirectoryTest::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, outcome);
    std::vector<std::string> list;
    for (const QString& argument : arguments) list.push_back(argument.toStdString());
    const ProgramCommand command = ParseProgramCommandLine(list);
    QString seen;
    if (const auto* start = std::get_if<ProgramStart>(&command)) {
        // A start without a directory is told apart from one with an empty name, which would read
        // "start in " with nothing after it.
        seen = start->directory ? "start in " + QString::fromStdString(*start->directory)
                                : QStringLiteral("start");
    } else if (std::holds_alternative<ProgramHelp>(command)) {
        seen = QStringLiteral("help");
    } else if (std::holds_alternative<ProgramVersion>(command)) {
        seen = QStringLiteral("version");
    } else {
        seen = "error: " + QString::fromStdString(std::get<ProgramUsageError>(command).message);
    }
    QCOMPARE(seen, outcome);
}

// Qt Test calls this after initTestCase, so the directory and start_directory_ are already set
// when the rows are built.
void StartDirectoryTest::startsInTheDirectory_data() {
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("files");
    const QString scans = QString::fromStdString(Directory().str());
    QTest::newRow("absolute") << start_directory_ << scans << scans
                              << QStringList{"st01_r1.txt", "st01_r2.txt"};
    // "inner" is resolved against the working directory set for the row, so the screen shows the
    // subdirectory while the working directory itself stays at its parent.
    QTest::newRow("relative to the working directory")
        << scans << "inner" << scans + "/inner" << QStringList{"deeper.txt"};
    // The null string stands for no argument at all, and the program then opens the working
    // directory.
    QTest::newRow("none given") << scans << QString() << scans
                                << QStringList{"st01_r1.txt", "st01_r2.txt"};
}

void StartDirectoryTest::startsInTheDirectory() {
    QFETCH(QString, working);
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QFETCH(QStringList, files);
    QVERIFY(QDir::setCurrent(working));
    // Tests for null and not for empty, since an empty name is still a given directory, as the
    // "empty name" row further down shows.
    const ProgramLife start =
        RunStartingIn(given.isNull() ? std::nullopt : std::optional(given.toStdString()));
    QVERIFY2(start.ended, "the program did not end");
    QVERIFY2(start.boxes.isEmpty(), qPrintable(start.boxes.value(0).text));
    QCOMPARE(Canonical(start.directory), Canonical(shown));
    QCOMPARE(start.files, files);
    QCOMPARE(start.working, working);
}

void StartDirectoryTest::directoryThatCannotBeEntered_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("reason");
    const QString scans = QString::fromStdString(Directory().str());
    QTest::newRow("missing") << scans + "/missing"
                             << "No such file or directory";
    QTest::newRow("a file") << scans + "/st01_r1.txt"
                            << "Not a directory";
    // Not null but empty: it reaches the program as a directory whose name has no characters and
    // is reported as missing.
    QTest::newRow("empty name") << QString("") << "No such file or directory";
}

// The error box names it, then the program starts as it would without it.
void StartDirectoryTest::directoryThatCannotBeEntered() {
    QFETCH(QString, given);
    QFETCH(QString, reason);
    const QString scans = QString::fromStdString(Directory().str());
    QVERIFY(QDir::setCurrent(scans));
    const ProgramLife start = RunStartingIn(given.toStdString());
    QVERIFY2(start.ended, "the program did not end");
    // The count is checked first because the lines below index the list.
    QCOMPARE(start.boxes.size(), 1);
    QCOMPARE(start.boxes[0].title, QStringLiteral("Kelmarin"));
    QCOMPARE(start.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(start.boxes[0].text,
             QStringLiteral("Cannot open the directory '%1': %2.").arg(given, reason));
    // The program falls back to the working directory, the same result as in the "none given" row.
    QCOMPARE(Canonical(start.directory), Canonical(scans));
    QCOMPARE(start.files, (QStringList{"st01_r1.txt", "st01_r2.txt"}));
}

// The file list browses by text, so such a directory is refused as one that cannot be entered,
// instead of leaving the screen on no directory at all.
void StartDirectoryTest::directoryNamedInBytesThatAreNotUtf8() {
    // The byte 0xE9 opens a three-byte sequence in UTF-8, and the name ends right after it, so the
    // name cannot be decoded.
    const std::string given = Directory().str() + "/caf\xe9";
    // The directory really exists and can be entered, so only its name can be the ground for
    // refusing it.
    QVERIFY(std::filesystem::create_directory(given));
    const QString scans = QString::fromStdString(Directory().str());
    QVERIFY(QDir::setCurrent(scans));
    const ProgramLife start = RunStartingIn(given);
    // Removed before the first check on the outcome, because a failing check returns at once and
    // would leave the directory behind.
    std::filesystem::remove(given);
    QVERIFY2(start.ended, "the program did not end");
    QCOMPARE(start.boxes.size(), 1);
    // The expected text decodes the name with Qt's own file name decoding, so the test does not
    // spell out how the undecodable byte is displayed.
    QCOMPARE(start.boxes[0].text,
             QStringLiteral("Cannot open the directory '%1': its name is not UTF-8, which the file "
                            "list cannot show.")
                 .arg(QFile::decodeName(QByteArray::fromStdString(given))));
    QCOMPARE(Canonical(start.directory), Canonical(scans));
}

KELMARIN_SCREEN_TEST_MAIN(StartDirectoryTest)

#include "start_directory_test.moc"
