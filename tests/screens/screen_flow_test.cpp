// The flow between the windows with the real forms: start-up, the activation rule of the file
// selection window, forward with Start and Next, back with Back and Start Over, and the ways
// the program ends. The cases run in order, each from the state the one before left, as a user
// would go through the screens.

#include <QDir>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <optional>

#include "framework/application.h"
#include "screens/file_manager.h"
#include "screens/forms.h"
#include "screens/last_screen.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"
#include "tests/screens/modal_watch.h"
#include "tests/support/temp_dir.h"

using kelmarin::AnalysisInput;
using kelmarin::FileScreen;
using kelmarin::Form;
using kelmarin::ListFileForm;
using kelmarin::ReviewScreen;
using kelmarin::testing::ModalWatch;
using kelmarin::testing::TempDir;

namespace {

kelmarin::Application* application = nullptr;

bool Minimised(const QWidget* window) {
    return window->isVisible() && window->isMinimized();
}

bool Normal(const QWidget* window) {
    return window->isVisible() && !window->isMinimized();
}

// Within a few pixels, for the window's frame.
bool Centred(const QWidget* window) {
    const QPoint offset =
        window->frameGeometry().center() - window->screen()->availableGeometry().center();
    return qAbs(offset.x()) <= 4 && qAbs(offset.y()) <= 4;
}

QStringList Entries() {
    QStringList texts;
    for (int i = 0; i < FileScreen->ListBox1->count(); ++i) {
        texts << FileScreen->ListBox1->item(i)->text();
    }
    return texts;
}

// A key pressed while `window` has the keyboard: it goes to the control with the focus first.
void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

struct Ending {
    bool ended = false;  // by the program, not by the test giving up after five seconds
    int code = -1;       // what the program's message loop returned
};

// Runs the program's message loop, which shows the main window first, with `action` as its
// first event, until the application is told to end.
Ending RunUntilEnd(const std::function<void()>& action) {
    Ending ending;
    ending.ended = true;
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, [&] {
        ending.ended = false;
        QCoreApplication::exit(1);
    });
    give_up.start(5000);
    QTimer::singleShot(0, action);
    ending.code = application->Run();
    give_up.stop();
    return ending;
}

}  // namespace

class ScreenFlowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void startUp();
    void windowsCentredThenWhereTheyWere();
    void enterPressesStartWhileEnabled_data();
    void enterPressesStartWhileEnabled();
    void listKeptWithoutActivation_data();
    void listKeptWithoutActivation();
    void backingOutOfSettings_data();
    void backingOutOfSettings();
    void forwardToReview();
    void reviewCloseBox();
    void restoringFileScreenWhileReviewing();
    void startOver();
    void nextStartShowsSettingsMinimised();
    void startWithSettingsStillShown();
    void endingTheProgram_data();
    void endingTheProgram();

private:
    // Fills the list with the fixture's two files; Start is then enabled.
    void FillList();
    void Activate(QWidget* window);
    // From the file selection window, with a list, to the review window.
    void ForwardToReview();

    std::optional<TempDir> files_;
    std::optional<QSignalSpy> closing_;
};

void ScreenFlowTest::initTestCase() {
    files_.emplace();
    files_->Write("first.txt", "first file\r\n");
    files_->Write("second.txt", "second file\r\n");
    kelmarin::CreateForms();
    closing_.emplace(FileScreen, &Form::OnClose);
}

void ScreenFlowTest::cleanupTestCase() {
    // The runs wrote their reports into the fixture; leave it before it goes.
    FileScreen->DirectoryListBox1->SetDirectory(QDir::tempPath());
    kelmarin::DestroyForms();
    files_.reset();
}

void ScreenFlowTest::FillList() {
    // Only the two files: a run before left its reports beside them.
    for (const auto& entry : std::filesystem::directory_iterator(files_->path())) {
        const auto name = entry.path().filename();
        if (name != "first.txt" && name != "second.txt") std::filesystem::remove(entry.path());
    }
    FileScreen->DirectoryListBox1->SetDirectory(QString::fromStdString(files_->str()));
    FileScreen->Button1->click();
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));
    QVERIFY(FileScreen->Start->isEnabled());
}

