// SPDX-License-Identifier: GPL-3.0-or-later
// The baselines dialog the settings screen's Baselines... button opens: its rows under the peak
// table's names, as a screen reader hears them; what OK, Cancel and Esc keep; the Savitzky-Golay
// boxes' enabling; what ChosenSettings hands a run; and runs over the sample scans, one with a
// linear baseline under oxygen, whose peak columns the Results window shows, and others with
// texts the run cannot take, named to the user while the run completes.

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "screens/baselines_dialog.h"
#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/next_screen.h"
#include "screens/results_window.h"
#include "tests/screens/support/memo_lines.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using test_support::HangBoundMs;
using test_support::JobComplete;
using test_support::TempDir;

namespace {

// What a screen reader is told a control is called.
QString AccessibleName(QWidget* control) {
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}

// The names of the labels a screen reader says a control is labelled by: on Linux, how it learns
// what a choice box chooses, whose own name is its current item.
QStringList LabelledBy(QWidget* control) {
    QStringList labels;
    const auto relations =
        QAccessible::queryAccessibleInterface(control)->relations(QAccessible::Label);
    for (const auto& [label, relation] : relations) labels << label->text(QAccessible::Name);
    return labels;
}

// A row's baseline on one line: method, left from, left to, right from, right to.
std::string Texts(const BaselineTexts& texts) {
    return texts.Method + "|" + texts.LeftFromText + "|" + texts.LeftToText + "|" +
           texts.RightFromText + "|" + texts.RightToText;
}

std::string Texts(const PeakSmoothingTexts& texts) {
    return texts.Method + "|" + texts.HalfWidthText + "|" + texts.OrderText;
}

// Every row's baseline as ChosenSettings hands it over, oxygen first.
std::vector<std::string> Baselines(const AnalysisSettings& settings) {
    std::vector<std::string> rows{Texts(settings.OxygenBaseline)};
    for (const PeakRowTexts& row : settings.OtherPeaks) rows.push_back(Texts(row.Baseline));
    return rows;
}

// A row's controls as the dialog shows them now: method, then the four window boxes.
QString Shown(const TBaselinesDialog& dialog, int row) {
    return QStringList{BaselineMethod(dialog, row)->currentText(), LeftFrom(dialog, row)->text(),
                       LeftTo(dialog, row)->text(), RightFrom(dialog, row)->text(),
                       RightTo(dialog, row)->text()}
        .join(u'|');
}

void Type(const TBaselinesDialog& dialog, int row, const QString& method,
          const QStringList& windows) {
    BaselineMethod(dialog, row)->setCurrentText(method);
    LeftFrom(dialog, row)->setText(windows.value(0));
    LeftTo(dialog, row)->setText(windows.value(1));
    RightFrom(dialog, row)->setText(windows.value(2));
    RightTo(dialog, row)->setText(windows.value(3));
}

// The scan files of samples/, copied so that the run's reports land beside the copies.
struct SampleScans {
    SampleScans() {
        for (const auto& entry : std::filesystem::directory_iterator(KELMARIN_SAMPLES_DIR)) {
            if (entry.path().filename().string().starts_with("st"))
                std::filesystem::copy(entry.path(), dir.path() / entry.path().filename());
        }
    }
    TempDir dir;
};

// How a showing of the dialog ends.
enum class Ending { OK, Cancel, Escape, Close };

}  // namespace

Q_DECLARE_METATYPE(Ending)

class BaselinesDialogTest : public test_support::ScreenTestBase {
    Q_OBJECT

private slots:
    void initialStateMeasuresWithoutBaselines();
    void rowsShownUnderTheTablesNames();
    void aLongNameIsShownCut();
    void buttonBesideCalibrationAndAfterItByTab();
    void everyBoxReachesTheRun();
    void okKeepsTheTextsAndTheOthersDropThem_data();
    void okKeepsTheTextsAndTheOthersDropThem();
    void savitzkyGolayBoxesFollowTheChoice_data();
    void savitzkyGolayBoxesFollowTheChoice();
    void linearOxygenBaselineShownInTheResults();
    void badTextNamedWhileTheRunCompletes_data();
    void badTextNamedWhileTheRunCompletes();

private:
    // Presses Baselines... and hands the dialog to `act` while it is shown; `act` closes it.
    void EditBaselines(const std::function<void(TBaselinesDialog&)>& act);
    // The samples' scans chosen and the settings screen active, as a user comes to it.
    void ChooseSamples(const SampleScans& samples);
    void NextAndRun();
    // The Results window's column headed `heading` and its unit, or -1.
    int ResultsColumn(const QString& heading) const;
};

