// SPDX-License-Identifier: GPL-3.0-or-later
// The file selection screen and its viewer, built by CreateForms() as at start-up and driven
// through their handlers and Qt's events: the list of files to be analysed (drops, "Add All
// Files", "Clear LAST", "Clear LIST", the counter and Start), the browsing controls it relies
// on, the drag from the file list with its one-pixel threshold, and viewing a file.

#include <sys/stat.h>

#include <QAccessible>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/application.h"
#include "framework/drag_data.h"
#include "framework/handler.h"
#include "screens/file_manager.h"
#include "screens/list_file.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

using kelmarin::test_support::HangBoundMs;
using kelmarin::test_support::ModalWatch;
using kelmarin::test_support::TempDir;
using kelmarin::test_support::Unprivileged;

namespace {

QStringList Shown(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// What an assistive tool finds when it looks at `widget` now. Qt tells the interfaces it keeps of
// a list's items about changes only while a tool listens, and none does on the offscreen
// platform, so the kept one is dropped first.
QAccessibleInterface* AccessibleAfresh(QWidget* widget) {
    if (QAccessibleInterface* kept = QAccessible::queryAccessibleInterface(widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
    }
    return QAccessible::queryAccessibleInterface(widget);
}

QString Canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// Sends a mouse event to `widget` as the windowing system would deliver it there, with
// `held` the buttons down after the event.
void Mouse(QWidget* widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
           Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

class FileScreenTest : public kelmarin::test_support::ScreenTestBase {
    Q_OBJECT

public:
    // Start-up is checked once; the cases then share the main window, cleared between them.
    FileScreenTest() : ScreenTestBase(Windows::BySuite, Modals::LeftToTheCases) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listRules_data();
    void listRules();
    void drops_data();
    void drops();
    void dropsFromAnotherSourceAreRefused_data();
    void dropsFromAnotherSourceAreRefused();
    void clearListButton();
    void tabOrder();
    void counterRewrittenOnReleaseOverBackground_data();
    void counterRewrittenOnReleaseOverBackground();
    void fileListContents();
    void asciiTextFilter();
    void unreadableDirectorySaysSo_data();
    void unreadableDirectorySaysSo();
    void directoryListOpensOnDoubleClick_data();
    void directoryListOpensOnDoubleClick();
    void pressThenMove_data();
    void pressThenMove();
    void doubleClickPressStartsNoDrag();
    void doubleClickWithCtrlViewsTheFile();
    void viewerFailures_data();
    void viewerFailures();
    void doubleClickBelowTheLastFile();
    void viewFile_data();
    void viewFile();
    void viewerClosingAndNextView();
    void listsGrowWithTheWindow_data();
    void listsGrowWithTheWindow();

private:
    QString Dir(const char* name) const {
        return QString::fromStdString((Directory().path() / name).string());
    }
    void ShowDirectory(const QString& directory);
    void ShowDirectory(const char* name) { ShowDirectory(Dir(name)); }
    void Select(const QString& name);
    QPoint EntryPoint(const QString& name) const;
    QPoint BelowLastEntry() const;
    // Drags the file list's entry `name` over the list; drops it when accepted.
    bool DragAndDrop(const QString& name);
    void RunStep(const QString& step);
    void DoubleClickAt(QPoint position);
    // Moves the pointer over the file list with `held` held, then releases the buttons where
    // it is. Returns the name a drag carries, if one began.
    std::optional<QString> MoveStartsDrag(QPoint to, Qt::MouseButtons held);
    void SetJustDoubleClicked();

    QString start_directory_;
};

void FileScreenTest::initTestCase() {
    namespace fs = std::filesystem;
    const auto make = [this](const char* dir, std::initializer_list<const char*> files) {
        fs::create_directory(Directory().path() / dir);
        for (const char* file : files) {
            Directory().Write(std::string(dir) + "/" + file,
                              std::string("text of ") + file + "\r\n");
        }
    };
    make("five", {"e.txt", "B.dat", "a.txt", "D.txt", "c.dat"});
    make("one", {"solo.txt"});
    make("two", {"p.txt", "q.txt"});
    make("three", {"r.txt", "s.txt", "t.txt"});
    make("empty", {});
    make("a", {"scan1.txt", "Scan2.txt", "b.dat"});
    make("b", {"scan1.txt", "SCAN1.TXT"});
    make("keep", {"keep.txt"});
    make(".hidden", {"inside.txt"});
    // A directory after a run: its reports list first.
    make("rerun", {"s1.txt", "s2.txt", "KelmarinPlot.txt", "KelmarinSummary.txt", "t1.txt"});

    // Before the message loop shows it, the window is hidden, its counter empty and Start
    // disabled.
    ScreenTestBase::initTestCase();
    start_directory_ = QDir::currentPath();
    OpenWindows();
    QVERIFY(!Files().isVisible());
    QVERIFY(!Viewer().isVisible());
    QCOMPARE(Counter(Files())->text(), QString());
    QVERIFY(!Start(Files())->isEnabled());
    QVERIFY(!Files().JustDoubleClicked());

    // The message loop shows the main window; its first activation empties the list.
    Files().Show();
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
    QCOMPARE(Counter(Files())->text(), QStringLiteral("    0"));
    QVERIFY(!Start(Files())->isEnabled());
    QCOMPARE(ListBox1(Files())->count(), 0);
}

void FileScreenTest::init() {
    ScreenTestBase::init();
    QVERIFY(Files().isVisible());
    if (!Files().isActiveWindow()) {
        Files().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
    }
    FilterComboBox1(Files())->setCurrentIndex(0);
    ClearLIST(Files())->click();
    // Each case starts as after start-up: no double-click pending. A press beside the entries
    // takes one that is and starts nothing.
    Files().FileListBox1MouseDown(FileListBox1(Files()), Qt::LeftButton, QPoint(-1, -1));
    QVERIFY(!Files().JustDoubleClicked());
}

void FileScreenTest::cleanup() {
    ScreenTestBase::cleanup();
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(!Viewer().isVisible());
}

void FileScreenTest::ShowDirectory(const QString& directory) {
    DirectoryListBox1(Files())->SetDirectory(directory);
    QCOMPARE(Canonical(DirectoryListBox1(Files())->Directory()), Canonical(directory));
}

void FileScreenTest::Select(const QString& name) {
    const auto row = static_cast<int>(Shown(FileListBox1(Files())).indexOf(name));
    QVERIFY2(row >= 0, qPrintable(name));
    FileListBox1(Files())->setCurrentRow(row);
}

QPoint FileScreenTest::EntryPoint(const QString& name) const {
    const QList<QListWidgetItem*> items =
        FileListBox1(Files())->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (items.isEmpty()) return {};
    return FileListBox1(Files())->visualItemRect(items.front()).center();
}

QPoint FileScreenTest::BelowLastEntry() const {
    const QWidget* viewport = FileListBox1(Files())->viewport();
    return {10, viewport->height() - 4};
}

bool FileScreenTest::DragAndDrop(const QString& name) {
    Select(name);
    const bool accepted = Files().ListBox1DragOver(ListBox1(Files()), FileListBox1(Files()));
    if (accepted) Files().ListBox1DragDrop(ListBox1(Files()), FileListBox1(Files()));
    return accepted;
}

// Steps of a user's session on the screen:
//   "show DIR"   the directory lists DIR of the fixture
//   "drag NAME"  NAME is dragged from the file list and dropped on the list if accepted
//   "all"        "Add All Files"        "last"   "Clear LAST"        "clear"   "Clear LIST"
//   "type TEXT"  TEXT typed into the counter
//   "filter N"   entry N of the filter selector chosen
void FileScreenTest::RunStep(const QString& step) {
    const QString verb = step.section(u' ', 0, 0);
    const QString argument = step.section(u' ', 1);
    if (verb == u"show") {
        ShowDirectory(Dir(argument.toLatin1().constData()));
    } else if (verb == u"drag") {
        DragAndDrop(argument);
    } else if (verb == u"all") {
        Button1(Files())->click();
    } else if (verb == u"last") {
        ClearLAST(Files())->click();
    } else if (verb == u"clear") {
        ClearLIST(Files())->click();
    } else if (verb == u"type") {
        Counter(Files())->clear();
        QTest::keyClicks(Counter(Files()), argument);
    } else if (verb == u"filter") {
        FilterComboBox1(Files())->setCurrentIndex(argument.toInt());
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
    }
}

void FileScreenTest::listRules_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("startEnabled");

    using L = QStringList;
    QTest::newRow("one drop") << L{"show a", "drag Scan2.txt"} << L{"Scan2.txt"} << "    1" << true;
    QTest::newRow("add all five on empty")
        << L{"show five", "all"} << L{"a.txt", "B.dat", "c.dat", "D.txt", "e.txt"} << "    5"
        << true;
    QTest::newRow("add all of a single file leaves Start disabled")
        << L{"show one", "all"} << L{"solo.txt"} << "    1" << false;
    QTest::newRow("then a drop enables it") << L{"show one", "all", "show a", "drag b.dat"}
                                            << L{"solo.txt", "b.dat"} << "    2" << true;
    QTest::newRow("add all three over two dragged")
        << L{"show a", "drag scan1.txt", "drag Scan2.txt", "show three", "all"}
        << L{"r.txt", "s.txt", "t.txt"} << "    3" << true;
    QTest::newRow("add all two over four dragged")
        << L{"show five", "drag e.txt", "drag D.txt", "drag c.dat", "drag B.dat", "show two", "all"}
        << L{"p.txt", "q.txt", "c.dat", "B.dat"} << "    4" << true;
    QTest::newRow("add all with an empty file list only rewrites the counter")
        << L{"show a", "drag b.dat", "type 99", "show empty", "all"} << L{"b.dat"} << "    1"
        << true;
    QTest::newRow("add all on an empty list and an empty file list")
        << L{"show empty", "type x", "all"} << L{} << "    0" << false;
    QTest::newRow("add all takes the filtered file list")
        << L{"show five", "filter 1", "all"} << L{"a.txt", "D.txt", "e.txt"} << "    3" << true;
    QTest::newRow("add all over its own names gives them once")
        << L{"show two", "all", "all"} << L{"p.txt", "q.txt"} << "    2" << true;
    QTest::newRow("add all leaves out an earlier run's reports")
        << L{"show rerun", "all"} << L{"s1.txt", "s2.txt", "t1.txt"} << "    3" << true;
    QTest::newRow("add all without the reports over four dragged")
        << L{"show five",  "drag e.txt", "drag D.txt", "drag c.dat",
             "drag B.dat", "show rerun", "all"}
        << L{"s1.txt", "s2.txt", "t1.txt", "B.dat"} << "    4" << true;
    QTest::newRow("a report can still be dragged in")
        << L{"show rerun", "drag KelmarinPlot.txt"} << L{"KelmarinPlot.txt"} << "    1" << true;
    QTest::newRow("a report dragged after add all stays")
        << L{"show rerun", "all", "drag KelmarinSummary.txt"}
        << L{"s1.txt", "s2.txt", "t1.txt", "KelmarinSummary.txt"} << "    4" << true;
    QTest::newRow("clear last of two keeps Start")
        << L{"show two", "drag p.txt", "drag q.txt", "last"} << L{"p.txt"} << "    1" << true;
    QTest::newRow("clear last of the only entry disables Start")
        << L{"show two", "drag p.txt", "drag q.txt", "last", "last"} << L{} << "    0" << false;
    QTest::newRow("clear last on the empty list rewrites the counter only")
        << L{"show two", "drag p.txt", "last", "type 7", "last"} << L{} << "    0" << false;
    QTest::newRow("clear last of the single entry Add All gave")
        << L{"show one", "all", "last"} << L{} << "    0" << false;
    QTest::newRow("clear list") << L{"show five", "all", "clear"} << L{} << "    0" << false;
    QTest::newRow("drop after clear list")
        << L{"show five", "all", "clear", "drag a.txt"} << L{"a.txt"} << "    1" << true;
}

void FileScreenTest::listRules() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, entries);
    QFETCH(QString, counter);
    QFETCH(bool, startEnabled);

    for (const QString& step : steps) {
        RunStep(step);
        if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(Shown(ListBox1(Files())), entries);
    QCOMPARE(Counter(Files())->text(), counter);
    QCOMPARE(Start(Files())->isEnabled(), startEnabled);
}

void FileScreenTest::drops_data() {
    QTest::addColumn<QStringList>("drags");  // directory/name
    QTest::addColumn<QString>("accepted");   // one '+' or '-' per drag
    QTest::addColumn<QStringList>("entries");

    using L = QStringList;
    QTest::newRow("onto the empty list") << L{"a/scan1.txt"} << "+" << L{"scan1.txt"};
    QTest::newRow("same name again") << L{"a/scan1.txt", "a/scan1.txt"} << "+-" << L{"scan1.txt"};
    QTest::newRow("same name from another directory")
        << L{"a/scan1.txt", "b/scan1.txt"} << "+-" << L{"scan1.txt"};
    QTest::newRow("other letter case from another directory")
        << L{"a/scan1.txt", "b/SCAN1.TXT"} << "++" << L{"scan1.txt", "SCAN1.TXT"};
    QTest::newRow("names of two directories side by side")
        << L{"a/Scan2.txt", "b/scan1.txt", "a/b.dat"} << "+++"
        << L{"Scan2.txt", "scan1.txt", "b.dat"};
    QTest::newRow("refused though not the last entry")
        << L{"a/scan1.txt", "a/b.dat", "b/scan1.txt", "b/SCAN1.TXT"} << "++-+"
        << L{"scan1.txt", "b.dat", "SCAN1.TXT"};
}

void FileScreenTest::drops() {
    QFETCH(QStringList, drags);
    QFETCH(QString, accepted);
    QFETCH(QStringList, entries);

    QString seen;
    for (const QString& drag : drags) {
        ShowDirectory(Dir(drag.section(u'/', 0, 0).toLatin1().constData()));
        seen += DragAndDrop(drag.section(u'/', 1)) ? u'+' : u'-';
    }
    QCOMPARE(seen, accepted);
    QCOMPARE(Shown(ListBox1(Files())), entries);
    QCOMPARE(Counter(Files())->text(), QStringLiteral("    %1").arg(entries.size()));
    QVERIFY(Start(Files())->isEnabled());
}

void FileScreenTest::dropsFromAnotherSourceAreRefused_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("listEmpty");

    for (const bool empty : {true, false}) {
        const char* state = empty ? "empty list" : "list of one";
        for (const char* source : {"DirectoryListBox1", "ListBox1", "DriveComboBox1", "none"}) {
            QTest::addRow("%s from %s", state, source) << QString::fromLatin1(source) << empty;
        }
    }
}

void FileScreenTest::dropsFromAnotherSourceAreRefused() {
    QFETCH(QString, source);
    QFETCH(bool, listEmpty);

    ShowDirectory("a");
    if (!listEmpty) QVERIFY(DragAndDrop(QStringLiteral("scan1.txt")));
    Select(QStringLiteral("Scan2.txt"));
    QObject* from = source == u"none" ? nullptr : Files().findChild<QObject*>(source);
    QVERIFY(source == u"none" || from != nullptr);
    QVERIFY(!Files().ListBox1DragOver(ListBox1(Files()), from));
}

void FileScreenTest::clearListButton() {
    ShowDirectory("five");
    Button1(Files())->click();
    QCOMPARE(ListBox1(Files())->count(), 5);
    QTest::mouseClick(ClearLIST(Files()), Qt::LeftButton);
    QCOMPARE(ListBox1(Files())->count(), 0);
    QCOMPARE(Counter(Files())->text(), QStringLiteral("    0"));
    QVERIFY(!Start(Files())->isEnabled());
    // The browsing controls keep their directory and files.
    QCOMPARE(FileListBox1(Files())->count(), 5);
}

void FileScreenTest::tabOrder() {
    // With a list, so that Start is enabled and takes its turn.
    ShowDirectory("two");
    Button1(Files())->click();
    DriveComboBox1(Files())->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), DriveComboBox1(Files()), HangBoundMs);
    QStringList order;
    for (int i = 0; i < 12; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"DriveComboBox1", "FilterComboBox1", "FileListBox1",
                                 "DirectoryListBox1", "FileScreenExit", "ListBox1", "ClearLIST",
                                 "Counter", "Start", "ClearLAST", "Button1", "DriveComboBox1"}));
}

