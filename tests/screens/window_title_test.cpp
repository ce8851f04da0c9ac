// SPDX-License-Identifier: GPL-3.0-or-later
// The title bars as the window system receives them. Qt adds the application's display name,
// once one is set, to every title it hands the window system, while windowTitle() and
// QWindow::title() still read as set; only the X server's record of the window shows it. So this
// suite runs on the xcb platform, under a virtual X server, and reads the _NET_WM_NAME property
// that Qt gives each window.

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "framework/handler.h"
#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"

using kelmarin::test_support::ModalWatch;

namespace {

// Compares the titles the X server holds for the program's four windows and for two message boxes
// with the expected ones. The helpers ask over Qt's own xcb connection: names become atoms, and
// the title property is read back as UTF-8. The windows are made once, before the first case, and
// the cases share them. A message box lasts only while it is open, so its title is read from
// inside a ModalWatch callback.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    // xcb hands over replies allocated with malloc, for the caller to release with free; a failed
    // request gives null, which becomes XCB_ATOM_NONE below.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The title the X server holds for `window`, as Qt gave it.
QString WindowSystemTitle(QWidget* window) {
    // Null when Qt runs on another platform; the text returned then matches no expected title, so
    // the comparison fails instead of the connection being read through null.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return QStringLiteral("(not on X)");
    xcb_connection_t* connection = x11->connection();
    // winId() makes the native window if the widget has none yet, so a form that was never shown
    // can be asked too.
    const auto id = static_cast<xcb_window_t>(window->winId());
    // The length counts 32-bit units, so 1024 reads up to 4096 bytes of title.
    const auto cookie = xcb_get_property(connection, 0, id, Atom(connection, "_NET_WM_NAME"),
                                         Atom(connection, "UTF8_STRING"), 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply) return QStringLiteral("(no title)");
    // The value has no terminating zero, hence the explicit length, which is in bytes for this
    // type. A property that is absent gives a reply of length 0 and so an empty title.
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

}  // namespace

class WindowTitleTest : public kelmarin::test_support::ScreenTestBase {
    Q_OBJECT

public:
    // The base starts no watch of its own, as messageBoxes() brings one.
    WindowTitleTest() : ScreenTestBase(Windows::BySuite, Modals::LeftToTheCases) {}

private slots:
    void initTestCase();
    void windows_data();
    void windows();
    void messageBoxes_data();
    void messageBoxes();
};

void WindowTitleTest::initTestCase() {
    // Skipping here leaves before any window is made and skips the cases as well.
    if (QGuiApplication::platformName() != u"xcb") QSKIP("needs the xcb platform and an X server");
    ScreenTestBase::initTestCase();
    OpenWindows();
}

void WindowTitleTest::windows_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::newRow("file selection") << "FileScreen"
                                    << "Kelmarin";
    QTest::newRow("settings") << "AnalysisInput"
                              << "Analysis Input";
    QTest::newRow("review") << "ReviewScreen"
                            << "Review Screen";
    QTest::newRow("viewer") << "ListFileForm"
                            << "Kelmarin File Viewer";
}

void WindowTitleTest::windows() {
    QFETCH(QString, window);
    QFETCH(QString, title);
    QWidget* shown = nullptr;
    for (QWidget* form :
         std::initializer_list<QWidget*>{&Files(), &Settings(), &Review(), &Viewer()}) {
        if (form->objectName() == window) shown = form;
    }
    QVERIFY(shown != nullptr);
    // Checked first, so that a failure of the next line alone means the title changed on its way
    // to the X server.
    QCOMPARE(shown->windowTitle(), title);
    QCOMPARE(WindowSystemTitle(shown), title);
}

void WindowTitleTest::messageBoxes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    QTest::newRow("omit warning") << "omit"
                                  << "Error";
    QTest::newRow("error box") << "error"
                               << "Kelmarin";
}

void WindowTitleTest::messageBoxes() {
    QFETCH(QString, box);
    QFETCH(QString, title);
    QStringList titles;
    // The title is read before the box is closed, while its native window still exists.
    const ModalWatch watch([&](QWidget* window) {
        titles << WindowSystemTitle(window);
        kelmarin::test_support::CloseModal(window);
    });
    if (box == u"omit") {
        // Nothing is clicked: the box has to open and close within these calls, because the titles
        // are compared straight after.
        Edit1(Settings())->setText(QStringLiteral("3"));
        Edit14(Settings())->setText(QStringLiteral("3"));
    } else {
        kelmarin::RunHandler([] { throw std::runtime_error("Cannot open file scan7"); });
    }
    // Comparing whole lists also fails when no box appeared or when a second one followed.
    QCOMPARE(titles, QStringList{title});
}

KELMARIN_SCREEN_TEST_MAIN(WindowTitleTest)
#include "window_title_test.moc"