void BaselinesDialogTest::EditBaselines(const std::function<void(TBaselinesDialog&)>& act) {
    if (!Settings().isVisible()) Settings().Show();
    StopWatchingBoxes();
    int shown = 0;
    {
        const test_support::ModalWatch watch([&](QWidget* window) {
            auto* dialog = qobject_cast<TBaselinesDialog*>(window);
            if (dialog == nullptr) return test_support::CloseModal(window);
            ++shown;
            act(*dialog);
        });
        BaselinesButton(Settings())->click();
    }
    WatchBoxes();
    QCOMPARE(shown, 1);
    QVERIFY(!Settings().Baselines().isVisible());
}

void BaselinesDialogTest::ChooseSamples(const SampleScans& samples) {
    Files().Show();
    // Its first activation clears its list, as every activation from another window does.
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
    DirectoryListBox1(Files())->SetDirectory(QString::fromStdString(samples.dir.str()));
    Button1(Files())->click();
    Start(Files())->click();
    QVERIFY(QTest::qWaitForWindowActive(&Settings(), HangBoundMs));
}

void BaselinesDialogTest::NextAndRun() {
    Next(Settings())->click();
    QVERIFY(Review().isVisible());
    Run(Review())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
}

int BaselinesDialogTest::ResultsColumn(const QString& heading) const {
    const QAbstractItemModel* model = ResultsTable(*Review().ResultsTable())->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString shown = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // A heading with its unit after it, or the whole heading of a ratio.
        if (shown == heading || shown.startsWith(heading + QStringLiteral(" ("))) return column;
    }
    return -1;
}

// Every row shows "none" and empty windows, the smoothing the run's moving average; the run is
// handed no method, which measures every peak as before.
void BaselinesDialogTest::initialStateMeasuresWithoutBaselines() {
    const AnalysisSettings chosen = Settings().ChosenSettings();
    QCOMPARE(Baselines(chosen), std::vector<std::string>(PeakRowCount, "||||"));
    QCOMPARE(Texts(chosen.PeakSmoothing), std::string("moving|9|3"));
    EditBaselines([](TBaselinesDialog& dialog) {
        for (int row = 1; row <= PeakRowCount; ++row) {
            QCOMPARE(Shown(dialog, row), QStringLiteral("none||||"));
            QCOMPARE(LeftFrom(dialog, row)->placeholderText(), QStringLiteral("default"));
        }
        QCOMPARE(BaselineSmoothing(dialog)->currentText(), QStringLiteral("moving"));
        QCOMPARE(SavitzkyGolayHalfWidth(dialog)->text(), QStringLiteral("9"));
        QCOMPARE(SavitzkyGolayOrder(dialog)->text(), QStringLiteral("3"));
        BaselinesCancel(dialog)->click();
    });
}

// Each row under the peak table's name, the free row under the name its box holds now; each
// control says its row and what it holds; the choices are the run's methods.
void BaselinesDialogTest::rowsShownUnderTheTablesNames() {
    Edit10(Settings())->setText(QStringLiteral("  Mn2+"));
    const QStringList names = {"Oxygen", "Hydrogen peroxide", "HS-", "FeS", "Mn2+"};
    EditBaselines([&](TBaselinesDialog& dialog) {
        for (int row = 1; row <= PeakRowCount; ++row) {
            const QString name = names.at(row - 1);
            QCOMPARE(RowName(dialog, row)->text(), name);
            QCOMPARE(LabelledBy(BaselineMethod(dialog, row)), QStringList{name});
            const QStringList heard = {
                BaselineMethod(dialog, row)->accessibleName(),
                AccessibleName(LeftFrom(dialog, row)), AccessibleName(LeftTo(dialog, row)),
                AccessibleName(RightFrom(dialog, row)), AccessibleName(RightTo(dialog, row))};
            QCOMPARE(heard,
                     (QStringList{name + " baseline", name + " left background from",
                                  name + " left background to", name + " right background from",
                                  name + " right background to"}));
        }
        QStringList methods;
        for (int i = 0; i < BaselineMethod(dialog, 3)->count(); ++i)
            methods << BaselineMethod(dialog, 3)->itemText(i);
        QCOMPARE(methods,
                 (QStringList{"none", "tangent", "linear", "quadratic", "cubic", "exponential"}));
        QStringList smoothings;
        for (int i = 0; i < BaselineSmoothing(dialog)->count(); ++i)
            smoothings << BaselineSmoothing(dialog)->itemText(i);
        QCOMPARE(smoothings, (QStringList{"moving", "savitzky-golay", "none"}));
        QCOMPARE(BaselineSmoothing(dialog)->accessibleName(), QStringLiteral("Baseline smoothing"));
        QCOMPARE(LabelledBy(BaselineSmoothing(dialog)), QStringList{"Smoothing:"});
        QCOMPARE(AccessibleName(BaselinesOK(dialog)), QStringLiteral("OK"));
        QCOMPARE(AccessibleName(BaselinesCancel(dialog)), QStringLiteral("Cancel"));
        BaselinesCancel(dialog)->click();
    });

    // A free row without a name is still called something a listener can tell apart.
    Edit10(Settings())->clear();
    EditBaselines([](TBaselinesDialog& dialog) {
        QCOMPARE(AccessibleName(RightTo(dialog, 5)),
                 QStringLiteral("Other peak right background to"));
        QCOMPARE(LabelledBy(BaselineMethod(dialog, 5)), QStringList{"Other peak"});
        BaselinesCancel(dialog)->click();
    });
}