void FileScreenTest::counterRewrittenOnReleaseOverBackground_data() {
    QTest::addColumn<QString>("over");
    QTest::addColumn<bool>("rewritten");

    QTest::newRow("the window's background") << "background" << true;
    QTest::newRow("a label") << "Label1" << false;
    QTest::newRow("the file count label") << "Label4" << false;
    QTest::newRow("the drive and filter bar") << "Panel1" << false;
}

void FileScreenTest::counterRewrittenOnReleaseOverBackground() {
    QFETCH(QString, over);
    QFETCH(bool, rewritten);

    ShowDirectory("two");
    Button1(Files())->click();
    Counter(Files())->setText(QStringLiteral("typed"));
    QPoint at(560, 200);  // right of the lists, below Start: no control there
    if (over != u"background") {
        const auto* control = Files().findChild<QWidget*>(over);
        QVERIFY(control != nullptr);
        at = control->mapTo(&Files(), QPoint(3, 3));
    } else {
        QCOMPARE(Files().childAt(at), nullptr);
    }
    QTest::mouseClick(Files().windowHandle(), Qt::LeftButton, {}, at);
    QCOMPARE(Counter(Files())->text(),
             rewritten ? QStringLiteral("    2") : QStringLiteral("typed"));
}

void FileScreenTest::fileListContents() {
    TempDir dir;
    for (const char* name : {"b.txt", "A.txt", "c.TXT", "Ab.dat", ".hidden", ".hidden.txt"}) {
        dir.Write(name, "x");
    }
    std::filesystem::create_directory(dir.path() / "sub");
    std::filesystem::create_directory(dir.path() / "sub.txt");
    QCOMPARE(mkfifo((dir.path() / "pipe.txt").c_str(), 0600), 0);

    const QString path = QString::fromStdString(dir.str());
    ShowDirectory(path);
    const QStringList ordered = {"A.txt", "Ab.dat", "b.txt", "c.TXT"};
    QCOMPARE(Shown(FileListBox1(Files())), ordered);
    QCOMPARE(FileListBox1(Files())->currentRow(), -1);
    QVERIFY(FileListBox1(Files())->selectedItems().isEmpty());
    // Browsing leaves the program's working directory where it was.
    QCOMPARE(QDir::currentPath(), start_directory_);

    // A file picked and then a refill: nothing stays selected.
    Select(QStringLiteral("b.txt"));
    FilterComboBox1(Files())->setCurrentIndex(1);
    FilterComboBox1(Files())->setCurrentIndex(0);
    QCOMPARE(Shown(FileListBox1(Files())), ordered);
    QVERIFY(FileListBox1(Files())->selectedItems().isEmpty());
}