void ScreenFlowTest::Activate(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void ScreenFlowTest::startUp() {
    // Created hidden, the main window first; nothing has emptied the list yet.
    QCOMPARE(Form::MainForm(), FileScreen);
    for (const QWidget* window : std::initializer_list<const QWidget*>{
             FileScreen, ReviewScreen, ListFileForm, AnalysisInput}) {
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }
    QCOMPARE(FileScreen->Counter->text(), QString());

    // The message loop shows the main window; its first focus empties the list.
    bool active = false;
    QString counter;
    bool start_enabled = true;
    const Ending ending = RunUntilEnd([&] {
        active = QTest::qWaitForWindowActive(FileScreen);
        counter = FileScreen->Counter->text();
        start_enabled = FileScreen->Start->isEnabled();
        kelmarin::Application::Terminate();
    });
    QVERIFY(ending.ended);
    QCOMPARE(ending.code, 0);
    QVERIFY(active);
    QCOMPARE(counter, QStringLiteral("    0"));
    QVERIFY(!start_enabled);
    QVERIFY(Normal(FileScreen));
    QVERIFY(!ReviewScreen->isVisible());
    QVERIFY(!AnalysisInput->isVisible());
    QVERIFY(!ListFileForm->isVisible());
}

void ScreenFlowTest::windowsCentredThenWhereTheyWere() {
    QVERIFY(Centred(FileScreen));
    Activate(FileScreen);
    FillList();
    FileScreen->Start->click();
    QVERIFY(QTest::qWaitForWindowActive(AnalysisInput));
    QVERIFY(Centred(AnalysisInput));

    // Moved, closed and shown again: where it was.
    AnalysisInput->move(30, 40);
    const QPoint placed = AnalysisInput->pos();
    AnalysisInput->Back->click();
    FileScreen->SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(FileScreen));
    FillList();
    FileScreen->Start->click();
    QVERIFY(QTest::qWaitForWindowActive(AnalysisInput));
    QCOMPARE(AnalysisInput->pos(), placed);

    AnalysisInput->Back->click();
    FileScreen->SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(FileScreen));
}

void ScreenFlowTest::enterPressesStartWhileEnabled_data() {
    QTest::addColumn<bool>("withList");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("settingsShown");

    QTest::newRow("Enter with Start disabled")
        << false << Qt::Key_Return << "FileListBox1" << false;
    QTest::newRow("keypad Enter with Start disabled")
        << false << Qt::Key_Enter << "FileListBox1" << false;
    QTest::newRow("Enter with Start enabled") << true << Qt::Key_Return << "FileListBox1" << true;
    QTest::newRow("keypad Enter with Start enabled")
        << true << Qt::Key_Enter << "FileListBox1" << true;
    QTest::newRow("Enter in the file count") << true << Qt::Key_Return << "Counter" << true;
    QTest::newRow("Enter in the list of files to be analysed")
        << true << Qt::Key_Return << "ListBox1" << true;
    // The user has picked the parent directory with one click (a double-click would open it).
    QTest::newRow("Enter in the directory list")
        << true << Qt::Key_Return << "DirectoryListBox1" << true;
}

void ScreenFlowTest::enterPressesStartWhileEnabled() {
    QFETCH(bool, withList);
    QFETCH(Qt::Key, key);
    QFETCH(QString, focus);
    QFETCH(bool, settingsShown);

    Activate(FileScreen);
    FileScreen->ClearLIST->click();
    if (withList) FillList();
    const QString directory = FileScreen->DirectoryListBox1->Directory();
    auto* control = FileScreen->findChild<QWidget*>(focus);
    QVERIFY(control != nullptr);
    if (control == FileScreen->DirectoryListBox1) {
        auto* directories = FileScreen->DirectoryListBox1;
        const QListWidgetItem* parent = directories->item(directories->currentRow() - 1);
        QTest::mouseClick(directories->viewport(), Qt::LeftButton, {},
                          directories->visualItemRect(parent).center());
    }
    control->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), control);

    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    Key(FileScreen, key, modifiers);
    const bool shown = AnalysisInput->isVisible();
    const bool minimised = Minimised(FileScreen);
    const QStringList entries = Entries();
    const bool opened = FileScreen->DirectoryListBox1->Directory() != directory;

    // Back out and come back, for the next case.
    FileScreen->DirectoryListBox1->SetDirectory(directory);
    if (shown) {
        AnalysisInput->Back->click();
        FileScreen->SetNormalState();
        QVERIFY(QTest::qWaitForWindowActive(FileScreen));
    }

    QCOMPARE(shown, settingsShown);
    QCOMPARE(minimised, settingsShown);
    if (settingsShown) QCOMPARE(entries, (QStringList{"first.txt", "second.txt"}));
    // Enter only presses Start: the directory the list's files are read from stays.
    QVERIFY(!opened);
}