// A free row's name as long as the box takes: the dialog shows and names its first 60
// characters and "…", as the calibration dialog does.
void BaselinesDialogTest::aLongNameIsShownCut() {
    Edit10(Settings())->setText(QString(Edit10(Settings())->maxLength(), QLatin1Char('M')));
    const QString shown = QString(60, QLatin1Char('M')) + QStringLiteral("\u2026");
    EditBaselines([&](TBaselinesDialog& dialog) {
        QCOMPARE(RowName(dialog, 5)->text(), shown);
        QCOMPARE(AccessibleName(RightTo(dialog, 5)), shown + " right background to");
        BaselinesCancel(dialog)->click();
    });
}

// In the window's free space beside Calibration..., over none of the described controls, and
// reached by Tab after it.
void BaselinesDialogTest::buttonBesideCalibrationAndAfterItByTab() {
    Settings().Show();
    QPushButton* button = BaselinesButton(Settings());
    QCOMPARE(button->text(), QStringLiteral("Baselines..."));
    QCOMPARE(AccessibleName(button), QStringLiteral("Baselines of the peaks"));
    QVERIFY(Settings().rect().contains(button->geometry()));
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             Panel1(Settings()), Panel2(Settings()), Next(Settings()), Back(Settings()),
             CalibrationButton(Settings())}) {
        QVERIFY2(!control->geometry().intersects(button->geometry()),
                 qPrintable(control->objectName()));
    }
    CalibrationButton(Settings())->setFocus();
    QTest::keyClick(CalibrationButton(Settings()), Qt::Key_Tab);
    QCOMPARE(Settings().focusWidget(), button);
}

// A different text in every box: a box read into the wrong row or field shows at once. Oxygen's
// baseline goes apart from the rows', the smoothing once for them all.
void BaselinesDialogTest::everyBoxReachesTheRun() {
    const QStringList methods = {"tangent", "linear", "quadratic", "cubic", "exponential"};
    EditBaselines([&](TBaselinesDialog& dialog) {
        for (int row = 1; row <= PeakRowCount; ++row) {
            Type(dialog, row, methods.at(row - 1),
                 {QStringLiteral("a%1").arg(row), QStringLiteral("b%1").arg(row),
                  QStringLiteral("c%1").arg(row), QStringLiteral("d%1").arg(row)});
        }
        BaselineSmoothing(dialog)->setCurrentText(QStringLiteral("savitzky-golay"));
        SavitzkyGolayHalfWidth(dialog)->setText(QStringLiteral("7"));
        SavitzkyGolayOrder(dialog)->setText(QStringLiteral("2"));
        BaselinesOK(dialog)->click();
    });
    const AnalysisSettings chosen = Settings().ChosenSettings();
    QCOMPARE(Baselines(chosen),
             (std::vector<std::string>{"tangent|a1|b1|c1|d1", "linear|a2|b2|c2|d2",
                                       "quadratic|a3|b3|c3|d3", "cubic|a4|b4|c4|d4",
                                       "exponential|a5|b5|c5|d5"}));
    QCOMPARE(Texts(chosen.PeakSmoothing), std::string("savitzky-golay|7|2"));

    // "none" is no method at all, and empty windows stay empty: the run takes its defaults.
    EditBaselines([](TBaselinesDialog& dialog) {
        Type(dialog, 3, QStringLiteral("none"), {});
        BaselinesOK(dialog)->click();
    });
    QCOMPARE(Texts(Settings().ChosenSettings().OtherPeaks[1].Baseline), std::string("||||"));
}

