// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis settings screen: the checks its change handlers make as the user types, and what
// Next checks, in which order, and writes onto the review screen.

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/next_screen.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using test_support::BoxSeen;

namespace {

// The text doubles as a switch: omitCheckWarnsWhenNotBelowReplicates compares its expected text
// with this one to decide which title and icon the box must have.
const QString OmitWarning =
    QStringLiteral("Number of scans to ignore MUST be less than the number of replicates.");

// The text is quoted as typed, so an emptied field gives "'' is not a valid integer value." with
// nothing between the quotes.
QString IntegerError(const QString& text) {
    // The error box adds a full stop after the closing word.
    return QStringLiteral("'%1' is not a valid integer value.").arg(text);
}

// What a screen reader is told a control is called.
QString AccessibleName(QWidget* control) {
    // Qt keeps ownership of the interface it returns, so nothing is deleted here. The control must
    // have an interface, since the pointer is used without a check.
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}

QString FloatError(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value.").arg(text);
}

}  // namespace

// Drives the settings screen through its real controls. init() chooses two files and clicks Start,
// so each case begins with the settings screen open and no box pending. A case then changes
// fields, which runs their change handlers, and may click Next, which either raises one error box
// or fills the labels and the list of the review screen. Raised boxes collect in Boxes(), and
// Take() empties it, so a case has to drain boxes it does not want before the step it measures.
class SettingsScreenTest : public test_support::ScreenTestBase {
    Q_OBJECT

private slots:
    void init();

    void replicateBoxKeepsAtMostTwenty_data();
    void replicateBoxKeepsAtMostTwenty();
    void omitCheckWarnsWhenNotBelowReplicates_data();
    void omitCheckWarnsWhenNotBelowReplicates();
    void omitCheckIsNotRepeatedByReplicateChangeOrNext();
    void choosingNoneSetsHalfWidthToZero();
    void typedSmoothingStaysOutOfTheList_data();
    void typedSmoothingStaysOutOfTheList();
    void nextChecksThenFillsReviewScreen_data();
    void nextChecksThenFillsReviewScreen();
    void twoPassesAppendBothFileLists();

private:
    // Everything on the settings screen the user can set, to show that a handler left it alone.
    QStringList SettingsState() const;
    QStringList ReviewList() const;
    // Puts `names` (files of a fresh directory) into the file selection screen's list, in that
    // order, by dropping them from its file list.
    void ChooseFiles(const QStringList& names);
};

// This hides the base class's init(), so it has to call that one itself, and first. Qt Test runs
// it before each data row, not once per test function, and skips the row when a check in here
// fails.
void SettingsScreenTest::init() {
    ScreenTestBase::init();
    // The files have to exist before the directory is set and ChooseFiles looks their names up in
    // the file list.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) Directory().Write(name, "not a scan\n");
    DirectoryListBox1(Files())->SetDirectory(QString::fromStdString(Directory().str()));
    // The names are out of alphabetical order on purpose of the later comparison: a review list of
    // "b.txt", "a.txt" shows that the chosen order is kept and not sorted.
    ChooseFiles({QStringLiteral("b.txt"), QStringLiteral("a.txt")});
    Start(Files())->click();
    QVERIFY(Settings().isVisible());
    // Start-up must leave no box behind, or the first Take() in a case would count it as that
    // case's own.
    QVERIFY(Boxes().Take().isEmpty());
}

// Builds one "name=value" string per control, so a failed comparison names the control that
// changed.
QStringList SettingsScreenTest::SettingsState() const {
    QStringList state;
    for (const QLineEdit* edit : Settings().findChildren<QLineEdit*>()) {
        // An editable combo box owns an inner line edit, which findChildren also returns. It is
        // skipped here because the combo box is recorded on its own below.
        if (edit->parent() != ComboBox1(Settings()))
            state << edit->objectName() + "=" + edit->text();
    }
    // Index and text are both kept because typed text can differ from the selected item. With the
    // second item selected the entry reads "ComboBox1=1/moving average".
    state << "ComboBox1=" + QString::number(ComboBox1(Settings())->currentIndex()) + "/" +
                 ComboBox1(Settings())->currentText();
    state << "CheckBox7=" + QString::number(CheckBox7(Settings())->isChecked());
    return state;
}

