// SPDX-License-Identifier: GPL-3.0-or-later
// The application's error box: the text it shows (a full stop after a last character with a
// higher code than "."), and how an error raised in a handler reaches it: the handler ends
// there, what it did before stays done, and nothing escapes into the event loop.

#include <QPushButton>
#include <QStringList>
#include <QtTest>
#include <stdexcept>

#include "framework/application.h"
#include "framework/error_box.h"
#include "framework/handler.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_suite.h"

using kelmarin::test_support::BoxSeen;
using kelmarin::test_support::ModalWatch;

namespace {

// Tests the error box on two levels. Tables of messages go straight through the text functions,
// which add the full stop and the break points; then handlers that throw are run, directly or
// through a button's click, and the box they cause is compared with what was expected. Raise is
// the usual source of those errors. A ModalWatch has to exist before the handler runs, because the
// box opens and closes within that call and the watch's record is what is left to check.
enum class Raised { RuntimeError, OutOfRange, InvalidArgument };

// Raises `message` as the given kind of error unless `message` is empty.
void Raise(Raised kind, const QString& message) {
    // An empty message lets the calling handler run on to its end, so ButtonClick would then
    // record both steps.
    if (message.isEmpty()) return;
    // toStdString encodes as UTF-8, so a name such as "Größe" comes back intact only if the text
    // of what() is decoded as UTF-8 too.
    const std::string what = message.toStdString();
    // The three kinds share no base below std::exception: runtime_error stands apart from
    // out_of_range and invalid_argument, which are logic errors.
    switch (kind) {
        case Raised::RuntimeError:
            throw std::runtime_error(what);
        case Raised::OutOfRange:
            throw std::out_of_range(what);
        case Raised::InvalidArgument:
            throw std::invalid_argument(what);
    }
}

// A window's handler, bound to a button the way the screens bind theirs.
class Screen : public QObject {
public:
    QStringList done;
    // Not owned; kept only so that a test can compare it with the button that was clicked.
    QObject* sender = nullptr;
    QString message = QStringLiteral("Cannot open file scan7");

    // Leaves a trace on both sides of the throw: "first" alone in done means the error cut the
    // handler short.
    void ButtonClick(QObject* from) {
        sender = from;
        done << QStringLiteral("first");
        Raise(Raised::RuntimeError, message);
        done << QStringLiteral("second");
    }
};

}  // namespace

// Lets a Raised value travel in a QVariant, which addColumn and QFETCH need. It must stand at
// global scope, after the enum and before its first use as a column.
Q_DECLARE_METATYPE(Raised)

class ErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the one of the same name ending in _data: that one fills the
    // table, and the test then runs once for every row.
    void text_data();
    void text();
    void breakableText_data();
    void breakableText();
    void handlerError_data();
    void handlerError();
    void boundHandlerError();
    void unknownErrorStillShowsTheBox();
};

void ErrorBoxTest::text_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Cannot open file scan"
                            << "Cannot open file scan.";
    QTest::newRow("digit") << "Cannot open file scan7"
                           << "Cannot open file scan7.";
    QTest::newRow("colon") << "Reason:"
                           << "Reason:.";
    QTest::newRow("semicolon") << "a;"
                               << "a;.";
    QTest::newRow("question mark") << "Why?"
                                   << "Why?.";
    QTest::newRow("closing bracket") << "index [3]"
                                     << "index [3].";
    // "/" is U+002F and "." is U+002E, so this row and the hyphen row (U+002D) pin the comparison
    // from both sides.
    QTest::newRow("slash, just above the full stop") << "dir/"
                                                     << "dir/.";
    QTest::newRow("closing parenthesis") << "List index out of bounds (-1)"
                                         << "List index out of bounds (-1)";
    QTest::newRow("exclamation mark") << "Stop!"
                                      << "Stop!";
    // An equal code is not a higher one, so no second full stop is added.
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("hyphen, just below the full stop") << "a-"
                                                      << "a-";
    QTest::newRow("comma") << "a,"
                           << "a,";
    QTest::newRow("apostrophe") << "'x'"
                                << "'x'";
    QTest::newRow("blank") << "Trailing blank "
                           << "Trailing blank ";
    // The line feed itself counts as the last character. If the text were trimmed first, the "s"
    // before it would earn a full stop.
    QTest::newRow("line feed") << "two\nlines\n"
                               << "two\nlines\n";
    // There is no last character to look at here, and the text must stay empty.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("single letter") << "x"
                                   << "x.";
    QTest::newRow("single full stop") << "."
                                      << ".";
    QTest::newRow("accented letter") << "Cannot open file café"
                                     << "Cannot open file café.";
    QTest::newRow("non-Latin letter") << "ファイル"
                                      << "ファイル.";
    // This character takes two UTF-16 units in a QString, so the last unit is the second half of a
    // pair. The full stop must follow the whole pair.
    QTest::newRow("character outside the basic plane")
        << QString::fromUtf8("scan \xF0\x9F\x98\x80")
        << QString::fromUtf8("scan \xF0\x9F\x98\x80.");
}

void ErrorBoxTest::text() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(kelmarin::ErrorBoxText(message), shown);
}