void BaselinesDialogTest::okKeepsTheTextsAndTheOthersDropThem_data() {
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QString>("kept");       // HS-'s row afterwards
    QTest::addColumn<QString>("smoothing");  // the smoothing afterwards
    QTest::newRow("OK") << Ending::OK << "cubic|0.2|0.3|0.8|0.9"
                        << "none|5|2";
    QTest::newRow("Cancel") << Ending::Cancel << "linear|0.1||0.7|"
                            << "savitzky-golay|5|2";
    QTest::newRow("Esc") << Ending::Escape << "linear|0.1||0.7|"
                         << "savitzky-golay|5|2";
    QTest::newRow("the window closed") << Ending::Close << "linear|0.1||0.7|"
                                       << "savitzky-golay|5|2";
}

// A first showing keeps a linear baseline for HS- with two of its windows typed; a second
// changes it all and ends as the case says. What is kept reaches the run and fills the next
// showing, and survives Start Over.
void BaselinesDialogTest::okKeepsTheTextsAndTheOthersDropThem() {
    QFETCH(Ending, ending);
    QFETCH(QString, kept);
    QFETCH(QString, smoothing);
    EditBaselines([](TBaselinesDialog& dialog) {
        Type(dialog, 3, QStringLiteral("linear"), {"0.1", "", "0.7", ""});
        BaselineSmoothing(dialog)->setCurrentText(QStringLiteral("savitzky-golay"));
        SavitzkyGolayHalfWidth(dialog)->setText(QStringLiteral("5"));
        SavitzkyGolayOrder(dialog)->setText(QStringLiteral("2"));
        BaselinesOK(dialog)->click();
    });
    EditBaselines([&](TBaselinesDialog& dialog) {
        QCOMPARE(Shown(dialog, 3), QStringLiteral("linear|0.1||0.7|"));
        Type(dialog, 3, QStringLiteral("cubic"), {"0.2", "0.3", "0.8", "0.9"});
        BaselineSmoothing(dialog)->setCurrentText(QStringLiteral("none"));
        switch (ending) {
            case Ending::OK:
                BaselinesOK(dialog)->click();
                break;
            case Ending::Cancel:
                BaselinesCancel(dialog)->click();
                break;
            case Ending::Escape:
                QTest::keyClick(LeftFrom(dialog, 3), Qt::Key_Escape);
                break;
            case Ending::Close:
                dialog.close();
                break;
        }
    });
    const AnalysisSettings chosen = Settings().ChosenSettings();
    QCOMPARE(QString::fromStdString(Texts(chosen.OtherPeaks[1].Baseline)), kept);
    QCOMPARE(QString::fromStdString(Texts(chosen.PeakSmoothing)), smoothing);

    Back(Settings())->click();
    Settings().Show();
    EditBaselines([&](TBaselinesDialog& dialog) {
        QCOMPARE(Shown(dialog, 3), kept);
        QCOMPARE(BaselineSmoothing(dialog)->currentText(), smoothing.section(u'|', 0, 0));
        // The other rows were never touched.
        QCOMPARE(Shown(dialog, 1), QStringLiteral("none||||"));
        BaselinesCancel(dialog)->click();
    });
}

void BaselinesDialogTest::savitzkyGolayBoxesFollowTheChoice_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("moving") << "moving" << false;
    QTest::newRow("savitzky-golay") << "savitzky-golay" << true;
    QTest::newRow("none") << "none" << false;
}