void FileScreenTest::asciiTextFilter() {
    QCOMPARE(FilterComboBox1(Files())->count(), 2);
    QCOMPARE(FilterComboBox1(Files())->itemText(0), QStringLiteral("All Files"));
    QCOMPARE(FilterComboBox1(Files())->itemText(1), QStringLiteral("ASCII Text"));
    QVERIFY(!FilterComboBox1(Files())->isEditable());

    TempDir dir;
    for (const char* name : {"notes.txt.bak", "a.txt", "txt", "b.dat", "c.txt", "d"}) {
        dir.Write(name, "x");
    }
    ShowDirectory(QString::fromStdString(dir.str()));
    QCOMPARE(Shown(FileListBox1(Files())),
             (QStringList{"a.txt", "b.dat", "c.txt", "d", "notes.txt.bak", "txt"}));
    DragAndDrop(QStringLiteral("b.dat"));
    DragAndDrop(QStringLiteral("d"));

    FilterComboBox1(Files())->setCurrentIndex(1);
    QCOMPARE(Shown(FileListBox1(Files())), (QStringList{"a.txt", "c.txt"}));
    QCOMPARE(Shown(ListBox1(Files())), (QStringList{"b.dat", "d"}));
    QCOMPARE(Counter(Files())->text(), QStringLiteral("    2"));
    QVERIFY(Start(Files())->isEnabled());

    FilterComboBox1(Files())->setCurrentIndex(0);
    QCOMPARE(FileListBox1(Files())->count(), 6);
}

