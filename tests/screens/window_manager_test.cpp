// SPDX-License-Identifier: GPL-3.0-or-later
// The flow's window states in a real X session: a virtual X server with a window manager
// (openbox), the windows restored and activated through the window manager as a task bar does
// (xdotool windowactivate), not by the program's own calls. Only there does a window come back
// from minimised the way a user brings it back, with the window manager's events in the order
// it sends them.
//
// Every wait is for a state the X server or Qt reports, polled and bounded by HangBoundMs.

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/next_screen.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/temp_dir.h"

using kelmarin::Form;
using kelmarin::test_support::HangBoundMs;

namespace {

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

xcb_atom_t Atom(const char* name) {
    const auto cookie =
        xcb_intern_atom(Connection(), 0, static_cast<uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(Connection(), cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of property `name` of `window`, as the X server holds them now.
std::vector<uint32_t> Property(xcb_window_t window, const char* name) {
    const auto cookie =
        xcb_get_property(Connection(), 0, window, Atom(name), XCB_ATOM_ANY, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(Connection(), cookie, nullptr), &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

xcb_window_t Root() {
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

bool WindowManagerRunning() {
    return !Property(Root(), "_NET_SUPPORTING_WM_CHECK").empty();
}

xcb_window_t Id(const QWidget* window) {
    return static_cast<xcb_window_t>(window->winId());
}

// Minimised as the window manager holds it: iconic in WM_STATE.
bool Iconic(const QWidget* window) {
    constexpr uint32_t IconicState = 3;
    const std::vector<uint32_t> state = Property(Id(window), "WM_STATE");
    return !state.empty() && state.front() == IconicState;
}

// Shown in the normal state as the window manager holds it and as Qt sees it, and active.
bool ShownNormalAndActive(const QWidget* window) {
    constexpr uint32_t NormalState = 1;
    const std::vector<uint32_t> state = Property(Id(window), "WM_STATE");
    return window->isVisible() && !window->isMinimized() && window->isActiveWindow() &&
           !state.empty() && state.front() == NormalState;
}

bool ShownMinimised(const QWidget* window) {
    return window->isVisible() && window->isMinimized() && Iconic(window);
}

}  // namespace

class WindowManagerTest : public kelmarin::test_support::ScreenTestBase {
    Q_OBJECT

public:
    // Each case makes the windows in the suite's directory.
    WindowManagerTest() : ScreenTestBase(Windows::BySuite, Modals::LeftToTheCases) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void settingsAfterStartOver_data();
    void settingsAfterStartOver();

private:
    // Activates `window` as a task bar does: asks the window manager, and waits until it says
    // the window is active.
    void ActivateThroughWindowManager(const QWidget* window);
    void AddAllAndNext();

    QProcess window_manager_;
};

void WindowManagerTest::initTestCase() {
    if (QGuiApplication::platformName() != u"xcb") QSKIP("needs the xcb platform and an X server");
    ScreenTestBase::initTestCase();
    QVERIFY2(!WindowManagerRunning(), "the X server must be the suite's own");
    window_manager_.setProcessChannelMode(QProcess::ForwardedChannels);
    window_manager_.start(QStringLiteral("openbox"), {});
    QVERIFY2(window_manager_.waitForStarted(HangBoundMs), "openbox does not start");
    QTRY_VERIFY_WITH_TIMEOUT(WindowManagerRunning(), HangBoundMs);
    Directory().Write("a.txt", "a\n");
    Directory().Write("b.txt", "b\n");
}

void WindowManagerTest::cleanupTestCase() {
    window_manager_.terminate();
    window_manager_.waitForFinished(HangBoundMs);
    ScreenTestBase::cleanupTestCase();
}

void WindowManagerTest::init() {
    ScreenTestBase::init();
    OpenWindows(QString::fromStdString(Directory().str()));
    Files().Show();
    QTRY_VERIFY_WITH_TIMEOUT(ShownNormalAndActive(&Files()), HangBoundMs);
}

void WindowManagerTest::cleanup() {
    CloseWindows();
    ScreenTestBase::cleanup();
}

void WindowManagerTest::ActivateThroughWindowManager(const QWidget* window) {
    QProcess xdotool;
    xdotool.setProcessChannelMode(QProcess::ForwardedChannels);
    // --sync returns once the window manager reports the window active; meanwhile this thread
    // must answer the window manager's focus request, so it runs the event loop.
    xdotool.start(
        QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(Id(window))});
    QVERIFY2(xdotool.waitForStarted(HangBoundMs), "xdotool does not start");
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, HangBoundMs);
    QCOMPARE(xdotool.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(ShownNormalAndActive(window), HangBoundMs);
}

void WindowManagerTest::AddAllAndNext() {
    Button1(Files())->click();
    QVERIFY(Start(Files())->isEnabled());
    Start(Files())->click();
}

void WindowManagerTest::settingsAfterStartOver_data() {
    QTest::addColumn<bool>("restoredByHand");
    QTest::addColumn<Form::State>("expected");
    QTest::newRow("restored from the task bar, then the review activated")
        << true << Form::State::Normal;
    QTest::newRow("left minimised") << false << Form::State::Minimized;
}

// To the review screen, which minimises the settings window; the user perhaps restores it from
// the task bar, then comes back to the review screen; Start Over, Add All Files, Next.
void WindowManagerTest::settingsAfterStartOver() {
    QFETCH(bool, restoredByHand);
    QFETCH(Form::State, expected);

    AddAllAndNext();
    QTRY_VERIFY_WITH_TIMEOUT(ShownNormalAndActive(&Settings()), HangBoundMs);
    Next(Settings())->click();
    QTRY_VERIFY_WITH_TIMEOUT(ShownNormalAndActive(&Review()), HangBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(ShownMinimised(&Settings()), HangBoundMs);
    if (restoredByHand) {
        ActivateThroughWindowManager(&Settings());
        QCOMPARE(Settings().RecordedState(), Form::State::Normal);
    }
    ActivateThroughWindowManager(&Review());

    BitBtn1(Review())->click();
    QTRY_VERIFY_WITH_TIMEOUT(ShownNormalAndActive(&Files()), HangBoundMs);
    QVERIFY(!Settings().isVisible());
    QCOMPARE(Settings().RecordedState(), expected);

    AddAllAndNext();
    if (expected == Form::State::Normal) {
        QTRY_VERIFY_WITH_TIMEOUT(ShownNormalAndActive(&Settings()), HangBoundMs);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(ShownMinimised(&Settings()), HangBoundMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(ShownMinimised(&Files()), HangBoundMs);
}

KELMARIN_SCREEN_TEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