// The half-width and order are open to typing only for a Savitzky-Golay smoothing, whether
// chosen now or kept from before; closed, they keep their texts.
void BaselinesDialogTest::savitzkyGolayBoxesFollowTheChoice() {
    QFETCH(QString, choice);
    QFETCH(bool, enabled);
    const auto boxes_enabled = [](const TBaselinesDialog& dialog) {
        return SavitzkyGolayHalfWidth(dialog)->isEnabled() &&
               SavitzkyGolayOrder(dialog)->isEnabled();
    };
    const auto boxes_disabled = [](const TBaselinesDialog& dialog) {
        return !SavitzkyGolayHalfWidth(dialog)->isEnabled() &&
               !SavitzkyGolayOrder(dialog)->isEnabled();
    };
    EditBaselines([&](TBaselinesDialog& dialog) {
        QVERIFY(boxes_disabled(dialog));
        BaselineSmoothing(dialog)->setCurrentText(QStringLiteral("savitzky-golay"));
        QVERIFY(boxes_enabled(dialog));
        BaselineSmoothing(dialog)->setCurrentText(choice);
        QCOMPARE(boxes_enabled(dialog), enabled);
        QCOMPARE(boxes_disabled(dialog), !enabled);
        QCOMPARE(SavitzkyGolayHalfWidth(dialog)->text(), QStringLiteral("9"));
        BaselinesOK(dialog)->click();
    });
    EditBaselines([&](TBaselinesDialog& dialog) {
        QCOMPARE(boxes_enabled(dialog), enabled);
        QCOMPARE(boxes_disabled(dialog), !enabled);
        BaselinesCancel(dialog)->click();
    });
}

// Oxygen under a linear baseline with the default windows: the run completes, and the Results
// window shows the peak's columns beside the height, with a value for every scan's oxygen.
void BaselinesDialogTest::linearOxygenBaselineShownInTheResults() {
    SampleScans samples;
    ChooseSamples(samples);
    EditBaselines([](TBaselinesDialog& dialog) {
        BaselineMethod(dialog, 1)->setCurrentText(QStringLiteral("linear"));
        BaselinesOK(dialog)->click();
    });
    NextAndRun();
    QCOMPARE(test_support::MemoLines(Review()).last(), JobComplete);
    QVERIFY(!PeakProblems(Review())->isVisibleTo(&Review()));
    ShowResults(Review())->click();
    QVERIFY(Review().ResultsTable() != nullptr && Review().ResultsTable()->isVisible());

    const QAbstractItemModel* model = ResultsTable(*Review().ResultsTable())->model();
    QCOMPARE(model->rowCount(), 9);
    for (const QString heading :
         {"Peak potential", "Peak height", "Peak area", "Peak width", "Noise", "Signal to noise"}) {
        const int column = ResultsColumn(heading);
        QVERIFY2(column >= 0, qPrintable(heading));
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString cell = model->index(row, column).data().toString();
            bool number = false;
            cell.toDouble(&number);
            QVERIFY2(number, qPrintable(heading + ": '" + cell + "'"));
        }
    }
}

void BaselinesDialogTest::badTextNamedWhileTheRunCompletes_data() {
    QTest::addColumn<QString>("window");  // oxygen's left-from box
    QTest::addColumn<QString>("order");   // of a Savitzky-Golay smoothing
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("measured");  // oxygen's peak still measured above its baseline
    QTest::newRow("a window that is not a number")
        << "abc"
        << "3"
        << "'O2': its background window potential 'abc' is not a number; it is measured without "
           "a baseline."
        << false;
    QTest::newRow("a Savitzky-Golay order that is not a whole number")
        << ""
        << "x"
        << "The baselines are measured on the moving average: the Savitzky-Golay order is a "
           "whole number from 0 to twice the half-width."
        << true;
}

// A baseline text the run cannot take never stops OK: the review screen names it, the run
// completes as far as it can, and the box after Job Complete names it again.
void BaselinesDialogTest::badTextNamedWhileTheRunCompletes() {
    QFETCH(QString, window);
    QFETCH(QString, order);
    QFETCH(QString, named);
    QFETCH(bool, measured);
    SampleScans samples;
    ChooseSamples(samples);
    EditBaselines([&](TBaselinesDialog& dialog) {
        Type(dialog, 1, QStringLiteral("linear"), {window});
        BaselineSmoothing(dialog)->setCurrentText(QStringLiteral("savitzky-golay"));
        SavitzkyGolayOrder(dialog)->setText(order);
        BaselinesOK(dialog)->click();
    });
    Next(Settings())->click();
    QVERIFY(Review().isVisible());
    QVERIFY(Boxes().Take().isEmpty());
    QCOMPARE(PeakProblems(Review())->toPlainText(), named);

    Run(Review())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
    QCOMPARE(test_support::MemoLines(Review()).last(), JobComplete);
    const QList<test_support::BoxSeen> after = Boxes().Take();
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.front().text.section(QStringLiteral("\n\n"), 0, 0), named);
    ShowResults(Review())->click();
    QCOMPARE(ResultsColumn(QStringLiteral("Peak height")) >= 0, measured);
}

KELMARIN_SCREEN_TEST_MAIN(BaselinesDialogTest)
#include "baselines_dialog_test.moc"
