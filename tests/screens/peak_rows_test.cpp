// SPDX-License-Identifier: GPL-3.0-or-later
// The settings screen's peak rows and the calibration dialog its Calibration... button opens:
// what ChosenSettings hands a run from every row and every calibration box, the dialog's boxes
// as the keyboard and a screen reader reach them, and what OK, Cancel and Esc keep.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/analytes.h"
#include "screens/calibration_dialog.h"
#include "screens/next_screen.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"

using namespace kelmarin;

namespace {

// What a screen reader is told a control is called.
QString AccessibleName(QWidget* control) {
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}

// The object name and accessible name of each control Tab reaches in `window`, from its focus
// widget on, `count` of them. The window's own focus widget follows Tab whether or not the
// window system has activated the window yet.
QStringList TabWalk(QWidget& window, int count) {
    QStringList walk;
    for (int i = 0; i < count; ++i) {
        QWidget* focus = window.focusWidget();
        if (focus == nullptr) return walk << QStringLiteral("(no focus)");
        walk << focus->objectName() + QStringLiteral(": ") + AccessibleName(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return walk;
}

std::string Texts(const CalibrationTexts& texts) {
    return texts.SlopeText + "|" + texts.ZeroText;
}

// A row as ChosenSettings hands it over, on one line: ticked, name, Vi, Vf, slope, zero.
std::string Row(const PeakRowTexts& row) {
    return std::string(row.Checked ? "x " : "- ") + row.Name + "|" + row.ViText + "|" + row.VfText +
           "|" + Texts(row.Calibration);
}

std::vector<std::string> Rows(const AnalysisSettings& settings) {
    std::vector<std::string> rows;
    for (const PeakRowTexts& row : settings.OtherPeaks) rows.push_back(Row(row));
    return rows;
}

// How a showing of the calibration dialog ends.
enum class Ending { OK, Cancel, Escape, Close };

}  // namespace

Q_DECLARE_METATYPE(Ending)

class PeakRowsTest : public test_support::ScreenTestBase {
    Q_OBJECT

public:
    // The calibration dialog is modal: EditCalibrations watches for it.
    PeakRowsTest() : ScreenTestBase(Windows::PerCase, Modals::LeftToTheCases) {}

private slots:
    void init();

    void initialStateAsksForNothingNew();
    void everyRowAndCalibrationReachesTheRun();
    void calibrationButtonTakesItsTurnAfterTheButtons();
    void dialogBoxesReachedByTabWithTheirNames();
    void aLongNameIsShownCut();
    void okKeepsTheTextsAndTheOthersDropThem_data();
    void okKeepsTheTextsAndTheOthersDropThem();

private:
    // Presses Calibration... and hands the dialog to `act` while it is shown; `act` closes it.
    void EditCalibrations(const std::function<void(TCalibrationDialog&)>& act);
};

void PeakRowsTest::init() {
    ScreenTestBase::init();
    Settings().Show();
}

void PeakRowsTest::EditCalibrations(const std::function<void(TCalibrationDialog&)>& act) {
    int shown = 0;
    test_support::ModalWatch watch([&](QWidget* window) {
        auto* dialog = qobject_cast<TCalibrationDialog*>(window);
        if (dialog == nullptr) return test_support::CloseModal(window);
        ++shown;
        act(*dialog);
    });
    CalibrationButton(Settings())->click();
    QCOMPARE(shown, 1);
    QVERIFY(!Settings().Calibrations().isVisible());
}

// The rows go over unticked with empty texts, and nothing asks for a peaks table.
void PeakRowsTest::initialStateAsksForNothingNew() {
    const AnalysisSettings chosen = Settings().ChosenSettings();
    QCOMPARE(Rows(chosen), (std::vector<std::string>{"- Hydrogen peroxide||||", "- HS-||||",
                                                     "- FeS||||", "- other||||"}));
    QCOMPARE(Texts(chosen.OxygenCalibration), std::string("|"));
    const AnalyteChoice choice = ChooseAnalytes(chosen, ".");
    QVERIFY(!choice.NeedsPeaksTable());
    QVERIFY(choice.Problems.empty());
}

// A different text in every box: a box read into the wrong row or field shows at once. The free
// row's name goes as typed (the run trims it); oxygen's calibration goes apart from the rows.
void PeakRowsTest::everyRowAndCalibrationReachesTheRun() {
    TAnalysisInput& settings = Settings();
    for (QCheckBox* check : {CheckBox8(settings), CheckBox10(settings), CheckBox11(settings)})
        check->setChecked(true);
    const QList<QLineEdit*> boxes = {Edit4(settings),  Edit5(settings), Edit6(settings),
                                     Edit7(settings),  Edit8(settings), Edit9(settings),
                                     Edit11(settings), Edit12(settings)};
    for (qsizetype k = 0; k < boxes.size(); ++k) boxes[k]->setText(QString::number(k + 1));
    Edit10(settings)->setText(QStringLiteral(" Mn2+ "));
    EditCalibrations([](TCalibrationDialog& dialog) {
        for (int row = 1; row <= PeakRowCount; ++row) {
            Slope(dialog, row)->setText(QStringLiteral("s%1").arg(row));
            Zero(dialog, row)->setText(QStringLiteral("z%1").arg(row));
        }
        CalibrationOK(dialog)->click();
    });

    const AnalysisSettings chosen = settings.ChosenSettings();
    QCOMPARE(Rows(chosen),
             (std::vector<std::string>{"x Hydrogen peroxide|1|2|s2|z2", "- HS-|3|4|s3|z3",
                                       "x FeS|5|6|s4|z4", "x  Mn2+ |7|8|s5|z5"}));
    QCOMPARE(Texts(chosen.OxygenCalibration), std::string("s1|z1"));
    // Oxygen's own boxes stay where they were.
    QCOMPARE(chosen.ViText, std::string("0.17"));
    QCOMPARE(chosen.VfText, std::string("0.66"));
}

// The described order stands, from the table's last box to OK and Back; the new button, placed
// beside them, comes after them.
void PeakRowsTest::calibrationButtonTakesItsTurnAfterTheButtons() {
    // In the window's free space, over none of the described controls.
    QPushButton* button = CalibrationButton(Settings());
    QVERIFY(Settings().rect().contains(button->geometry()));
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             Panel1(Settings()), Panel2(Settings()), Next(Settings()), Back(Settings())}) {
        QVERIFY2(!control->geometry().intersects(button->geometry()),
                 qPrintable(control->objectName()));
    }
    Edit12(Settings())->setFocus();
    const QStringList walk = TabWalk(Settings(), 4);
    QCOMPARE(walk, (QStringList{"Edit12: Other peak Vf", "Next: OK", "Back: Back",
                                "CalibrationButton: Calibration of the peaks"}));
}

