// SPDX-License-Identifier: GPL-3.0-or-later
// Dragging files from the file list onto the list of files to be analysed, from the press to
// the drop, through the same events a user's mouse makes.
//
// The offscreen platform's drag returns at once without delivering a single drag event, so
// this test runs on the minimal platform, which carries a drag between the program's own
// windows. The other screen tests see a drag only begin.

#include <QDrag>
#include <QMimeData>
#include <QtTest>
#include <filesystem>
#include <string>

#include "framework/application.h"
#include "framework/drag_data.h"
#include "framework/drop_list_box.h"
#include "screens/file_manager.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/temp_dir.h"

using kelmarin::test_support::HangBoundMs;

namespace {

// The file selection screen of the suite's windows.
kelmarin::TFileScreen* FileScreen = nullptr;

QStringList Shown(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

// The mouse goes through the window system, as a user's does: the press, moves and release
// reach whatever control is under the pointer, and the pointer's position and buttons are known
// to the drag.
QWindow* Window() {
    return FileScreen->windowHandle();
}

QPoint InWindow(const QWidget* widget, QPoint position) {
    return widget->mapTo(FileScreen, position);
}

// Where a drag is released.
enum class Target { ListEmptyArea, ListFirstEntry, FileList, DirectoryList };

QWidget* TargetWidget(Target target) {
    switch (target) {
        case Target::ListEmptyArea:
        case Target::ListFirstEntry:
            return ListBox1(*FileScreen)->viewport();
        case Target::FileList:
            return FileListBox1(*FileScreen)->viewport();
        case Target::DirectoryList:
            return DirectoryListBox1(*FileScreen)->viewport();
    }
    return nullptr;
}

QPoint TargetPoint(Target target) {
    if (target == Target::ListFirstEntry && ListBox1(*FileScreen)->count() > 0) {
        return ListBox1(*FileScreen)->visualItemRect(ListBox1(*FileScreen)->item(0)).center();
    }
    // Low in the list, below any entry a case makes.
    return {20, TargetWidget(target)->height() - 10};
}

// Runs `start`, which should begin a drag from `source`; from inside the drag the pointer goes
// over `target` and the button is released there. Returns whether a drag ran.
template <class Start>
bool DragTo(const QObject* source, Target target, Start start) {
    const QList<QDrag*> before = source->findChildren<QDrag*>();
    bool ran = false;
    // Looks on every pass of the event loop; a drag runs its own loop until the release.
    QTimer inside;
    inside.setInterval(0);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        bool dragging = false;
        for (QDrag* drag : source->findChildren<QDrag*>()) dragging |= !before.contains(drag);
        if (!dragging || ran) return;
        ran = true;
        inside.stop();
        const QPoint at = InWindow(TargetWidget(target), TargetPoint(target));
        QTest::mouseMove(Window(), at + QPoint(0, 1));
        QTest::mouseMove(Window(), at);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, at);
    });
    inside.start();
    start();
    inside.stop();
    QCoreApplication::processEvents();
    return ran;
}

}  // namespace

Q_DECLARE_METATYPE(Target)

class DragDropTest : public kelmarin::test_support::ScreenTestBase {
    Q_OBJECT

public:
    DragDropTest() : ScreenTestBase(Windows::BySuite, Modals::LeftToTheCases) {}

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void dragFromTheFileList_data();
    void dragFromTheFileList();
    void dragFromElsewhereIsRefused();

private:
    QString Dir(const std::string& name) const {
        return QString::fromStdString((Directory().path() / name).string());
    }
};

void DragDropTest::initTestCase() {
    const auto make = [this](const std::string& dir, std::initializer_list<const char*> files) {
        std::filesystem::create_directory(Directory().path() / dir);
        for (const char* file : files) Directory().Write(dir + "/" + file, "x");
    };
    make("a", {"scan1.txt", "Scan2.txt", "b.dat"});
    make("b", {"scan1.txt", "SCAN1.TXT"});
    ScreenTestBase::initTestCase();
    OpenWindows();
    FileScreen = &Files();
    FileScreen->Show();
    QVERIFY(QTest::qWaitForWindowActive(FileScreen, HangBoundMs));
}

void DragDropTest::init() {
    ScreenTestBase::init();
    ClearLIST(*FileScreen)->click();
}

void DragDropTest::cleanupTestCase() {
    FileScreen = nullptr;
    ScreenTestBase::cleanupTestCase();
}