void ScreenFlowTest::listKeptWithoutActivation_data() {
    QTest::addColumn<QString>("event");

    QTest::newRow("viewing a file") << "viewer";
    QTest::newRow("an error box") << "error box";
    QTest::newRow("another application had the focus") << "other application";
}

void ScreenFlowTest::listKeptWithoutActivation() {
    QFETCH(QString, event);

    Activate(FileScreen);
    FileScreen->ClearLIST->click();
    FillList();
    QWidget* files = FileScreen->FileListBox1->viewport();

    bool viewer_centred = false;
    const ModalWatch watch([&](QWidget* window) {
        if (window == ListFileForm) viewer_centred = Centred(ListFileForm);
        kelmarin::testing::CloseModal(window);
    });
    if (event == u"viewer") {
        const QPoint at =
            FileScreen->FileListBox1->visualItemRect(FileScreen->FileListBox1->item(0)).center();
        QTest::mouseClick(files, Qt::LeftButton, {}, at);
        QTest::mouseDClick(files, Qt::LeftButton, {}, at);
        QTest::mouseRelease(files, Qt::LeftButton, {}, at);
        QCOMPARE(watch.Count(), 1);
        QCOMPARE(watch.Boxes().size(), 0);
        QVERIFY(viewer_centred);
    } else if (event == u"error box") {
        // A double-click below the last file, where none is selected, fails in the error box.
        const QPoint below(10, files->height() - 4);
        QTest::mouseClick(files, Qt::LeftButton, {}, below);
        QTest::mouseDClick(files, Qt::LeftButton, {}, below);
        QTest::mouseRelease(files, Qt::LeftButton, {}, below);
        QCOMPARE(watch.Boxes().size(), 1);
        QCOMPARE(watch.Boxes().front().text, QStringLiteral("List index out of bounds (-1)"));
        // The window system hands the focus back to the window under the box; the offscreen
        // platform leaves that to the test.
        FileScreen->activateWindow();
    } else {
        // The program loses the focus to another application and gets it back, as the window
        // system reports it.
        QApplication::setActiveWindow(nullptr);
        QVERIFY(!FileScreen->isActiveWindow());
        QApplication::setActiveWindow(FileScreen);
    }
    QTRY_VERIFY(FileScreen->isActiveWindow());
    QTest::qWait(20);
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));
    QCOMPARE(FileScreen->Counter->text(), QStringLiteral("    2"));
    QVERIFY(FileScreen->Start->isEnabled());
}

void ScreenFlowTest::backingOutOfSettings_data() {
    QTest::addColumn<QString>("way");

    QTest::newRow("Back") << "Back";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("close box") << "close box";
}