QStringList SettingsScreenTest::ReviewList() const {
    QStringList names;
    for (int i = 0; i < ListBox1(Review())->count(); ++i)
        names << ListBox1(Review())->item(i)->text();
    return names;
}

// Selects each name in the file list and then emits the target list's drop signal with that list
// as the source, so no mouse movement is needed. The target must be empty on entry, because the
// last check compares its whole content with the names.
void SettingsScreenTest::ChooseFiles(const QStringList& names) {
    FileListBox* files = FileListBox1(Files());
    for (const QString& name : names) {
        const auto found = files->findItems(name, Qt::MatchExactly);
        // Exactly one match is required before front() is used; on a failure QCOMPARE leaves this
        // helper, though not the test that called it.
        QCOMPARE(found.size(), 1);
        files->setCurrentItem(found.front());
        emit ListBox1(Files())->DragDrop(files);
    }
    QCOMPARE(ListBox1(Files())->Entries(), names);
}

// Each keystroke re-runs the check: a value above 20 becomes "20", any other integer stays as
// typed, and a text that is not an integer brings up the conversion error and stays too.
void SettingsScreenTest::replicateBoxKeepsAtMostTwenty_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("by_keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("errors");

    // The first key gives "2", which is within the limit and stays; the second gives "25", which
    // is replaced by "20". No step is unreadable, so no box is expected.
    QTest::newRow("25 typed") << "25" << true << "20" << QStringList();
    QTest::newRow("21 typed") << "21" << true << "20" << QStringList();
    // The limit itself is allowed: 20 is not above 20.
    QTest::newRow("20 stays") << "20" << false << "20" << QStringList();
    QTest::newRow("7 stays") << "7" << false << "7" << QStringList();
    QTest::newRow("0 stays") << "0" << false << "0" << QStringList();
    // There is no lower limit. The text is set in one go, because typing it would pass through a
    // lone "-", which raises a box as a row below shows.
    QTest::newRow("-2 stays") << "-2" << false << "-2" << QStringList();
    // The blank is accepted by the conversion and is not trimmed from the field.
    QTest::newRow("blank before 7 stays") << " 7" << false << " 7" << QStringList();
    // 0x15 is 21, so it is above the limit, and the replacement is written in decimal.
    QTest::newRow("hexadecimal 21") << "0x15" << false << "20" << QStringList();
    // $14 is 20, so nothing is replaced and the hexadecimal spelling survives.
    QTest::newRow("hexadecimal 20 stays") << "$14" << false << "$14" << QStringList();
    QTest::newRow("largest integer") << "2147483647" << false << "20" << QStringList();
    // One more than the largest 32-bit integer fails the conversion, so the text gets an error box
    // and stays, whereas the row before it converts and is cut to "20".
    QTest::newRow("beyond 32 bits is no integer")
        << "2147483648" << false << "2147483648" << QStringList{IntegerError("2147483648")};
    QTest::newRow("lone sign") << "-" << false << "-" << QStringList{IntegerError("-")};
    // Deleting the selected text is a single change, so exactly one error is expected.
    QTest::newRow("emptied") << "" << true << "" << QStringList{IntegerError("")};
}