void DragDropTest::dragFromTheFileList_data() {
    QTest::addColumn<QStringList>("drags");  // directory/name
    QTest::addColumn<QList<Target>>("targets");
    QTest::addColumn<QStringList>("entries");

    using L = QStringList;
    using T = QList<Target>;
    QTest::newRow("onto the empty list")
        << L{"a/scan1.txt"} << T{Target::ListEmptyArea} << L{"scan1.txt"};
    QTest::newRow("over the first entry, still to the end")
        << L{"a/scan1.txt", "a/b.dat", "a/Scan2.txt"}
        << T{Target::ListEmptyArea, Target::ListFirstEntry, Target::ListFirstEntry}
        << L{"scan1.txt", "b.dat", "Scan2.txt"};
    QTest::newRow("the same name again")
        << L{"a/scan1.txt", "a/scan1.txt"} << T{Target::ListEmptyArea, Target::ListEmptyArea}
        << L{"scan1.txt"};
    QTest::newRow("the same name from another directory")
        << L{"a/scan1.txt", "b/scan1.txt"} << T{Target::ListEmptyArea, Target::ListFirstEntry}
        << L{"scan1.txt"};
    QTest::newRow("other letter case from another directory")
        << L{"a/scan1.txt", "b/SCAN1.TXT"} << T{Target::ListEmptyArea, Target::ListEmptyArea}
        << L{"scan1.txt", "SCAN1.TXT"};
    QTest::newRow("released over the file list") << L{"a/scan1.txt"} << T{Target::FileList} << L{};
    QTest::newRow("released over the directory list")
        << L{"a/b.dat", "a/scan1.txt"} << T{Target::ListEmptyArea, Target::DirectoryList}
        << L{"b.dat"};
}

void DragDropTest::dragFromTheFileList() {
    QFETCH(QStringList, drags);
    QFETCH(QList<Target>, targets);
    QFETCH(QStringList, entries);

    const QWidget* files = FileListBox1(*FileScreen)->viewport();
    for (qsizetype i = 0; i < drags.size(); ++i) {
        DirectoryListBox1(*FileScreen)
            ->SetDirectory(Dir(drags[i].section(u'/', 0, 0).toStdString()));
        const QString name = drags[i].section(u'/', 1);
        const auto found =
            FileListBox1(*FileScreen)->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QCOMPARE(found.size(), 1);
        const QPoint at =
            InWindow(files, FileListBox1(*FileScreen)->visualItemRect(found.front()).center());
        // The press picks the file; a move of one pixel with the button held starts the drag.
        QTest::mousePress(Window(), Qt::LeftButton, {}, at);
        QCOMPARE(FileListBox1(*FileScreen)->currentItem(), found.front());
        QVERIFY(DragTo(FileListBox1(*FileScreen), targets[i],
                       [&] { QTest::mouseMove(Window(), at + QPoint(1, 0)); }));
    }
    QCOMPARE(Shown(ListBox1(*FileScreen)), entries);
    QCOMPARE(Counter(*FileScreen)->text(), QStringLiteral("    %1").arg(entries.size()));
    QCOMPARE(Start(*FileScreen)->isEnabled(), !entries.isEmpty());
}

void DragDropTest::dragFromElsewhereIsRefused() {
    // A file name dragged from a window that is not the file list, over an empty list.
    QWidget elsewhere;
    QList<bool> answers;
    const auto asked = QObject::connect(ListBox1(*FileScreen), &kelmarin::DropListBox::DragOver,
                                        [&](QObject*, const bool* accept) { answers << *accept; });
    DirectoryListBox1(*FileScreen)->SetDirectory(Dir("a"));
    FileListBox1(*FileScreen)->setCurrentRow(0);
    // The button goes down over the window's background, where nothing else starts a drag.
    QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(560, 200));
    QVERIFY(DragTo(&elsewhere, Target::ListEmptyArea, [&] {
        auto* drag = new QDrag(&elsewhere);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kelmarin::FileNameMimeType), "scan1.txt");
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }));
    QObject::disconnect(asked);
    // The list was asked, and refused.
    QVERIFY(!answers.isEmpty());
    QVERIFY(!answers.contains(true));
    QCOMPARE(ListBox1(*FileScreen)->count(), 0);
    QVERIFY(!Start(*FileScreen)->isEnabled());
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "minimal");
    kelmarin::Application application(argc, argv);
    kelmarin::test_support::PrepareScreenSuite(application);
    DragDropTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "drag_drop_test.moc"