void ErrorBoxTest::breakableText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The zero width space marks a place where a line may break without showing anything there.
    const QString z(QChar(0x200b));
    // "/x/y" is exactly 4 characters, so it gets no break, not even after its slashes.
    QTest::newRow("words that fit a line") << "at /x/y  b\n"
                                           << "at /x/y  b\n";
    // The word is broken after each slash and after 4 characters without one: "/", "aaaa", "aa/",
    // "b/", "c". The short "at" and the line feed are untouched.
    QTest::newRow("long path") << "at /" + QString(6, u'a') + "/b/c\n"
                               << "at /" + z + QString(4, u'a') + z + "aa/" + z + "b/" + z + "c\n";
    // Without slashes only the length counts: 9 letters become 4, 4 and 1.
    QTest::newRow("long name") << QString(9, u'n')
                               << QString(4, u'n') + z + QString(4, u'n') + z + "n";
    // Counted in UTF-16 units, a break after the fourth would fall between the two halves of the
    // character, so it is expected after the pair instead.
    QTest::newRow("character outside the basic plane kept whole")
        << QString::fromUtf8("nnn\xF0\x9F\x98\x80n")
        << QString::fromUtf8("nnn\xF0\x9F\x98\x80") + z + "n";
}

// A word longer than a line of 4 characters is broken; the blanks stay as they were.
void ErrorBoxTest::breakableText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(kelmarin::BreakableText(text, 4), shown);
}

void ErrorBoxTest::handlerError_data() {
    QTest::addColumn<Raised>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("cannot open") << Raised::RuntimeError << "Cannot open file scan7"
                                 << "Cannot open file scan7.";
    QTest::newRow("list index") << Raised::OutOfRange << "List index out of bounds (-1)"
                                << "List index out of bounds (-1)";
    QTest::newRow("conversion") << Raised::InvalidArgument << "'abc' is not a valid integer value"
                                << "'abc' is not a valid integer value.";
    QTest::newRow("capacity") << Raised::RuntimeError << "Text exceeds memo capacity"
                              << "Text exceeds memo capacity.";
    QTest::newRow("non-ASCII name") << Raised::RuntimeError << "Cannot open file Größe"
                                    << "Cannot open file Größe.";
}

void ErrorBoxTest::handlerError() {
    QFETCH(Raised, kind);
    QFETCH(QString, message);
    QFETCH(QString, shown);

    QStringList done;
    {
        const ModalWatch watch;
        // The lambda's error must be caught inside RunHandler; if it came out, the checks below
        // would not be reached.
        kelmarin::RunHandler([&] {
            done << QStringLiteral("before");
            Raise(kind, message);
            done << QStringLiteral("after");
        });
        QCOMPARE(watch.Count(), 1);
        // A failed QCOMPARE leaves the function, so front() is reached only when a box was
        // recorded.
        QCOMPARE(watch.Boxes().size(), 1);
        const BoxSeen& box = watch.Boxes().front();
        QCOMPARE(box.title, QStringLiteral("Kelmarin"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.buttonCount, 1);
        QVERIFY(box.modal);
        QCOMPARE(box.text, shown);
    }
    // The handler ended where the error was raised; what it did before stays done.
    QCOMPARE(done, QStringList{QStringLiteral("before")});
    // The box must be gone by the time RunHandler has returned, leaving no modal window behind.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void ErrorBoxTest::boundHandlerError() {
    QPushButton button(QStringLiteral("Go"));
    Screen screen;
    kelmarin::Bind(&button, &QPushButton::clicked, &screen, &Screen::ButtonClick);

    // One watch spans both clicks, so its boxes add up: one after the first click, two after the
    // second.
    const ModalWatch watch;
    button.click();  // returns normally: the error stays inside the handler
    QCOMPARE(screen.done, QStringList{QStringLiteral("first")});
    QCOMPARE(screen.sender, &button);
    QCOMPARE(watch.Boxes().size(), 1);
    QCOMPARE(watch.Boxes().front().title, QStringLiteral("Kelmarin"));
    QCOMPARE(watch.Boxes().front().text, QStringLiteral("Cannot open file scan7."));

    // The next click runs the handler again from its start.
    screen.message = QStringLiteral("Stop!");
    button.click();
    QCOMPARE(screen.done, (QStringList{QStringLiteral("first"), QStringLiteral("first")}));
    QCOMPARE(watch.Boxes().size(), 2);
    QCOMPARE(watch.Boxes().back().text, QStringLiteral("Stop!"));
}

void ErrorBoxTest::unknownErrorStillShowsTheBox() {
    // An error that is not a standard exception carries no text of its own; it still ends the
    // handler and is shown in the same box.
    QStringList done;
    const ModalWatch watch;
    kelmarin::RunHandler([&] {
        done << QStringLiteral("before");
        // The condition holds, since "before" was just added. An int does not derive from
        // std::exception, so a handler for that type alone would miss it.
        if (!done.isEmpty()) throw 42;
        done << QStringLiteral("after");
    });
    QCOMPARE(done, QStringList{QStringLiteral("before")});
    QCOMPARE(watch.Boxes().size(), 1);
    QCOMPARE(watch.Boxes().front().title, QStringLiteral("Kelmarin"));
    QCOMPARE(watch.Boxes().front().icon, QMessageBox::Critical);
    QCOMPARE(watch.Boxes().front().buttonCount, 1);
}

KELMARIN_SCREEN_TEST_MAIN(ErrorBoxTest)

#include "error_box_test.moc"