void SettingsScreenTest::replicateBoxKeepsAtMostTwenty() {
    QFETCH(QString, typed);
    QFETCH(bool, by_keys);
    QFETCH(QString, expected);
    QFETCH(QStringList, errors);

    QLineEdit* edit = Edit1(Settings());
    if (by_keys) {
        edit->setFocus();
        // With everything selected, the first key replaces the old text. Without this the keys
        // would be added to what the field already holds.
        edit->selectAll();
        if (typed.isEmpty()) {
            // An empty text has no keys to send, so the field is cleared with Backspace on the
            // selection.
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(edit, typed);
        }
    } else {
        edit->setText(typed);
    }

    QCOMPARE(edit->text(), expected);
    QStringList shown;
    for (const BoxSeen& box : Boxes().Take()) {
        QCOMPARE(box.title, QStringLiteral("Kelmarin"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        shown << box.text;
    }
    // Comparing the whole list checks the number of boxes as well as their texts, so a handler
    // that ran twice over the same bad text would fail here.
    QCOMPARE(shown, errors);
}

// The omit count is read first, then the replicate count; the warning comes when the omit count
// is not below the replicates, unless Edit14 reads exactly "0".
void SettingsScreenTest::omitCheckWarnsWhenNotBelowReplicates_data() {
    QTest::addColumn<QString>("replicates");
    QTest::addColumn<QString>("omit");
    QTest::addColumn<QString>("shown");

    // Equal counts already warn, since 3 is not below 3.
    QTest::newRow("3 of 3") << "3"
                            << "3" << OmitWarning;
    QTest::newRow("12 of 3") << "3"
                             << "12" << OmitWarning;
    QTest::newRow("2 of 3") << "3"
                            << "2" << QString();
    // The comparison is by value: "03" reads as 3 and is not below 3.
    QTest::newRow("03 of 3") << "3"
                             << "03" << OmitWarning;
    QTest::newRow("-1 of 3") << "3"
                             << "-1" << QString();
    // 0 is not below 0, but the exact text "0" is exempt from the warning.
    QTest::newRow("0 of 0") << "0"
                            << "0" << QString();
    // The exemption goes by text and not by value: "00" also reads as 0, yet it warns.
    QTest::newRow("00 of 0") << "0"
                             << "00" << OmitWarning;
    QTest::newRow("blank 0 of 0") << "0"
                                  << " 0" << OmitWarning;
    // The exemption holds even where the replicate count is negative and 0 is plainly not below
    // it.
    QTest::newRow("0 of -2") << "-2"
                             << "0" << QString();
    QTest::newRow("replicates unreadable") << "abc"
                                           << "2" << IntegerError("abc");
    // Only the omit text is reported, which shows that it is read first and that its failure ends
    // the check.
    QTest::newRow("both unreadable") << "abc"
                                     << "xyz" << IntegerError("xyz");
    QTest::newRow("omit emptied") << "3"
                                  << "" << IntegerError("");
}

void SettingsScreenTest::omitCheckWarnsWhenNotBelowReplicates() {
    QFETCH(QString, replicates);
    QFETCH(QString, omit);
    QFETCH(QString, shown);

    Edit1(Settings())->setText(replicates);
    // Drops the box that the replicate field's own handler raises for "abc", so that what follows
    // comes from Edit14 alone.
    Boxes().Take();
    Edit14(Settings())->setText(omit);

    const QList<BoxSeen> seen = Boxes().Take();
    // The check only reports. Neither field is corrected, unlike the replicate limit, which
    // rewrites its field.
    QCOMPARE(Edit14(Settings())->text(), omit);
    QCOMPARE(Edit1(Settings())->text(), replicates);
    if (shown.isEmpty()) {
        QCOMPARE(seen.size(), 0);
        return;
    }
    QCOMPARE(seen.size(), 1);
    const BoxSeen& box = seen.front();
    QCOMPARE(box.text, shown);
    QCOMPARE(box.buttonCount, 1);
    QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The two kinds of box differ in looks: the warning has the title "Error" and no icon, a
    // failed conversion has the program's title and the critical icon.
    if (shown == OmitWarning) {
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
    } else {
        QCOMPARE(box.title, QStringLiteral("Kelmarin"));
        QCOMPARE(box.icon, QMessageBox::Critical);
    }
}

// The warning is advice given when Edit14 changes, nothing more.
void SettingsScreenTest::omitCheckIsNotRepeatedByReplicateChangeOrNext() {
    // The replicate count still stands at 3 here, so 2 is below it and raises nothing.
    Edit14(Settings())->setText(QStringLiteral("2"));
    // Now the counts are 2 and 2, a pair that would warn if Edit14 were the field being changed.
    Edit1(Settings())->setText(QStringLiteral("2"));
    QVERIFY(Boxes().Take().isEmpty());

    // Next goes on with the same pair and copies both texts to the review screen.
    Next(Settings())->click();
    QVERIFY(Boxes().Take().isEmpty());
    QVERIFY(Review().isVisible());
    QCOMPARE(number_Replicates(Review())->text(), QStringLiteral("2"));
    QCOMPARE(Omit_First(Review())->text(), QStringLiteral("2"));
}

void SettingsScreenTest::choosingNoneSetsHalfWidthToZero() {
    QComboBox* combo = ComboBox1(Settings());
    Edit13(Settings())->setText(QStringLiteral("7"));
    // Selecting the first item is a change of index, because no item is selected at start-up. That
    // change is what makes the handler overwrite the 7.
    combo->setCurrentIndex(0);
    QCOMPARE(combo->currentText(), QStringLiteral("none"));
    QCOMPARE(Edit13(Settings())->text(), QStringLiteral("0"));

    // Going back to the moving average does not bring the 7 back; the field keeps the 0 until the
    // user types something else.
    combo->setCurrentIndex(1);
    QCOMPARE(combo->currentText(), QStringLiteral("moving average"));
    QCOMPARE(Edit13(Settings())->text(), QStringLiteral("0"));

    Edit13(Settings())->setText(QStringLiteral("4"));
    QCOMPARE(Edit13(Settings())->text(), QStringLiteral("4"));
    QVERIFY(Boxes().Take().isEmpty());
}

// The list holds the two choices, whatever is typed into the box and entered.
void SettingsScreenTest::typedSmoothingStaysOutOfTheList_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("a word") << "boxcar";
    QTest::newRow("a number") << "5";
    // Text equal to an existing item must not add a second copy of it either.
    QTest::newRow("a choice as it stands") << "moving average";
}

void SettingsScreenTest::typedSmoothingStaysOutOfTheList() {
    QFETCH(QString, typed);
    QComboBox* combo = ComboBox1(Settings());
    combo->setFocus();
    // Focus can arrive with a delay after setFocus(), so the test waits for it before sending
    // keys.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), combo, test_support::HangBoundMs);
    QTest::keyClicks(combo, typed);
    // Return is the key on which an editable QComboBox would by default insert the typed text as a
    // new item.
    QTest::keyClick(combo, Qt::Key_Return);

    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    // Comparing the full list catches an added item, a replaced one and a changed order alike.
    QCOMPARE(items, (QStringList{"none", "moving average"}));
    QCOMPARE(combo->currentText(), typed);
}

// One step of preparing the settings screen before Next.
struct Setting {
    // The kind picks the control and also how the text is read: an item index for Smoothing, "1"
    // for checked on Oxygen and Peroxide, and the literal field text for the others.
    enum Kind { Smoothing, HalfWidth, Replicates, Omit, Oxygen, Peroxide, Vi, Vf } kind = Smoothing;
    QString text;
};
// Qt Test stores column values as QVariant, so the list type has to be known to the meta-type
// system before a column uses it.
Q_DECLARE_METATYPE(QList<Setting>)

void SettingsScreenTest::nextChecksThenFillsReviewScreen_data() {
    // Each row lists the settings to apply, then the expected error or, when that is empty, the
    // three expected label texts. The points label is twice the half-width plus one.
    QTest::addColumn<QList<Setting>>("settings");
    // Empty when Next goes on.
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("replicates");
    QTest::addColumn<QString>("omit");
    QTest::addColumn<QString>("points");

    using S = Setting;
    const QString none = QStringLiteral("0");
    const QString moving = QStringLiteral("1");
    const QString off = QStringLiteral("0");
    const QString on = QStringLiteral("1");

    // No item is selected at start-up, so the half-width is 1 whatever Edit13 holds.
    QTest::newRow("straight after start-up") << QList<S>{} << ""
                                             << "3"
                                             << " 1"
                                             << "3";
    // Edit13 is left at its start-up value, and 19 points mean a half-width of 9, since 2 * 9 + 1
    // = 19.
    QTest::newRow("moving average 9") << QList<S>{{S::Smoothing, moving}} << ""
                                      << "3"
                                      << " 1"
                                      << "19";
    // Choosing "none" writes 0 into Edit13 and the second choice leaves it there, so Next gets 2 *
    // 0 + 1 = 1.
    QTest::newRow("none then moving average")
        << QList<S>{{S::Smoothing, none}, {S::Smoothing, moving}} << ""
        << "3"
        << " 1"
        << "1";
    QTest::newRow("moving average 0") << QList<S>{{S::Smoothing, moving}, {S::HalfWidth, "0"}} << ""
                                      << "3"
                                      << " 1"
                                      << "1";
    // Next accepts any integer as half-width, negative ones included: 2 * -1 + 1 = -1.
    QTest::newRow("moving average -1")
        << QList<S>{{S::Smoothing, moving}, {S::HalfWidth, "-1"}} << ""
        << "3"
        << " 1"
        << "-1";
    QTest::newRow("moving average abc")
        << QList<S>{{S::Smoothing, moving}, {S::HalfWidth, "abc"}} << IntegerError("abc") << ""
        << ""
        << "";
    // With "none" selected Edit13 is not read, so "abc" raises nothing and the half-width is 1,
    // giving 3 points and not the 1 point a zero would give.
    QTest::newRow("none with abc") << QList<S>{{S::Smoothing, none}, {S::HalfWidth, "abc"}} << ""
                                   << "3"
                                   << " 1"
                                   << "3";
    QTest::newRow("no selection with abc") << QList<S>{{S::HalfWidth, "abc"}} << ""
                                           << "3"
                                           << " 1"
                                           << "3";
    QTest::newRow("replicates emptied") << QList<S>{{S::Replicates, ""}} << IntegerError("") << ""
                                        << ""
                                        << "";
    // No Oxygen step is needed: CheckBox7 is already checked at start-up, and while it is checked
    // Next reads both window fields.
    QTest::newRow("oxygen with Vf x") << QList<S>{{S::Vf, "x"}} << FloatError("x") << ""
                                      << ""
                                      << "";
    QTest::newRow("oxygen with Vi x") << QList<S>{{S::Vi, "x"}} << FloatError("x") << ""
                                      << ""
                                      << "";
    QTest::newRow("oxygen with Vi empty") << QList<S>{{S::Vi, ""}} << FloatError("") << ""
                                          << ""
                                          << "";
    // With CheckBox7 cleared, the same unreadable "x" and an empty field no longer stop Next.
    QTest::newRow("oxygen clear, peak window ignored")
        << QList<S>{{S::Oxygen, off}, {S::Vi, "x"}, {S::Vf, ""}} << ""
        << "3"
        << " 1"
        << "3";
    QTest::newRow("hydrogen peroxide with empty window") << QList<S>{{S::Peroxide, on}} << ""
                                                         << "3"
                                                         << " 1"
                                                         << "3";
    // Four fields are unreadable, yet only the half-width is reported, because the first failure
    // ends the checks. This row and the next two together fix the order: half-width, replicates,
    // Vi, Vf.
    QTest::newRow("half-width checked before replicates") << QList<S>{{S::Smoothing, moving},
                                                                      {S::HalfWidth, "h"},
                                                                      {S::Replicates, "r"},
                                                                      {S::Vi, "i"},
                                                                      {S::Vf, "f"}}
                                                          << IntegerError("h") << ""
                                                          << ""
                                                          << "";
    QTest::newRow("replicates checked before Vi")
        << QList<S>{{S::Replicates, "r"}, {S::Vi, "i"}, {S::Vf, "f"}} << IntegerError("r") << ""
        << ""
        << "";
    QTest::newRow("Vi checked before Vf")
        << QList<S>{{S::Vi, "i"}, {S::Vf, "f"}} << FloatError("i") << ""
        << ""
        << "";
    // The labels show the texts exactly as they stand, and Edit14 is not checked by Next.
    QTest::newRow("texts kept as typed") << QList<S>{{S::Replicates, " 05"}, {S::Omit, "007"}} << ""
                                         << " 05"
                                         << "007"
                                         << "3";
    QTest::newRow("unreadable omit text shown") << QList<S>{{S::Omit, "abc"}} << ""
                                                << "3"
                                                << "abc"
                                                << "3";
    // The cut to 20 comes from the change handler while the field is being set, so Next already
    // finds "20" there.
    QTest::newRow("replicates clamped") << QList<S>{{S::Replicates, "25"}} << ""
                                        << "20"
                                        << " 1"
                                        << "3";
}

void SettingsScreenTest::nextChecksThenFillsReviewScreen() {
    QFETCH(QList<Setting>, settings);
    QFETCH(QString, error);
    QFETCH(QString, replicates);
    QFETCH(QString, omit);
    QFETCH(QString, points);

    // The steps run in the order of the row, which matters: choosing "none" overwrites Edit13, so
    // a half-width has to be set after it.
    for (const Setting& setting : settings) {
        switch (setting.kind) {
            case Setting::Smoothing:
                ComboBox1(Settings())->setCurrentIndex(setting.text.toInt());
                break;
            case Setting::HalfWidth:
                Edit13(Settings())->setText(setting.text);
                break;
            case Setting::Replicates:
                Edit1(Settings())->setText(setting.text);
                break;
            case Setting::Omit:
                Edit14(Settings())->setText(setting.text);
                break;
            case Setting::Oxygen:
                CheckBox7(Settings())->setChecked(setting.text == "1");
                break;
            case Setting::Peroxide:
                CheckBox8(Settings())->setChecked(setting.text == "1");
                break;
            case Setting::Vi:
                Edit2(Settings())->setText(setting.text);
                break;
            case Setting::Vf:
                Edit3(Settings())->setText(setting.text);
                break;
        }
    }
    // Boxes raised while typing the settings belong to the change handlers, tested above.
    Boxes().Take();
    // The snapshot is taken after the change handlers have run, so any difference found later is
    // due to Next.
    const QStringList before = SettingsState();

    Next(Settings())->click();

    const QList<BoxSeen> seen = Boxes().Take();
    QCOMPARE(SettingsState(), before);
    // The settings screen stays open in both outcomes, also when the review screen appears.
    QVERIFY(Settings().isVisible());
    if (!error.isEmpty()) {
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.front().title, QStringLiteral("Kelmarin"));
        QCOMPARE(seen.front().icon, QMessageBox::Critical);
        QCOMPARE(seen.front().text, error);
        QVERIFY(!Review().isVisible());
        // All three labels and the list must still be empty, which shows that every check comes
        // before the first write. A failure halfway leaves no partly filled review screen.
        QCOMPARE(number_Replicates(Review())->text(), QString());
        QCOMPARE(Omit_First(Review())->text(), QString());
        QCOMPARE(Smoothing_Num(Review())->text(), QString());
        QCOMPARE(ListBox1(Review())->count(), 0);
        return;
    }
    QCOMPARE(seen.size(), 0);
    QVERIFY(Review().isVisible());
    QCOMPARE(number_Replicates(Review())->text(), replicates);
    QCOMPARE(Omit_First(Review())->text(), omit);
    QCOMPARE(Smoothing_Num(Review())->text(), points);
    // A screen reader reads each value with its label's role.
    const TReviewScreen& review = Review();
    QCOMPARE(AccessibleName(number_Replicates(review)), "Number of Replicates: " + replicates);
    QCOMPARE(AccessibleName(Omit_First(review)), "Omitting first x scans: " + omit);
    QCOMPARE(AccessibleName(Smoothing_Num(review)), "Moving average points: " + points);
    // The chosen files arrive in their drop order.
    QCOMPARE(ReviewList(), (QStringList{"b.txt", "a.txt"}));
}

