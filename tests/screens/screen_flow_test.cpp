// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "screens/last_screen.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/temp_dir.h"

using kelmarin::Form;
using kelmarin::test_support::HangBoundMs;
using kelmarin::test_support::ModalWatch;

namespace {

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

// A key pressed while `window` has the keyboard: it goes to the control with the focus first.
void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// Runs the program's message loop, which shows `main_form` first, with `action` as its first
// event, until the application is told to end.
kelmarin::test_support::LoopEnd RunUntilEnd(Form& main_form, const std::function<void()>& action) {
    return kelmarin::test_support::RunUntilEnd(
        [&main_form] { return kelmarin::test_support::SuiteApplication().Run(main_form); }, action);
}

}  // namespace

class ScreenFlowTest : public kelmarin::test_support::ScreenTestBase {
    Q_OBJECT

public:
    ScreenFlowTest() : ScreenTestBase(Windows::BySuite, Modals::LeftToTheCases) {}

private slots:
    void initTestCase();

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
    void settingsRestoredByHandComeBackNormal_data();
    void settingsRestoredByHandComeBackNormal();
    void endingTheProgram_data();
    void endingTheProgram();

private:
    QStringList Entries() const { return Files().ChosenNames(); }
    // Fills the list with the fixture's two files; Start is then enabled.
    void FillList();
    void Activate(QWidget* window);
    // From the file selection window, with a list, to the review window.
    void ForwardToReview();

    std::optional<QSignalSpy> closing_;
};

void ScreenFlowTest::initTestCase() {
    Directory().Write("first.txt", "first file\r\n");
    Directory().Write("second.txt", "second file\r\n");
    ScreenTestBase::initTestCase();
    OpenWindows();
    closing_.emplace(&Files(), &Form::OnClose);
}

void ScreenFlowTest::FillList() {
    // Only the two files: a run before left its reports beside them.
    for (const auto& entry : std::filesystem::directory_iterator(Directory().path())) {
        const auto name = entry.path().filename();
        if (name != "first.txt" && name != "second.txt") std::filesystem::remove(entry.path());
    }
    DirectoryListBox1(Files())->SetDirectory(QString::fromStdString(Directory().str()));
    Button1(Files())->click();
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));
    QVERIFY(Start(Files())->isEnabled());
}

void ScreenFlowTest::Activate(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window, HangBoundMs));
}

void ScreenFlowTest::startUp() {
    // Created hidden, the main window first; nothing has emptied the list yet.
    QVERIFY(Files().IsMainForm());
    for (const QWidget* window :
         std::initializer_list<const QWidget*>{&Files(), &Review(), &Viewer(), &Settings()}) {
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }
    QCOMPARE(Counter(Files())->text(), QString());

    // The message loop shows the main window; its first focus empties the list.
    bool active = false;
    QString counter;
    bool start_enabled = true;
    const kelmarin::test_support::LoopEnd ending = RunUntilEnd(Files(), [&] {
        active = QTest::qWaitForWindowActive(&Files(), HangBoundMs);
        counter = Counter(Files())->text();
        start_enabled = Start(Files())->isEnabled();
        kelmarin::Application::Terminate();
    });
    QVERIFY(ending.ended);
    QCOMPARE(ending.code, 0);
    QVERIFY(active);
    QCOMPARE(counter, QStringLiteral("    0"));
    QVERIFY(!start_enabled);
    QVERIFY(Normal(&Files()));
    QVERIFY(!Review().isVisible());
    QVERIFY(!Settings().isVisible());
    QVERIFY(!Viewer().isVisible());
}