// Row by row, slope then zero, then OK and Cancel, and round again; each box says its row and
// unit, the free row under the name its box holds now.
void PeakRowsTest::dialogBoxesReachedByTabWithTheirNames() {
    Edit10(Settings())->setText(QStringLiteral("  Mn2+"));
    QStringList walk;
    QStringList names;
    EditCalibrations([&](TCalibrationDialog& dialog) {
        walk = TabWalk(dialog, 13);
        for (int row = 1; row <= PeakRowCount; ++row) names << RowName(dialog, row)->text();
        CalibrationCancel(dialog)->click();
    });
    QCOMPARE(names, (QStringList{"Oxygen", "Hydrogen peroxide", "HS-", "FeS", "Mn2+"}));
    QCOMPARE(walk, (QStringList{"Slope1: Oxygen slope (nA/µM)", "Zero1: Oxygen zero (nA)",
                                "Slope2: Hydrogen peroxide slope (nA/µM)",
                                "Zero2: Hydrogen peroxide zero (nA)", "Slope3: HS- slope (nA/µM)",
                                "Zero3: HS- zero (nA)", "Slope4: FeS slope (nA/µM)",
                                "Zero4: FeS zero (nA)", "Slope5: Mn2+ slope (nA/µM)",
                                "Zero5: Mn2+ zero (nA)", "CalibrationOK: OK",
                                "CalibrationCancel: Cancel", "Slope1: Oxygen slope (nA/µM)"}));

    // A free row without a name is still called something a listener can tell apart.
    Edit10(Settings())->clear();
    EditCalibrations([&](TCalibrationDialog& dialog) {
        QCOMPARE(AccessibleName(Slope(dialog, 5)), QStringLiteral("Other peak slope (nA/µM)"));
        CalibrationCancel(dialog)->click();
    });
}