void ScreenFlowTest::backingOutOfSettings() {
    QFETCH(QString, way);

    Activate(FileScreen);
    FileScreen->ClearLIST->click();
    FillList();
    QTest::mouseClick(FileScreen->Start, Qt::LeftButton);
    // Setting: the settings window is shown; its on-show event minimised the file selection
    // window, whose list the settings and a run still read.
    QVERIFY(Normal(AnalysisInput));
    QVERIFY(QTest::qWaitForWindowActive(AnalysisInput));
    QVERIFY(Minimised(FileScreen));
    QVERIFY(!ReviewScreen->isVisible());
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));

    if (way == u"Back") {
        QTest::mouseClick(AnalysisInput->Back, Qt::LeftButton);
    } else if (way == u"Esc") {
        Key(AnalysisInput, Qt::Key_Escape);
    } else {
        AnalysisInput->close();
    }
    // Backed out: the settings window is hidden, the file selection window stays minimised.
    QVERIFY(!AnalysisInput->isVisible());
    QVERIFY(Minimised(FileScreen));
    QCOMPARE(closing_->count(), 0);

    // The user restores the file selection window: its activation empties the list.
    FileScreen->SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(FileScreen));
    QVERIFY(Normal(FileScreen));
    QCOMPARE(Entries(), QStringList());
    QCOMPARE(FileScreen->Counter->text(), QStringLiteral("    0"));
    QVERIFY(!FileScreen->Start->isEnabled());
}

void ScreenFlowTest::ForwardToReview() {
    FillList();
    FileScreen->Start->click();
    QVERIFY(QTest::qWaitForWindowActive(AnalysisInput));
    QTest::mouseClick(AnalysisInput->Next, Qt::LeftButton);
}

void ScreenFlowTest::forwardToReview() {
    Activate(FileScreen);
    // A value entered on the settings window stays there from one pass to the next.
    AnalysisInput->Edit1->setText(QStringLiteral("2"));
    ForwardToReview();
    // Reviewing: the review window is shown and has minimised the settings window.
    QVERIFY(Normal(ReviewScreen));
    QVERIFY(Centred(ReviewScreen));
    QVERIFY(QTest::qWaitForWindowActive(ReviewScreen));
    QVERIFY(Minimised(AnalysisInput));
    QVERIFY(Minimised(FileScreen));
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));

    // EXIT is disabled until RUN, and Esc does nothing before then.
    QVERIFY(!ReviewScreen->EndProgram->isEnabled());
    Key(ReviewScreen, Qt::Key_Escape);
    QVERIFY(Normal(ReviewScreen));
    QVERIFY(Minimised(AnalysisInput));
    QVERIFY(Minimised(FileScreen));
    QCOMPARE(closing_->count(), 0);
}

void ScreenFlowTest::reviewCloseBox() {
    // Review closed: only the review window goes; the other two stay minimised.
    ReviewScreen->close();
    QVERIFY(!ReviewScreen->isVisible());
    QVERIFY(Minimised(AnalysisInput));
    QVERIFY(Minimised(FileScreen));
    QCOMPARE(closing_->count(), 0);

    // The user restores the settings window and goes on with Next.
    AnalysisInput->SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(AnalysisInput));
    QVERIFY(Normal(AnalysisInput));
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));
    AnalysisInput->Next->click();
    QVERIFY(Normal(ReviewScreen));
    QVERIFY(QTest::qWaitForWindowActive(ReviewScreen));
    QVERIFY(Minimised(AnalysisInput));
}

void ScreenFlowTest::restoringFileScreenWhileReviewing() {
    // The user restores the file selection window: the list is emptied, the later windows stay
    // as they are.
    FileScreen->SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(FileScreen));
    QCOMPARE(Entries(), QStringList());
    QVERIFY(!FileScreen->Start->isEnabled());
    QVERIFY(Normal(ReviewScreen));
    QVERIFY(Minimised(AnalysisInput));
}

void ScreenFlowTest::startOver() {
    // A new list on the file selection window, then back to the review window's Start Over.
    FillList();
    Activate(ReviewScreen);
    QTest::mouseClick(ReviewScreen->BitBtn1, Qt::LeftButton);

    QVERIFY(!ReviewScreen->isVisible());
    QVERIFY(!AnalysisInput->isVisible());
    QCOMPARE(AnalysisInput->RecordedState(), Form::State::Minimized);
    QVERIFY(Normal(FileScreen));
    QVERIFY(QTest::qWaitForWindowActive(FileScreen));
    QCOMPARE(Entries(), QStringList());
    QCOMPARE(FileScreen->Counter->text(), QStringLiteral("    0"));
    QVERIFY(!FileScreen->Start->isEnabled());
    QCOMPARE(closing_->count(), 0);
}