void ScreenFlowTest::windowsCentredThenWhereTheyWere() {
    QVERIFY(Centred(&Files()));
    Activate(&Files());
    FillList();
    Start(Files())->click();
    QVERIFY(QTest::qWaitForWindowActive(&Settings(), HangBoundMs));
    QVERIFY(Centred(&Settings()));

    // Moved, closed and shown again: where it was.
    Settings().move(30, 40);
    const QPoint placed = Settings().pos();
    Back(Settings())->click();
    Files().SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
    FillList();
    Start(Files())->click();
    QVERIFY(QTest::qWaitForWindowActive(&Settings(), HangBoundMs));
    QCOMPARE(Settings().pos(), placed);

    Back(Settings())->click();
    Files().SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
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

    Activate(&Files());
    ClearLIST(Files())->click();
    if (withList) FillList();
    const QString directory = DirectoryListBox1(Files())->Directory();
    auto* control = Files().findChild<QWidget*>(focus);
    QVERIFY(control != nullptr);
    if (control == DirectoryListBox1(Files())) {
        auto* directories = DirectoryListBox1(Files());
        const QListWidgetItem* parent = directories->item(directories->currentRow() - 1);
        QTest::mouseClick(directories->viewport(), Qt::LeftButton, {},
                          directories->visualItemRect(parent).center());
    }
    control->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), control, HangBoundMs);

    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    Key(&Files(), key, modifiers);
    const bool shown = Settings().isVisible();
    const bool minimised = Minimised(&Files());
    const QStringList entries = Entries();
    const bool opened = DirectoryListBox1(Files())->Directory() != directory;

    // Back out and come back, for the next case.
    DirectoryListBox1(Files())->SetDirectory(directory);
    if (shown) {
        Back(Settings())->click();
        Files().SetNormalState();
        QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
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

    Activate(&Files());
    ClearLIST(Files())->click();
    FillList();
    QWidget* files = FileListBox1(Files())->viewport();

    bool viewer_centred = false;
    const ModalWatch watch([&](QWidget* window) {
        if (window == &Viewer()) viewer_centred = Centred(&Viewer());
        kelmarin::test_support::CloseModal(window);
    });
    if (event == u"viewer") {
        const QPoint at =
            FileListBox1(Files())->visualItemRect(FileListBox1(Files())->item(0)).center();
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
        Files().activateWindow();
    } else {
        // The program loses the focus to another application and gets it back, as the window
        // system reports it.
        QApplication::setActiveWindow(nullptr);
        QVERIFY(!Files().isActiveWindow());
        QApplication::setActiveWindow(&Files());
    }
    QTRY_VERIFY_WITH_TIMEOUT(Files().isActiveWindow(), HangBoundMs);
    QCoreApplication::processEvents();
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));
    QCOMPARE(Counter(Files())->text(), QStringLiteral("    2"));
    QVERIFY(Start(Files())->isEnabled());
}

void ScreenFlowTest::backingOutOfSettings_data() {
    QTest::addColumn<QString>("way");

    QTest::newRow("Back") << "Back";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("close box") << "close box";
}

void ScreenFlowTest::backingOutOfSettings() {
    QFETCH(QString, way);

    Activate(&Files());
    ClearLIST(Files())->click();
    FillList();
    QTest::mouseClick(Start(Files()), Qt::LeftButton);
    // Setting: the settings window is shown; its on-show event minimised the file selection
    // window, whose list the settings and a run still read.
    QVERIFY(Normal(&Settings()));
    QVERIFY(QTest::qWaitForWindowActive(&Settings(), HangBoundMs));
    QVERIFY(Minimised(&Files()));
    QVERIFY(!Review().isVisible());
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));

    if (way == u"Back") {
        QTest::mouseClick(Back(Settings()), Qt::LeftButton);
    } else if (way == u"Esc") {
        Key(&Settings(), Qt::Key_Escape);
    } else {
        Settings().close();
    }
    // Backed out: the settings window is hidden, the file selection window stays minimised.
    QVERIFY(!Settings().isVisible());
    QVERIFY(Minimised(&Files()));
    QCOMPARE(closing_->count(), 0);

    // The user restores the file selection window: its activation empties the list.
    Files().SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
    QVERIFY(Normal(&Files()));
    QCOMPARE(Entries(), QStringList());
    QCOMPARE(Counter(Files())->text(), QStringLiteral("    0"));
    QVERIFY(!Start(Files())->isEnabled());
}