void FileScreenTest::unreadableDirectorySaysSo_data() {
    QTest::addColumn<bool>("removed");  // else shut to its reader
    QTest::addColumn<QString>("reason");

    QTest::newRow("no permission to read it") << false << "Permission denied";
    QTest::newRow("removed after it was shown") << true << "No such file or directory";
}

// A directory that cannot be read says so where its files would be: one notice, which is no
// file for a click, a drag, "Add All Files" or the viewer, and which a screen reader reads out.
// The next readable directory lists its files as usual.
void FileScreenTest::unreadableDirectorySaysSo() {
    QFETCH(bool, removed);
    QFETCH(QString, reason);

    ShowDirectory("keep");
    QVERIFY(DragAndDrop(QStringLiteral("keep.txt")));
    std::optional<TempDir> shut(std::in_place);
    shut->Write("inside.txt", "text");
    const QString path = QString::fromStdString(shut->str());
    std::optional<Unprivileged> ordinary_user;
    if (removed) {
        ShowDirectory(path);
        shut.reset();
        // Choosing a filter reads the directory again.
        FilterComboBox1(Files())->setCurrentIndex(1);
    } else {
        std::filesystem::permissions(shut->path(), std::filesystem::perms::none);
        ordinary_user.emplace();
        if (!ordinary_user->Problem().empty()) QSKIP(ordinary_user->Problem().c_str());
        ShowDirectory(path);
    }

    kelmarin::FileListBox* files = FileListBox1(Files());
    const QString notice = "Cannot read this directory: " + reason;
    QCOMPARE(Shown(files), QStringList{notice});
    QVERIFY(files->Names().isEmpty());
    QCOMPARE(files->item(0)->flags(), Qt::NoItemFlags);
    QVERIFY(files->item(0)->font().italic());
    // Wrapped to the list's width, it is read whole without scrolling.
    QVERIFY(files->visualItemRect(files->item(0)).right() < files->viewport()->width());
    QAccessibleInterface* list = AccessibleAfresh(files);
    QCOMPARE(list->text(QAccessible::Description), notice);
    QVERIFY(list->childCount() >= 1);
    QCOMPARE(list->child(0)->text(QAccessible::Name), notice);

    const QPoint at = files->visualItemRect(files->item(0)).center();
    {
        const ModalWatch watch;
        Mouse(files->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(files->selectedItems().isEmpty());
        QVERIFY(!MoveStartsDrag(at + QPoint(3, 0), Qt::LeftButton));
        Button1(Files())->click();
        QCOMPARE(watch.Count(), 0);
    }
    QCOMPARE(Shown(ListBox1(Files())), QStringList{"keep.txt"});
    QCOMPARE(Counter(Files())->text(), QStringLiteral("    1"));
    {
        // A double-click there is one where no file is selected.
        const ModalWatch watch;
        DoubleClickAt(at);
        QCOMPARE(watch.Boxes().size(), 1);
        QCOMPARE(watch.Boxes().front().text, QStringLiteral("List index out of bounds (-1)"));
        QVERIFY(!Viewer().isVisible());
    }
    ordinary_user.reset();

    ShowDirectory("two");
    QCOMPARE(files->Names(), (QStringList{"p.txt", "q.txt"}));
    QCOMPARE(Shown(files), files->Names());
    QVERIFY(files->item(0)->flags().testFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    QVERIFY(!files->item(0)->font().italic());
    QVERIFY(!files->wordWrap());
    QCOMPARE(AccessibleAfresh(files)->text(QAccessible::Description), QString());
    Select(QStringLiteral("q.txt"));
    QCOMPARE(files->SelectedName(), QStringLiteral("q.txt"));
}

void FileScreenTest::directoryListOpensOnDoubleClick_data() {
    QTest::addColumn<QString>("entry");  // as the directory list shows it, without its indent
    QTest::addColumn<bool>("parent");    // the fixture's parent, up the tree; else a child

    QTest::newRow("a subdirectory") << "five" << false;
    QTest::newRow("a hidden subdirectory") << ".hidden" << false;
    QTest::newRow("the parent in the tree")
        << QString::fromStdString(
               std::filesystem::path(QDir::tempPath().toStdString()).filename().string())
        << true;
}

void FileScreenTest::directoryListOpensOnDoubleClick() {
    QFETCH(QString, entry);
    QFETCH(bool, parent);

    ShowDirectory(QString::fromStdString(Directory().str()));
    auto* directories = DirectoryListBox1(Files());
    QListWidgetItem* item = nullptr;
    for (int i = 0; i < directories->count(); ++i) {
        if (directories->item(i)->text().trimmed() == entry) item = directories->item(i);
    }
    // The directory list is the only way to reach a directory; one whose name starts with a
    // dot is left out of it.
    QVERIFY2(item != nullptr, qPrintable(Shown(directories).join(u'|')));
    const QPoint at = directories->visualItemRect(item).center();
    QWidget* viewport = directories->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);

    const QString expected = Canonical(QDir(QString::fromStdString(Directory().str()))
                                           .filePath(parent ? QStringLiteral("..") : entry));
    QCOMPARE(Canonical(directories->Directory()), expected);
    QCOMPARE(QDir::currentPath(), start_directory_);
    QCOMPARE(Canonical(FileListBox1(Files())->Directory()), expected);
    if (!parent) QCOMPARE(Shown(FileListBox1(Files())), QDir(expected).entryList(QDir::Files));
}

void FileScreenTest::SetJustDoubleClicked() {
    // What a double-click leaves behind: the viewer opened and closed again.
    ShowDirectory("a");
    Select(QStringLiteral("b.dat"));
    const ModalWatch watch;
    Files().FileListBox1DblClick(FileListBox1(Files()));
    QCOMPARE(watch.Count(), 1);
    QVERIFY(Files().JustDoubleClicked());
}

std::optional<QString> FileScreenTest::MoveStartsDrag(QPoint to, Qt::MouseButtons held) {
    QWidget* files = FileListBox1(Files())->viewport();
    const auto before = FileListBox1(Files())->findChildren<QDrag*>();
    std::optional<QString> dragged;
    const auto look = [&] {
        for (const QDrag* drag : FileListBox1(Files())->findChildren<QDrag*>()) {
            if (before.contains(drag)) continue;
            dragged = QString::fromUtf8(
                drag->mimeData()->data(QString::fromLatin1(kelmarin::FileNameMimeType)));
        }
    };
    // A platform that carries the drag runs its own event loop until the button is released:
    // the drag is read and released from inside it. Without one, the drag object is read right
    // after the move, before it is disposed of.
    QTimer inside;
    inside.setSingleShot(true);
    inside.setInterval(0);
    connect(&inside, &QTimer::timeout, [&] {
        look();
        Mouse(files, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    });
    inside.start();
    Mouse(files, QEvent::MouseMove, to, Qt::NoButton, held);
    inside.stop();
    if (!dragged) look();
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (held & button) Mouse(files, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
    QCoreApplication::processEvents();
    return dragged;
}

void FileScreenTest::pressThenMove_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("onEntry");
    QTest::addColumn<bool>("doubleClickedBefore");
    QTest::addColumn<bool>("releasedFirst");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("dragStarts");
    QTest::addColumn<bool>("doubleClickedAfter");

    const auto left = Qt::LeftButton;
    const auto right = Qt::RightButton;
    QTest::newRow("left on a file, one pixel right")
        << left << true << false << false << QPoint(1, 0) << true << false;
    QTest::newRow("left on a file, one pixel down")
        << left << true << false << false << QPoint(0, 1) << true << false;
    QTest::newRow("left on a file, one pixel left")
        << left << true << false << false << QPoint(-1, 0) << true << false;
    QTest::newRow("left on a file, one pixel up")
        << left << true << false << false << QPoint(0, -1) << true << false;
    QTest::newRow("left on a file, released before moving")
        << left << true << false << true << QPoint(3, 0) << false << false;
    QTest::newRow("right on a file")
        << right << true << false << false << QPoint(3, 3) << false << false;
    QTest::newRow("middle on a file")
        << Qt::MiddleButton << true << false << false << QPoint(3, 3) << false << false;
    QTest::newRow("left below the last file")
        << left << false << false << false << QPoint(3, 3) << false << false;
    QTest::newRow("left on a file after a double-click only clears the flag")
        << left << true << true << false << QPoint(3, 3) << false << false;
    QTest::newRow("right on a file after a double-click keeps the flag")
        << right << true << true << false << QPoint(3, 3) << false << true;
    QTest::newRow("left below the last file after a double-click clears the flag")
        << left << false << true << false << QPoint(3, 3) << false << false;
}

void FileScreenTest::pressThenMove() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, onEntry);
    QFETCH(bool, doubleClickedBefore);
    QFETCH(bool, releasedFirst);
    QFETCH(QPoint, move);
    QFETCH(bool, dragStarts);
    QFETCH(bool, doubleClickedAfter);

    if (doubleClickedBefore) SetJustDoubleClicked();
    ShowDirectory("a");
    const QPoint at = onEntry ? EntryPoint(QStringLiteral("Scan2.txt")) : BelowLastEntry();
    QWidget* files = FileListBox1(Files())->viewport();
    Mouse(files, QEvent::MouseButtonPress, at, button, button);
    QCOMPARE(Files().JustDoubleClicked(), doubleClickedAfter);
    if (releasedFirst) Mouse(files, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    const Qt::MouseButtons held = releasedFirst ? Qt::MouseButtons() : Qt::MouseButtons(button);
    const std::optional<QString> dragged = MoveStartsDrag(at + move, held);
    QCOMPARE(dragged.has_value(), dragStarts);
    if (dragged) QCOMPARE(*dragged, QStringLiteral("Scan2.txt"));
    // Released over the file list, nothing reaches the list.
    QCOMPARE(ListBox1(Files())->count(), 0);
}

void FileScreenTest::doubleClickPressStartsNoDrag() {
    ShowDirectory("a");
    QWidget* files = FileListBox1(Files())->viewport();
    const QPoint at = EntryPoint(QStringLiteral("b.dat"));
    {
        const ModalWatch watch;
        Mouse(files, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(files, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        Mouse(files, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(watch.Count(), 1);
    }
    // The viewer has closed and the button is still held: moving starts no drag.
    QVERIFY(!Files().JustDoubleClicked());
    QVERIFY(!MoveStartsDrag(at + QPoint(2, 2), Qt::LeftButton));
    // The user's next press on a file does.
    Mouse(files, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(MoveStartsDrag(at + QPoint(1, 0), Qt::LeftButton).value_or(QString()),
             QStringLiteral("b.dat"));
}

void FileScreenTest::doubleClickWithCtrlViewsTheFile() {
    // The selected file is the one last picked with the mouse, whatever key is held with it;
    // a double-click on it views it.
    ShowDirectory("a");
    QWidget* files = FileListBox1(Files())->viewport();
    const QPoint at = EntryPoint(QStringLiteral("b.dat"));
    const auto ctrl = Qt::ControlModifier;
    Mouse(files, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(files, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QString viewed;
    {
        const ModalWatch watch([&](QWidget* window) {
            if (window == &Viewer()) viewed = FileName(Viewer())->text();
            kelmarin::test_support::CloseModal(window);
        });
        Mouse(files, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, ctrl);
        Mouse(files, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, ctrl);
        Mouse(files, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, ctrl);
        Mouse(files, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, ctrl);
        QCOMPARE(watch.Count(), 1);
    }
    QCOMPARE(FileListBox1(Files())->selectedItems().size(), 1);
    QCOMPARE(viewed, QStringLiteral("b.dat"));
}

void FileScreenTest::DoubleClickAt(QPoint position) {
    QWidget* files = FileListBox1(Files())->viewport();
    Mouse(files, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton);
    Mouse(files, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
    Mouse(files, QEvent::MouseButtonDblClick, position, Qt::LeftButton, Qt::LeftButton);
    Mouse(files, QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
}

void FileScreenTest::viewerFailures_data() {
    QTest::addColumn<QString>("directory");  // of the fixture; empty for a fresh one
    QTest::addColumn<QString>("fileName");   // written there, selected, then spoilt
    QTest::addColumn<QString>("spoil");      // remove, enlarge, lock
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fileNameShown");

    const auto row = [](const char* name, const char* directory, const char* file,
                        const char* spoil, const char* message, const char* shown) {
        QTest::newRow(name) << QString::fromUtf8(directory) << QString::fromUtf8(file)
                            << QString::fromUtf8(spoil) << QString::fromUtf8(message)
                            << QString::fromUtf8(shown);
    };
    const char* none = "List index out of bounds (-1)";
    row("nothing selected in an empty file list", "empty", "", "", none, "previous");
    row("nothing selected in a list of files", "a", "", "", none, "previous");
    row("file removed after listing", "", "gone.txt", "remove", "Cannot open file gone.txt.",
        "gone.txt");
    row("removed file whose name ends in a parenthesis", "", "scan(2)", "remove",
        "Cannot open file scan(2)", "scan(2)");
    row("removed file with an accented name", "", "café.txt", "remove",
        "Cannot open file café.txt.", "café.txt");
    row("file nobody may read", "", "locked.txt", "lock", "Cannot open file locked.txt.",
        "locked.txt");
    row("file over 16 MiB", "", "big.txt", "enlarge", "Text exceeds memo capacity.", "big.txt");
}

void FileScreenTest::viewerFailures() {
    QFETCH(QString, directory);
    QFETCH(QString, fileName);
    QFETCH(QString, spoil);
    QFETCH(QString, message);
    QFETCH(QString, fileNameShown);

    // A list to keep: the failure must leave it, its counter and Start as they were.
    ShowDirectory("keep");
    QVERIFY(DragAndDrop(QStringLiteral("keep.txt")));
    FileName(Viewer())->setText(QStringLiteral("previous"));

    TempDir fresh;
    if (directory.isEmpty()) {
        const std::string file = fresh.Write(fileName.toStdString(), "some text\r\n");
        ShowDirectory(QString::fromStdString(fresh.str()));
        Select(fileName);
        if (spoil == u"remove") std::filesystem::remove(file);
        if (spoil == u"lock") std::filesystem::permissions(file, std::filesystem::perms::none);
        // A sparse file: its size is over the capacity though it takes no room on disk.
        if (spoil == u"enlarge") std::filesystem::resize_file(file, 16 * 1024 * 1024 + 1);
    } else {
        ShowDirectory(Dir(directory.toLatin1().constData()));
    }

    // The double-click's handler, run as every handler is; the press report that follows a
    // real double-click would clear the flag whatever the handler did.
    const ModalWatch watch;
    {
        std::optional<Unprivileged> ordinary_user;
        if (spoil == u"lock") {
            Unprivileged::ShareDirectory(fresh.path());
            ordinary_user.emplace();
            if (!ordinary_user->Problem().empty()) QSKIP(ordinary_user->Problem().c_str());
        }
        kelmarin::RunHandler([this] { Files().FileListBox1DblClick(FileListBox1(Files())); });
    }
    QCOMPARE(watch.Count(), 1);
    QCOMPARE(watch.Boxes().size(), 1);
    QCOMPARE(watch.Boxes().front().text, message);
    QCOMPARE(watch.Boxes().front().title, QStringLiteral("Kelmarin"));
    QVERIFY(!Viewer().isVisible());
    QVERIFY(!Files().JustDoubleClicked());
    QCOMPARE(FileName(Viewer())->text(), fileNameShown);
    // The window system hands the focus back to the window under the box (the offscreen
    // platform leaves that to the test); that is no activation.
    Files().activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(Files().isActiveWindow(), HangBoundMs);
    QCoreApplication::processEvents();
    QCOMPARE(Shown(ListBox1(Files())), QStringList{"keep.txt"});
    QCOMPARE(Counter(Files())->text(), QStringLiteral("    1"));
    QVERIFY(Start(Files())->isEnabled());
}

void FileScreenTest::doubleClickBelowTheLastFile() {
    // The real double-click, where no file is selected: the error box, and the press report
    // after it starts nothing.
    ShowDirectory("a");
    const ModalWatch watch;
    DoubleClickAt(BelowLastEntry());
    QCOMPARE(watch.Boxes().size(), 1);
    QCOMPARE(watch.Boxes().front().text, QStringLiteral("List index out of bounds (-1)"));
    QVERIFY(!Viewer().isVisible());
    QVERIFY(!Files().JustDoubleClicked());
}

void FileScreenTest::viewFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");  // empty: only the count and the last are known
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QString>("lastLine");

    QTest::newRow("lines ending in CR LF")
        << QByteArray("AIS\r\nfirst line\r\nsecond line")
        << QStringList{"AIS", "first line", "second line"} << 3 << "second line";
    QTest::newRow("lines ending in LF")
        << QByteArray("one\ntwo\nthree") << QStringList{"one", "two", "three"} << 3 << "three";
    QTest::newRow("blank line kept")
        << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"} << 3 << "b";
    QTest::newRow("empty file") << QByteArray() << QStringList{""} << 1 << "";
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("caf\xe9\r\n\xff\xfe\x80 end\r\nlast") << QStringList() << 3 << "last";
}

void FileScreenTest::viewFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, lineCount);
    QFETCH(QString, lastLine);

    ShowDirectory("keep");
    QVERIFY(DragAndDrop(QStringLiteral("keep.txt")));

    TempDir dir;
    dir.Write("scan.txt", std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    dir.Write("other.txt", "other");
    ShowDirectory(QString::fromStdString(dir.str()));

    bool modal = false;
    QString name;
    QString text;
    int blocks = 0;
    QString last;
    const ModalWatch watch([&](QWidget* window) {
        modal = window == &Viewer() && Viewer().isVisible();
        name = FileName(Viewer())->text();
        text = OutBox(Viewer())->toPlainText();
        blocks = OutBox(Viewer())->blockCount();
        last = OutBox(Viewer())->document()->lastBlock().text();
        ReturnFileList(Viewer())->click();
    });
    DoubleClickAt(EntryPoint(QStringLiteral("scan.txt")));
    QCOMPARE(watch.Count(), 1);
    QVERIFY(modal);
    QCOMPARE(name, QStringLiteral("scan.txt"));
    if (!lines.isEmpty()) QCOMPARE(text, lines.join(u'\n'));
    QCOMPARE(blocks, lineCount);
    QCOMPARE(last, lastLine);

    // RETURN closed the viewer; the press of the double-click started nothing, and closing
    // the viewer was no activation: the list is as it was.
    QVERIFY(!Viewer().isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(Files().isActiveWindow(), HangBoundMs);
    QCoreApplication::processEvents();
    QVERIFY(!Files().JustDoubleClicked());
    QCOMPARE(Shown(ListBox1(Files())), QStringList{"keep.txt"});
    QCOMPARE(Counter(Files())->text(), QStringLiteral("    1"));
    QVERIFY(Start(Files())->isEnabled());
}

void FileScreenTest::viewerClosingAndNextView() {
    TempDir dir;
    dir.Write("first.txt", "first file");
    dir.Write("second.txt", "second file");
    ShowDirectory(QString::fromStdString(dir.str()));
    ShowDirectory("keep");
    QVERIFY(DragAndDrop(QStringLiteral("keep.txt")));
    ShowDirectory(QString::fromStdString(dir.str()));
    QSignalSpy closing(&Files(), &kelmarin::Form::OnClose);

    // Esc leaves the viewer open and does not reach the file selection window; its close box
    // closes it like RETURN.
    bool open_after_escape = false;
    {
        const ModalWatch watch([&](QWidget*) {
            QTest::keyClick(OutBox(Viewer()), Qt::Key_Escape);
            QTest::keyClick(&Viewer(), Qt::Key_Escape);
            open_after_escape = Viewer().isVisible();
            Viewer().close();
        });
        Select(QStringLiteral("first.txt"));
        Files().FileListBox1DblClick(FileListBox1(Files()));
        QCOMPARE(watch.Count(), 1);
    }
    QVERIFY(open_after_escape);
    QVERIFY(!Viewer().isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(Files().isActiveWindow(), HangBoundMs);
    QCoreApplication::processEvents();
    QVERIFY(Files().isVisible());
    QCOMPARE(closing.count(), 0);
    // Through the handler there is no press report after it: the flag stays for the next one.
    QVERIFY(Files().JustDoubleClicked());
    QCOMPARE(OutBox(Viewer())->toPlainText(), QStringLiteral("first file"));

    // The next view replaces what the viewer held.
    {
        const ModalWatch watch([this](QWidget*) { ReturnFileList(Viewer())->click(); });
        Select(QStringLiteral("second.txt"));
        Files().FileListBox1DblClick(FileListBox1(Files()));
        QCOMPARE(watch.Count(), 1);
    }
    QCOMPARE(FileName(Viewer())->text(), QStringLiteral("second.txt"));
    QCOMPARE(OutBox(Viewer())->toPlainText(), QStringLiteral("second file"));
    QCOMPARE(Shown(ListBox1(Files())), QStringList{"keep.txt"});
}

void FileScreenTest::listsGrowWithTheWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("taller") << QSize(596, 371 + 240);
    QTest::newRow("wider") << QSize(596 + 300, 371);
    QTest::newRow("both, by amounts a third does not divide") << QSize(596 + 301, 371 + 97);
    QTest::newRow("smaller than it opens: nothing moves") << QSize(500, 300);
}

// Enlarged, the three lists take the extra height and share the extra width; no control covers
// another or leaves the window; the list shows more rows. Back at its initial size, every control
// is where it was.
void FileScreenTest::listsGrowWithTheWindow() {
    QFETCH(QSize, size);
    ShowDirectory("five");
    QCOMPARE(Files().size(), QSize(596, 371));
    // A failed row leaves the window as it opened for the next.
    const auto restore = qScopeGuard([this] { Files().resize(596, 371); });
    const QList<QWidget*> controls = Files().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QList<QRect> initial;
    for (const QWidget* control : controls) initial << control->geometry();
    QListWidget* lists[] = {DirectoryListBox1(Files()), FileListBox1(Files()), ListBox1(Files())};
    const int wider = std::max(0, size.width() - 596);
    const int taller = std::max(0, size.height() - 371);
    const int shown = FileListBox1(Files())->viewport()->height();

    int initial_widths = 0;
    for (const QListWidget* list : lists) initial_widths += list->width();

    Files().resize(size);
    QCOMPARE(Files().size(), size);
    int widths = 0;
    for (const QListWidget* list : lists) {
        QCOMPARE(list->height(), 188 + taller);
        widths += list->width();
    }
    QCOMPARE(widths, initial_widths + wider);
    for (int a = 0; a < controls.size(); ++a) {
        const QRect place = controls[a]->geometry();
        QVERIFY2(QRect(QPoint(0, 0), size.expandedTo(QSize(596, 371))).contains(place),
                 qPrintable(controls[a]->objectName()));
        for (int b = a + 1; b < controls.size(); ++b) {
            // The title's label stands over the drive bar's top edge, as it always has.
            if (initial[a].intersects(initial[b])) continue;
            QVERIFY2(!place.intersects(controls[b]->geometry()),
                     qPrintable(controls[a]->objectName() + " " + controls[b]->objectName()));
        }
    }
    // The buttons under the lists, EXIT and Next, and the count keep their distance from the
    // edges they stand by.
    QCOMPARE(Button1(Files())->y(), 282 + taller);
    QCOMPARE(ClearLAST(Files())->geometry().right(), ListBox1(Files())->geometry().right());
    QCOMPARE(FileScreenExit(Files())->x(), 500 + wider);
    QCOMPARE(Counter(Files())->geometry().bottomRight(), QPoint(549 + wider, 353 + taller));
    QCOMPARE(Label9(Files())->y(), 346 + taller);
    // Room for more rows.
    QCOMPARE(FileListBox1(Files())->viewport()->height(), shown + taller);

    Files().resize(596, 371);
    QList<QRect> again;
    for (const QWidget* control : controls) again << control->geometry();
    QCOMPARE(again, initial);
}

KELMARIN_SCREEN_TEST_MAIN(FileScreenTest)

#include "file_screen_test.moc"