void ScreenFlowTest::nextStartShowsSettingsMinimised() {
    FillList();
    FileScreen->Start->click();
    // Both minimised: the settings window comes back in its recorded state, without the focus,
    // and its on-show event minimises the file selection window as usual.
    QVERIFY(Minimised(AnalysisInput));
    QVERIFY(Minimised(FileScreen));
    QVERIFY(!AnalysisInput->isActiveWindow());
    QCOMPARE(AnalysisInput->Edit1->text(), QStringLiteral("2"));
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));

    // The user restores it by hand.
    AnalysisInput->SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(AnalysisInput));
    QVERIFY(Normal(AnalysisInput));
    QVERIFY(Minimised(FileScreen));
}

void ScreenFlowTest::startWithSettingsStillShown() {
    // Back to the file selection window by hand while the settings window is still shown.
    FileScreen->SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(FileScreen));
    QCOMPARE(Entries(), QStringList());
    QVERIFY(Normal(AnalysisInput));

    // A later Start only brings the settings window to the front: no on-show event, so the
    // file selection window is not minimised.
    FillList();
    FileScreen->Start->click();
    QVERIFY(QTest::qWaitForWindowActive(AnalysisInput));
    QVERIFY(Normal(FileScreen));
    QVERIFY(Normal(AnalysisInput));
    AnalysisInput->Back->click();
}

void ScreenFlowTest::endingTheProgram_data() {
    QTest::addColumn<QString>("way");

    QTest::newRow("EXIT on the file selection window") << "EXIT";
    QTest::newRow("Esc on the file selection window") << "Esc";
    QTest::newRow("close box of the file selection window") << "close box";
    QTest::newRow("EXIT on the review window after RUN") << "review EXIT";
    QTest::newRow("Esc on the review window after RUN") << "review Esc";
}

void ScreenFlowTest::endingTheProgram() {
    QFETCH(QString, way);

    // After the case before, the windows are shown anew, as at start-up.
    if (!FileScreen->isVisible()) FileScreen->Show();
    Activate(FileScreen);
    const bool from_review = way.startsWith(u"review");
    if (from_review) {
        ForwardToReview();
        QVERIFY(QTest::qWaitForWindowActive(ReviewScreen));
        const ModalWatch watch;
        QTest::mouseClick(ReviewScreen->Run, Qt::LeftButton);
        QVERIFY(Normal(ReviewScreen));
        QVERIFY(ReviewScreen->EndProgram->isEnabled());
        // Let the run finish: ending the program during a run is the review screen's matter.
        QTRY_VERIFY_WITH_TIMEOUT(ReviewScreen->Run->isEnabled() && !ReviewScreen->RunInProgress(),
                                 10000);
        QCOMPARE(watch.Count(), 0);
    }
    const int closed_before = static_cast<int>(closing_->count());

    const Ending ending = RunUntilEnd([&] {
        if (way == u"EXIT") {
            QTest::mouseClick(FileScreen->FileScreenExit, Qt::LeftButton);
        } else if (way == u"Esc") {
            Key(FileScreen, Qt::Key_Escape);
        } else if (way == u"close box") {
            FileScreen->close();
        } else if (way == u"review EXIT") {
            QTest::mouseClick(ReviewScreen->EndProgram, Qt::LeftButton);
        } else {
            Key(ReviewScreen, Qt::Key_Escape);
        }
    });
    QVERIFY(ending.ended);
    QCOMPARE(ending.code, 0);
    QCOMPARE(closing_->count(), closed_before + 1);
    QVERIFY(!FileScreen->isVisible());
    QVERIFY(!ReviewScreen->isVisible());
    QVERIFY(!AnalysisInput->isVisible());
    QVERIFY(!ListFileForm->isVisible());
}

int main(int argc, char** argv) {
    // The program's own application object, titled as at start-up.
    kelmarin::Application app(argc, argv);
    app.SetTitle(QStringLiteral("Kelmarin"));
    application = &app;
    ScreenFlowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "screen_flow_test.moc"