void ScreenFlowTest::ForwardToReview() {
    FillList();
    Start(Files())->click();
    QVERIFY(QTest::qWaitForWindowActive(&Settings(), HangBoundMs));
    QTest::mouseClick(Next(Settings()), Qt::LeftButton);
}

void ScreenFlowTest::forwardToReview() {
    Activate(&Files());
    // A value entered on the settings window stays there from one pass to the next.
    Edit1(Settings())->setText(QStringLiteral("2"));
    ForwardToReview();
    // Reviewing: the review window is shown and has minimised the settings window.
    QVERIFY(Normal(&Review()));
    QVERIFY(Centred(&Review()));
    QVERIFY(QTest::qWaitForWindowActive(&Review(), HangBoundMs));
    QVERIFY(Minimised(&Settings()));
    QVERIFY(Minimised(&Files()));
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));

    // EXIT is disabled until RUN, and Esc does nothing before then.
    QVERIFY(!EndProgram(Review())->isEnabled());
    Key(&Review(), Qt::Key_Escape);
    QVERIFY(Normal(&Review()));
    QVERIFY(Minimised(&Settings()));
    QVERIFY(Minimised(&Files()));
    QCOMPARE(closing_->count(), 0);
}

void ScreenFlowTest::reviewCloseBox() {
    // Review closed: only the review window goes; the other two stay minimised.
    Review().close();
    QVERIFY(!Review().isVisible());
    QVERIFY(Minimised(&Settings()));
    QVERIFY(Minimised(&Files()));
    QCOMPARE(closing_->count(), 0);

    // The user restores the settings window and goes on with Next.
    Settings().SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(&Settings(), HangBoundMs));
    QVERIFY(Normal(&Settings()));
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));
    Next(Settings())->click();
    QVERIFY(Normal(&Review()));
    QVERIFY(QTest::qWaitForWindowActive(&Review(), HangBoundMs));
    QVERIFY(Minimised(&Settings()));
}

void ScreenFlowTest::restoringFileScreenWhileReviewing() {
    // The user restores the file selection window: the list is emptied, the later windows stay
    // as they are.
    Files().SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
    QCOMPARE(Entries(), QStringList());
    QVERIFY(!Start(Files())->isEnabled());
    QVERIFY(Normal(&Review()));
    QVERIFY(Minimised(&Settings()));
}

void ScreenFlowTest::startOver() {
    // A new list on the file selection window, then back to the review window's Start Over.
    FillList();
    Activate(&Review());
    QTest::mouseClick(BitBtn1(Review()), Qt::LeftButton);

    QVERIFY(!Review().isVisible());
    QVERIFY(!Settings().isVisible());
    QCOMPARE(Settings().RecordedState(), Form::State::Minimized);
    QVERIFY(Normal(&Files()));
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
    QCOMPARE(Entries(), QStringList());
    QCOMPARE(Counter(Files())->text(), QStringLiteral("    0"));
    QVERIFY(!Start(Files())->isEnabled());
    QCOMPARE(closing_->count(), 0);
}

void ScreenFlowTest::nextStartShowsSettingsMinimised() {
    FillList();
    Start(Files())->click();
    // Both minimised: the settings window comes back in its recorded state, without the focus,
    // and its on-show event minimises the file selection window as usual.
    QVERIFY(Minimised(&Settings()));
    QVERIFY(Minimised(&Files()));
    QVERIFY(!Settings().isActiveWindow());
    QCOMPARE(Edit1(Settings())->text(), QStringLiteral("2"));
    QCOMPARE(Entries(), (QStringList{"first.txt", "second.txt"}));

    // The user restores it by hand.
    Settings().SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(&Settings(), HangBoundMs));
    QVERIFY(Normal(&Settings()));
    QVERIFY(Minimised(&Files()));
}