// The review list is never cleared: each pass through Next appends the file list as it then
// stands, so a file chosen in both passes is listed twice.
void SettingsScreenTest::twoPassesAppendBothFileLists() {
    Next(Settings())->click();
    QVERIFY(Review().isVisible());

    // Leaving the review screen this way hides the settings screen too, so the second pass has to
    // go through Start again.
    BitBtn1(Review())->click();
    QVERIFY(!Review().isVisible());
    QVERIFY(!Settings().isVisible());
    // Empties the file selection list, which ChooseFiles requires; the review list is not touched
    // by it.
    ClearLIST(Files())->click();
    ChooseFiles({QStringLiteral("c.txt"), QStringLiteral("b.txt")});
    // The field is changed while its screen is hidden, and the value is still in place when Start
    // shows the screen again.
    Edit1(Settings())->setText(QStringLiteral("4"));
    Start(Files())->click();
    Next(Settings())->click();

    QVERIFY(Boxes().Take().isEmpty());
    QVERIFY(Review().isVisible());
    // The first pass gives "b.txt", "a.txt" and the second adds "c.txt", "b.txt", four entries in
    // all.
    QCOMPARE(ReviewList(), (QStringList{"b.txt", "a.txt", "c.txt", "b.txt"}));
    // Unlike the list, the label is replaced on each pass, and the name given to a screen reader
    // has to follow it.
    QCOMPARE(number_Replicates(Review())->text(), QStringLiteral("4"));
    QCOMPARE(AccessibleName(number_Replicates(Review())),
             QStringLiteral("Number of Replicates: 4"));
}

// The .moc file included below holds the meta-object code of the class declared in this source, so
// its name has to follow the source file's name.
KELMARIN_SCREEN_TEST_MAIN(SettingsScreenTest)
#include "settings_screen_test.moc"
