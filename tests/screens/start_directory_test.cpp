// The desktop program's command line and its start in a given directory: the whole life of the
// program, as main runs it, started with a directory that exists, one given relative to the
// working directory, and ones that cannot be entered.

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <optional>
#include <string>
#include <vector>

#include "framework/application.h"
#include "screens/file_manager.h"
#include "screens/forms.h"
#include "screens/program.h"
#include "screens/start_options.h"
#include "tests/screens/modal_watch.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using testing::ModalWatch;
using testing::TempDir;

namespace {

// Only bounds a hang.
constexpr int Patience = 120000;

kelmarin::Application* application = nullptr;

// What the program showed, started with `directory`, until its main window appeared.
struct Start {
    bool ended = false;
    QString directory;
    QStringList files;
    QList<testing::BoxSeen> boxes;
};

Start RunStartingIn(const std::optional<std::string>& directory) {
    Start start;
    const ModalWatch watch;
    // The error box comes before the windows exist: wait for the main window by looking again
    // and again, never by a time it should take.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (FileScreen == nullptr || !FileScreen->isVisible()) return;
        look.stop();
        start.directory = FileScreen->DirectoryListBox1->Directory();
        start.files = FileScreen->FileListBox1->Names();
        FileScreen->FileScreenExit->click();
    });
    look.start();
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    give_up.start(Patience);
    start.ended = RunProgram(*application, directory) == 0 && give_up.isActive();
    start.boxes = watch.Boxes();
    return start;
}

QString Canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

QtMessageHandler previous_handler = nullptr;

// The offscreen platform cannot raise windows or hint sizes; it says so on every show.
void DropQpaNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previous_handler != nullptr) previous_handler(type, context, message);
}

}  // namespace

class StartDirectoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void commandLine_data();
    void commandLine();
    void startsInTheDirectory_data();
    void startsInTheDirectory();
    void directoryThatCannotBeEntered_data();
    void directoryThatCannotBeEntered();

private:
    QString start_directory_;
    TempDir scans_;
};

void StartDirectoryTest::initTestCase() {
    previous_handler = qInstallMessageHandler(DropQpaNoise);
    start_directory_ = QDir::currentPath();
    scans_.Write("st01_r1.txt", "AIS\n");
    scans_.Write("st01_r2.txt", "AIS\n");
    std::filesystem::create_directory(scans_.path() / "inner");
    scans_.Write("inner/deeper.txt", "AIS\n");
}

// Every case starts from the same working directory, which a start moves.
void StartDirectoryTest::cleanup() {
    QDir::setCurrent(start_directory_);
}

void StartDirectoryTest::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("outcome");
    const auto row = [](const char* name, QStringList arguments, const char* outcome) {
        QTest::newRow(name) << arguments << QString::fromUtf8(outcome);
    };
    row("nothing", {}, "start");
    row("a directory", {"/data/scans"}, "start in /data/scans");
    row("a directory named like an option", {"--", "--help"}, "start in --help");
    row("a directory named -", {"-"}, "start in -");
    row("help", {"--help"}, "help");
    row("short help", {"-h"}, "help");
    row("version", {"--version"}, "version");
    row("help after what Qt takes", {"-platform", "xcb", "--help"}, "help");
    row("version after a directory", {"d", "--version"}, "version");
    row("help after --", {"--", "-h"}, "start in -h");
    row("unknown option", {"--frobnicate"}, "error: unknown option '--frobnicate'");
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

void StartDirectoryTest::startsInTheDirectory_data() {
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("files");
    const QString scans = QString::fromStdString(scans_.str());
    QTest::newRow("absolute") << start_directory_ << scans << scans
                              << QStringList{"st01_r1.txt", "st01_r2.txt"};
    QTest::newRow("relative to the working directory")
        << scans << "inner" << scans + "/inner" << QStringList{"deeper.txt"};
    QTest::newRow("none given") << scans << QString() << scans
                                << QStringList{"st01_r1.txt", "st01_r2.txt"};
}

void StartDirectoryTest::startsInTheDirectory() {
    QFETCH(QString, working);
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QFETCH(QStringList, files);
    QVERIFY(QDir::setCurrent(working));
    const Start start =
        RunStartingIn(given.isNull() ? std::nullopt : std::optional(given.toStdString()));
    QVERIFY2(start.ended, "the program did not end");
    QVERIFY2(start.boxes.isEmpty(), qPrintable(start.boxes.value(0).text));
    QCOMPARE(Canonical(start.directory), Canonical(shown));
    QCOMPARE(start.files, files);
}

void StartDirectoryTest::directoryThatCannotBeEntered_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("reason");
    const QString scans = QString::fromStdString(scans_.str());
    QTest::newRow("missing") << scans + "/missing"
                             << "No such file or directory";
    QTest::newRow("a file") << scans + "/st01_r1.txt"
                            << "Not a directory";
    QTest::newRow("empty name") << QString("") << "No such file or directory";
}

// The error box names it, then the program starts as it would without it.
void StartDirectoryTest::directoryThatCannotBeEntered() {
    QFETCH(QString, given);
    QFETCH(QString, reason);
    const QString scans = QString::fromStdString(scans_.str());
    QVERIFY(QDir::setCurrent(scans));
    const Start start = RunStartingIn(given.toStdString());
    QVERIFY2(start.ended, "the program did not end");
    QCOMPARE(start.boxes.size(), 1);
    QCOMPARE(start.boxes[0].title, QStringLiteral("Kelmarin"));
    QCOMPARE(start.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(start.boxes[0].text,
             QStringLiteral("Cannot open the directory '%1': %2.").arg(given, reason));
    QCOMPARE(Canonical(start.directory), Canonical(scans));
    QCOMPARE(start.files, (QStringList{"st01_r1.txt", "st01_r2.txt"}));
}

int main(int argc, char** argv) {
    kelmarin::Application app(argc, argv);
    application = &app;
    StartDirectoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "start_directory_test.moc"