void ScreenFlowTest::startWithSettingsStillShown() {
    // Back to the file selection window by hand while the settings window is still shown.
    Files().SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
    QCOMPARE(Entries(), QStringList());
    QVERIFY(Normal(&Settings()));

    // A later Start only brings the settings window to the front: no on-show event, so the
    // file selection window is not minimised.
    FillList();
    Start(Files())->click();
    QVERIFY(QTest::qWaitForWindowActive(&Settings(), HangBoundMs));
    QVERIFY(Normal(&Files()));
    QVERIFY(Normal(&Settings()));
    Back(Settings())->click();
}

void ScreenFlowTest::settingsRestoredByHandComeBackNormal_data() {
    QTest::addColumn<bool>("stateReported");

    QTest::newRow("the window system reports the restored state") << true;
    // As X without a window manager does: the window only takes the focus.
    QTest::newRow("the window system only gives the window the focus") << false;
}

// The user restores the settings window that the review window minimised, then presses Start
// Over: the settings window is recorded as the user left it, and the next Start shows it normal.
void ScreenFlowTest::settingsRestoredByHandComeBackNormal() {
    QFETCH(bool, stateReported);

    Activate(&Files());
    ForwardToReview();
    QVERIFY(QTest::qWaitForWindowActive(&Review(), HangBoundMs));
    QVERIFY(Minimised(&Settings()));
    if (stateReported) Settings().windowHandle()->showNormal();
    Activate(&Settings());
    QCOMPARE(Settings().RecordedState(), Form::State::Normal);

    Activate(&Review());
    QTest::mouseClick(BitBtn1(Review()), Qt::LeftButton);
    QVERIFY(!Settings().isVisible());
    QCOMPARE(Settings().RecordedState(), Form::State::Normal);
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));

    FillList();
    Start(Files())->click();
    QVERIFY(Normal(&Settings()));
    QVERIFY(QTest::qWaitForWindowActive(&Settings(), HangBoundMs));
    QVERIFY(Minimised(&Files()));

    Back(Settings())->click();
    Files().SetNormalState();
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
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
    if (!Files().isVisible()) Files().Show();
    Activate(&Files());
    const bool from_review = way.startsWith(u"review");
    if (from_review) {
        ForwardToReview();
        QVERIFY(QTest::qWaitForWindowActive(&Review(), HangBoundMs));
        const ModalWatch watch;
        QTest::mouseClick(Run(Review()), Qt::LeftButton);
        QVERIFY(Normal(&Review()));
        QVERIFY(EndProgram(Review())->isEnabled());
        // Let the run finish: ending the program during a run is the review screen's matter.
        QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
        QVERIFY(Run(Review())->isEnabled());
        // The one box after Job Complete: the two files, neither a scan, form a flagged sample.
        QCOMPARE(watch.Count(), 1);
    }
    const int closed_before = static_cast<int>(closing_->count());

    const kelmarin::test_support::LoopEnd ending = RunUntilEnd(Files(), [&] {
        if (way == u"EXIT") {
            QTest::mouseClick(FileScreenExit(Files()), Qt::LeftButton);
        } else if (way == u"Esc") {
            Key(&Files(), Qt::Key_Escape);
        } else if (way == u"close box") {
            Files().close();
        } else if (way == u"review EXIT") {
            QTest::mouseClick(EndProgram(Review()), Qt::LeftButton);
        } else {
            Key(&Review(), Qt::Key_Escape);
        }
    });
    QVERIFY(ending.ended);
    QCOMPARE(ending.code, 0);
    QCOMPARE(closing_->count(), closed_before + 1);
    QVERIFY(!Files().isVisible());
    QVERIFY(!Review().isVisible());
    QVERIFY(!Settings().isVisible());
    QVERIFY(!Viewer().isVisible());
}

KELMARIN_SCREEN_TEST_MAIN(ScreenFlowTest)

#include "screen_flow_test.moc"