// A free row's name as long as the box takes: the dialog shows and names its first 60
// characters and "…".
void PeakRowsTest::aLongNameIsShownCut() {
    const QString name(Edit10(Settings())->maxLength(), QLatin1Char('M'));
    const QString shown = QString(60, QLatin1Char('M')) + QStringLiteral("\u2026");
    Edit10(Settings())->setText(name);
    EditCalibrations([&](TCalibrationDialog& dialog) {
        QCOMPARE(RowName(dialog, 5)->text(), shown);
        QCOMPARE(AccessibleName(Slope(dialog, 5)), shown + QStringLiteral(" slope (nA/µM)"));
        CalibrationCancel(dialog)->click();
    });
}

void PeakRowsTest::okKeepsTheTextsAndTheOthersDropThem_data() {
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QString>("kept");  // HS-'s slope and zero afterwards
    QTest::newRow("OK") << Ending::OK << "5|3";
    QTest::newRow("Cancel") << Ending::Cancel << "2|1";
    QTest::newRow("Esc") << Ending::Escape << "2|1";
    QTest::newRow("the window closed") << Ending::Close << "2|1";
}

// A first showing keeps 2 and 1 for HS-; a second types 5 and 3 and ends as the case says. What
// is kept reaches the run and fills the boxes of the next showing, and survives Start Over.
void PeakRowsTest::okKeepsTheTextsAndTheOthersDropThem() {
    QFETCH(Ending, ending);
    QFETCH(QString, kept);
    EditCalibrations([](TCalibrationDialog& dialog) {
        Slope(dialog, 3)->setText(QStringLiteral("2"));
        Zero(dialog, 3)->setText(QStringLiteral("1"));
        CalibrationOK(dialog)->click();
    });
    EditCalibrations([&](TCalibrationDialog& dialog) {
        QCOMPARE(Slope(dialog, 3)->text(), QStringLiteral("2"));
        Slope(dialog, 3)->setText(QStringLiteral("5"));
        Zero(dialog, 3)->setText(QStringLiteral("3"));
        switch (ending) {
            case Ending::OK:
                CalibrationOK(dialog)->click();
                break;
            case Ending::Cancel:
                CalibrationCancel(dialog)->click();
                break;
            case Ending::Escape:
                QTest::keyClick(Slope(dialog, 3), Qt::Key_Escape);
                break;
            case Ending::Close:
                dialog.close();
                break;
        }
    });
    const std::string expected = kept.toStdString();
    QCOMPARE(Texts(Settings().ChosenSettings().OtherPeaks[1].Calibration), expected);

    Back(Settings())->click();
    Settings().Show();
    EditCalibrations([&](TCalibrationDialog& dialog) {
        QCOMPARE(Slope(dialog, 3)->text() + u'|' + Zero(dialog, 3)->text(), kept);
        // The other rows were never touched.
        QVERIFY(Slope(dialog, 1)->text().isEmpty());
        CalibrationCancel(dialog)->click();
    });
}

KELMARIN_SCREEN_TEST_MAIN(PeakRowsTest)
#include "peak_rows_test.moc"
