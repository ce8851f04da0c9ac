// SPDX-License-Identifier: GPL-3.0-or-later
// Runs from the screens with the peak table's other rows and calibrations: a row that cannot be
// measured is named on the review screen and after Job Complete while OK and the run go on; the
// reports and result lines stay those of oxygen alone; and the Results window lists the run per
// file and analyte, sorts by value and saves the run's peaks table, never over the run's files.

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "screens/calibration_dialog.h"
#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/next_screen.h"
#include "screens/results_table_model.h"
#include "screens/results_window.h"
#include "tests/screens/support/memo_lines.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/run_gate.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/run_fixture.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using test_support::HangBoundMs;
using test_support::JobComplete;
using test_support::MemoTitle;
using test_support::TempDir;

namespace {

// The three-scan sample (O2 values 9, 10 and 12 with half-width 0 and the default window), then
// a file that is not a scan; the file list shows them in this order.
struct SmallDirectory {
    SmallDirectory() {
        test_support::ThreeScanSample().WriteInto(dir);
        dir.Write("notes.txt", "Shopping list\nmilk\n");
    }
    TempDir dir;
};

const QStringList SmallResults{"A1   9", "A2   10", "A3   12", "Not scan data file"};

// A peak row set so that the run cannot take it as it stands, and the sentence naming it.
enum class BadSetting {
    SulfideViText,
    SulfideViBeyondAFloat,
    NamelessFreeRow,
    FreeRowNamedO2,
    FreeRowNamedAtLength,
    OxygenSlopeZero,
    OxygenSlopeSubnormal,
    SulfideViTextAndSlope
};

// The summary report without its first line, which ends in the time of day.
std::string PastTimeLine(const std::string& summary) {
    return summary.substr(summary.find("\r\n"));
}

using Column = ResultsTableModel::Column;

// What a screen reader is told a control is called.
QString AccessibleName(QWidget* control) {
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}

}  // namespace

Q_DECLARE_METATYPE(BadSetting)

class ResultsWindowTest : public test_support::ScreenTestBase {
    Q_OBJECT

private slots:
    void badRowNamedWhileOkAndTheRunGoOn_data();
    void badRowNamedWhileOkAndTheRunGoOn();
    void otherRowsLeaveReportsAndLinesAsTheyAre();
    void resultsButtonFollowsProfile();
    void tableListsEveryFileAndAnalyte();
    void columnsSortByValue();
    void saveAsCsvWritesThePeaksTable();
    void saveAsCsvNeverReplacesTheRunsFiles_data();
    void saveAsCsvNeverReplacesTheRunsFiles();
    void saveAsCsvOffersANameTheSaveAccepts_data();
    void saveAsCsvOffersANameTheSaveAccepts();
    void opensWideEnoughForItsColumns_data();
    void opensWideEnoughForItsColumns();

private:
    // Chooses every file of `directory` and shows the settings screen, half-width 0.
    void ChooseFiles(const TempDir& directory);
    void ShowSettings();
    // Start Over, and the same files again: the file screen's activation cleared its list.
    void StartOver(const TempDir& directory);
    void SetCalibration(int row, const QString& slope, const QString& zero);
    // HS- measured with oxygen's window, and oxygen calibrated as 2 nA/uM above 1 nA.
    void SetSulfideAndOxygenCalibration();
    void NextAndRun();
    // After a run over SmallDirectory with SetSulfideAndOxygenCalibration: the results window.
    ResultsWindow* RunAndShowResults(const SmallDirectory& small);
    // The texts of `column` as the table shows them now, top to bottom.
    QStringList ColumnTexts(Column column);
    void ClickHead(Column column);
};

void ResultsWindowTest::ChooseFiles(const TempDir& directory) {
    Files().Show();
    // Its first activation clears its list, as every activation from another window does.
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
    DirectoryListBox1(Files())->SetDirectory(QString::fromStdString(directory.str()));
    Button1(Files())->click();
    ShowSettings();
    Edit13(Settings())->setText(QStringLiteral("0"));
}

void ResultsWindowTest::StartOver(const TempDir& directory) {
    BitBtn1(Review())->click();
    ChooseFiles(directory);
}

// As a user comes to the settings screen: it is the active window when its buttons are pressed,
// and the calibration dialog hands the focus back to it.
void ResultsWindowTest::ShowSettings() {
    Start(Files())->click();
    QVERIFY(QTest::qWaitForWindowActive(&Settings(), HangBoundMs));
}

// Through the dialog, as a user would: the other boxes stay as they were.
void ResultsWindowTest::SetCalibration(int row, const QString& slope, const QString& zero) {
    StopWatchingBoxes();
    test_support::ModalWatch watch([&](QWidget* window) {
        auto* dialog = qobject_cast<TCalibrationDialog*>(window);
        if (dialog == nullptr) return test_support::CloseModal(window);
        Slope(*dialog, row)->setText(slope);
        Zero(*dialog, row)->setText(zero);
        CalibrationOK(*dialog)->click();
    });
    CalibrationButton(Settings())->click();
    WatchBoxes();
}

void ResultsWindowTest::SetSulfideAndOxygenCalibration() {
    CheckBox9(Settings())->setChecked(true);
    Edit6(Settings())->setText(QStringLiteral("0.17"));
    Edit7(Settings())->setText(QStringLiteral("0.66"));
    SetCalibration(1, QStringLiteral("2"), QStringLiteral("1"));
}

void ResultsWindowTest::NextAndRun() {
    Next(Settings())->click();
    QVERIFY(Review().isVisible());
    Run(Review())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
}

ResultsWindow* ResultsWindowTest::RunAndShowResults(const SmallDirectory& small) {
    ChooseFiles(small.dir);
    SetSulfideAndOxygenCalibration();
    NextAndRun();
    ShowResults(Review())->click();
    ResultsWindow* window = Review().ResultsTable();
    return window != nullptr && window->isVisible() ? window : nullptr;
}

QStringList ResultsWindowTest::ColumnTexts(Column column) {
    const QAbstractItemModel* model = ResultsTable(*Review().ResultsTable())->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

void ResultsWindowTest::ClickHead(Column column) {
    QHeaderView* head = ResultsTable(*Review().ResultsTable())->horizontalHeader();
    const QPoint at(head->sectionViewportPosition(column) + head->sectionSize(column) / 2,
                    head->height() / 2);
    QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, at);
}

void ResultsWindowTest::badRowNamedWhileOkAndTheRunGoOn_data() {
    QTest::addColumn<BadSetting>("setting");
    QTest::addColumn<QString>("named");
    QTest::newRow("a Vi that is not a number")
        << BadSetting::SulfideViText << "'HS-' is not measured: its Vi 'abc' is not a number.";
    QTest::newRow("a Vi that a float cannot hold")
        << BadSetting::SulfideViBeyondAFloat
        << "'HS-' is not measured: its Vi '1e39' is not a number.";
    QTest::newRow("the free row without a name")
        << BadSetting::NamelessFreeRow << "A ticked peak row is not measured: it has no name.";
    QTest::newRow("the free row named after oxygen")
        << BadSetting::FreeRowNamedO2
        << "'O2' is not measured: the name O2 is reserved for oxygen.";
    // Quoted, so that its line feed does not split the line, and cut.
    QTest::newRow("the free row named with a line feed and at length")
        << BadSetting::FreeRowNamedAtLength
        << "'H\\x0aS" + QString(57, u'x') + "\u2026' is not measured: its Vi 'x' is not a number.";
    QTest::newRow("a calibration slope of 0")
        << BadSetting::OxygenSlopeZero
        << "'O2': its calibration slope '0' is not a number other than 0; it is shown in nA only.";
    QTest::newRow("a calibration slope whose inverse is infinite")
        << BadSetting::OxygenSlopeSubnormal
        << "'O2': its calibration slope '1e-320' is not a number other than 0; it is shown in nA "
           "only.";
    QTest::newRow("two of them, a line each")
        << BadSetting::SulfideViTextAndSlope
        << "'HS-' is not measured: its Vi 'abc' is not a number.\n'FeS': its calibration slope "
           "'x' is not a number other than 0; it is shown in nA only.";
}

// OK checks nothing new and shows no box; the review screen names the row above the result
// list; the run writes oxygen's lines as ever, and the box after Job Complete names it again.
void ResultsWindowTest::badRowNamedWhileOkAndTheRunGoOn() {
    QFETCH(BadSetting, setting);
    QFETCH(QString, named);
    SmallDirectory small;
    ChooseFiles(small.dir);
    switch (setting) {
        case BadSetting::SulfideViText:
            CheckBox9(Settings())->setChecked(true);
            Edit6(Settings())->setText(QStringLiteral("abc"));
            Edit7(Settings())->setText(QStringLiteral("0.6"));
            break;
        case BadSetting::SulfideViBeyondAFloat:
            CheckBox9(Settings())->setChecked(true);
            Edit6(Settings())->setText(QStringLiteral("1e39"));
            Edit7(Settings())->setText(QStringLiteral("0.6"));
            break;
        case BadSetting::NamelessFreeRow:
        case BadSetting::FreeRowNamedO2:
        case BadSetting::FreeRowNamedAtLength:
            CheckBox11(Settings())->setChecked(true);
            Edit10(Settings())
                ->setText(setting == BadSetting::NamelessFreeRow  ? QStringLiteral("  ")
                          : setting == BadSetting::FreeRowNamedO2 ? QStringLiteral("O2")
                                                                  : "H\nS" + QString(120000, u'x'));
            Edit11(Settings())
                ->setText(setting == BadSetting::FreeRowNamedAtLength ? QStringLiteral("x")
                                                                      : QStringLiteral("0.2"));
            Edit12(Settings())->setText(QStringLiteral("0.6"));
            break;
        case BadSetting::OxygenSlopeZero:
            SetCalibration(1, QStringLiteral("0"), QString());
            break;
        case BadSetting::OxygenSlopeSubnormal:
            SetCalibration(1, QStringLiteral("1e-320"), QString());
            break;
        case BadSetting::SulfideViTextAndSlope:
            CheckBox9(Settings())->setChecked(true);
            Edit6(Settings())->setText(QStringLiteral("abc"));
            CheckBox10(Settings())->setChecked(true);
            Edit8(Settings())->setText(QStringLiteral("0.3"));
            Edit9(Settings())->setText(QStringLiteral("0.5"));
            SetCalibration(4, QStringLiteral("x"), QString());
            break;
    }
    Next(Settings())->click();
    QVERIFY(Review().isVisible());
    QVERIFY(Boxes().Take().isEmpty());
    QVERIFY(PeakProblems(Review())->isVisible());
    QCOMPARE(PeakProblems(Review())->toPlainText(), named);
    QVERIFY(!PeakProblems(Review())->geometry().intersects(Memo1(Review())->geometry()));

    Run(Review())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
    QCOMPARE(test_support::MemoLines(Review()),
             (QStringList{MemoTitle} + SmallResults + QStringList{" ", JobComplete}));
    const QList<test_support::BoxSeen> after = Boxes().Take();
    QCOMPARE(after.size(), 1);
    // The flags of a row measured where the scans have no step come after, as a group of their
    // own.
    QCOMPARE(after.front().text.section(QStringLiteral("\n\n"), 0, 0), named);
    QCOMPARE(PeakProblems(Review())->toPlainText(), named);
}

// A run at the settings screen's initial state writes no peaks table and names nothing. Ticking
// HS- and FeS, with a bad free row and a calibration besides, writes the peaks table and leaves
// both reports (past the time) and the result lines byte for byte as they were.
void ResultsWindowTest::otherRowsLeaveReportsAndLinesAsTheyAre() {
    SmallDirectory small;
    ChooseFiles(small.dir);
    NextAndRun();
    QVERIFY(!std::filesystem::exists(small.dir.path() / PeaksTableName));
    QVERIFY(!PeakProblems(Review())->isVisibleTo(&Review()));
    QVERIFY(Boxes().Take().isEmpty());
    const std::string summary = PastTimeLine(small.dir.Read(SummaryReportName));
    const std::string plot = small.dir.Read(PlotReportName);
    const QStringList lines = test_support::MemoLines(Review()).mid(1);

    StartOver(small.dir);
    SetSulfideAndOxygenCalibration();
    CheckBox10(Settings())->setChecked(true);
    Edit8(Settings())->setText(QStringLiteral("0.3"));
    Edit9(Settings())->setText(QStringLiteral("0.5"));
    CheckBox11(Settings())->setChecked(true);
    SetCalibration(3, QStringLiteral("4"), QStringLiteral("0.5"));
    NextAndRun();
    QCOMPARE(PastTimeLine(small.dir.Read(SummaryReportName)), summary);
    QCOMPARE(small.dir.Read(PlotReportName), plot);
    QCOMPARE(test_support::MemoLines(Review()).mid(1 + lines.size()), lines);
    // The header, then a row per file and measured analyte: O2, HS- and FeS.
    const QString table = QString::fromStdString(small.dir.Read(PeaksTableName));
    QCOMPARE(table.count(QStringLiteral("\r\n")), 1 + 4 * 3);
    QCOMPARE(Boxes().Take().size(), 1);  // the free row: it has no Vi
}

// Enabled exactly when Profile is: not before the first run nor while one goes on, after a run
// that completed a sample, and not after one that completed none, which closes an open table.
void ResultsWindowTest::resultsButtonFollowsProfile() {
    SmallDirectory small;
    ChooseFiles(small.dir);
    Next(Settings())->click();
    QPushButton* results = ShowResults(Review());
    QVERIFY(!results->isEnabled());
    // Beside Profile, in the window and over none of its other controls.
    QVERIFY(Review().rect().contains(results->geometry()));
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             Panel1(Review()), Panel2(Review()), BitBtn1(Review()), Run(Review()),
             EndProgram(Review()), ShowProfile(Review())}) {
        QVERIFY2(!control->geometry().intersects(results->geometry()),
                 qPrintable(control->objectName()));
    }

    test_support::RunGate gate(2);
    Review().HookNextRun(gate.Hook());
    Run(Review())->click();
    QVERIFY(gate.WaitUntilHeld());
    QVERIFY(!ShowResults(Review())->isEnabled());
    gate.Open();
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
    QVERIFY(ShowProfile(Review())->isEnabled());
    QVERIFY(ShowResults(Review())->isEnabled());
    ShowResults(Review())->click();
    QVERIFY(Review().ResultsTable()->isVisible());

    StartOver(small.dir);
    Edit1(Settings())->setText(QStringLiteral("5"));
    Boxes().Take();
    NextAndRun();
    QVERIFY(!ShowProfile(Review())->isEnabled());
    QVERIFY(!ShowResults(Review())->isEnabled());
    // An open table follows the latest run: it has nothing to show.
    QVERIFY(!Review().ResultsTable()->isVisible());
}

// Every file of the run, the omitted first replicate and the file that is no scan among them,
// once per analyte, oxygen first; concentrations as (height - 1) / 2, the sample's statistics on
// the row of the file that completes it.
void ResultsWindowTest::tableListsEveryFileAndAnalyte() {
    SmallDirectory small;
    ResultsWindow* window = RunAndShowResults(small);
    QVERIFY(window != nullptr);
    QCOMPARE(AccessibleName(ResultsTable(*window)), QStringLiteral("Results table"));
    QCOMPARE(ColumnTexts(Column::File),
             (QStringList{"a1.scn", "a1.scn", "a2.scn", "a2.scn", "a3.scn", "a3.scn", "notes.txt",
                          "notes.txt"}));
    QCOMPARE(ColumnTexts(Column::AnalyteName),
             (QStringList{"O2", "HS-", "O2", "HS-", "O2", "HS-", "O2", "HS-"}));
    QCOMPARE(ColumnTexts(Column::Kept).mid(0, 6),
             (QStringList{"no", "no", "yes", "yes", "yes", "yes"}));
    QCOMPARE(ColumnTexts(Column::Height),
             (QStringList{"9.000", "9.000", "10.000", "10.000", "12.000", "12.000", "", ""}));
    QCOMPARE(ColumnTexts(Column::Concentration),
             (QStringList{"4.000", "", "4.500", "", "5.500", "", "", ""}));
    QCOMPARE(ColumnTexts(Column::Status).mid(6),
             (QStringList{"Not scan data file", "Not scan data file"}));
    QCOMPARE(ColumnTexts(Column::AverageHeight),
             (QStringList{"", "", "", "", "11.000", "11.000", "", ""}));
    QCOMPARE(ColumnTexts(Column::DeviationHeight).at(4), QStringLiteral("1.414"));
    QCOMPARE(ColumnTexts(Column::AverageConcentration),
             (QStringList{"", "", "", "", "5.000", "", "", ""}));
}

// By value, both ways: as text "10.000" would come before "9.000". Cells without a value stay
// together at one end.
void ResultsWindowTest::columnsSortByValue() {
    SmallDirectory small;
    QVERIFY(RunAndShowResults(small) != nullptr);
    QHeaderView* head = ResultsTable(*Review().ResultsTable())->horizontalHeader();
    const QStringList ascending = {"9.000", "9.000", "10.000", "10.000", "12.000", "12.000"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (int click = 0; click < 2; ++click) {
        ClickHead(Column::Height);
        QCOMPARE(head->sortIndicatorSection(), static_cast<int>(Column::Height));
        QStringList heights = ColumnTexts(Column::Height);
        heights.removeAll(QString());
        QCOMPARE(heights,
                 head->sortIndicatorOrder() == Qt::AscendingOrder ? ascending : descending);
        const QStringList all = ColumnTexts(Column::Height);
        QVERIFY(all.indexOf(QString()) == 0 || all.lastIndexOf(QString()) == all.size() - 1);
    }
    // The file names as text, and the list position as a number.
    ClickHead(Column::Position);
    if (head->sortIndicatorOrder() != Qt::AscendingOrder) ClickHead(Column::Position);
    QCOMPARE(ColumnTexts(Column::File).first(), QStringLiteral("a1.scn"));
    QCOMPARE(ColumnTexts(Column::AnalyteName).mid(0, 2), (QStringList{"O2", "HS-"}));
}

void ResultsWindowTest::saveAsCsvWritesThePeaksTable() {
    SmallDirectory small;
    ResultsWindow* window = RunAndShowResults(small);
    QVERIFY(window != nullptr);
    // Sorted differently on screen: the file keeps the run's order.
    ClickHead(Column::Height);
    TempDir elsewhere;
    const QString path = QString::fromStdString((elsewhere.path() / "table.csv").string());
    window->SetNameChooser([&](QWidget*) { return path; });
    SaveCsv(*window)->click();
    QVERIFY(Boxes().Take().isEmpty());
    const std::string written = elsewhere.Read("table.csv");
    QVERIFY(!written.empty());
    QCOMPARE(written, small.dir.Read(PeaksTableName));
}

void ResultsWindowTest::saveAsCsvNeverReplacesTheRunsFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("taken");  // a pattern of what the error box says
    QTest::newRow("the summary report") << "KelmarinSummary.txt"
                                        << "is the summary report";
    QTest::newRow("the run's own peaks table") << "KelmarinPeaks.csv"
                                               << "is the peaks table";
    QTest::newRow("a listed file by another spelling") << "./a2.scn"
                                                       << "is the listed file 'a2\\.scn'";
    QTest::newRow("a symbolic link")
        << "link.csv"
        << "^Cannot create the results table '[^']*/link\\.csv': it is a symbolic link";
}

// The error box says why, and whatever stood there, or behind the link, is unchanged.
void ResultsWindowTest::saveAsCsvNeverReplacesTheRunsFiles() {
    QFETCH(QString, name);
    QFETCH(QString, taken);
    SmallDirectory small;
    TempDir elsewhere;
    ResultsWindow* window = RunAndShowResults(small);
    QVERIFY(window != nullptr);
    // After the run, so that it is not one of its listed files.
    const std::string behind = elsewhere.Write("behind.csv", "not to be replaced\n");
    std::filesystem::create_symlink(behind, small.dir.path() / "link.csv");
    const std::string file = name.toStdString();
    const std::string before = small.dir.Read(file);
    const QString path = QString::fromStdString(small.dir.str()) + u'/' + name;
    window->SetNameChooser([&](QWidget*) { return path; });
    SaveCsv(*window)->click();
    const QList<test_support::BoxSeen> boxes = Boxes().Take();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.front().text.contains(QRegularExpression(taken)),
             qPrintable(boxes.front().text));
    QCOMPARE(small.dir.Read(file), before);
    QVERIFY(std::filesystem::is_symlink(small.dir.path() / "link.csv"));
}

void ResultsWindowTest::saveAsCsvOffersANameTheSaveAccepts_data() {
    QTest::addColumn<bool>("listed");  // a file of the run takes the first name offered
    QTest::addColumn<QString>("offered");
    QTest::newRow("beside the run's reports") << false << "KelmarinResults.csv";
    QTest::newRow("a listed file has that name") << true << "KelmarinResults-2.csv";
}

// The dialog opens in the run's directory at a name that is none of the run's files (its own
// peaks table is refused), and taking it as it stands writes the run's table there.
void ResultsWindowTest::saveAsCsvOffersANameTheSaveAccepts() {
    QFETCH(bool, listed);
    QFETCH(QString, offered);
    SmallDirectory small;
    if (listed) small.dir.Write("KelmarinResults.csv", "a listed file\n");
    ResultsWindow* window = RunAndShowResults(small);
    QVERIFY(window != nullptr);
    StopWatchingBoxes();
    QString directory;
    QString name;
    int dialogs = 0;
    {
        const test_support::ModalWatch watch([&](QWidget* shown) {
            auto* dialog = qobject_cast<QFileDialog*>(shown);
            if (dialog == nullptr) return test_support::CloseModal(shown);
            ++dialogs;
            directory = dialog->directory().absolutePath();
            name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            // As the Save button does; QFileDialog keeps its own accept() protected.
            static_cast<QDialog*>(dialog)->accept();
        });
        SaveCsv(*window)->click();
        QCOMPARE(watch.Boxes().size(), 0);
    }
    WatchBoxes();
    QCOMPARE(dialogs, 1);
    QCOMPARE(QDir(directory).canonicalPath(),
             QDir(QString::fromStdString(small.dir.str())).canonicalPath());
    QCOMPARE(name, offered);
    QCOMPARE(small.dir.Read(offered.toStdString()), small.dir.Read(PeaksTableName));
    if (listed) QCOMPARE(small.dir.Read("KelmarinResults.csv"), std::string("a listed file\n"));
}

void ResultsWindowTest::opensWideEnoughForItsColumns_data() {
    QTest::addColumn<QRect>("room");
    QTest::newRow("a wide screen: every column, and no more") << QRect(0, 0, 4000, 1200);
    QTest::newRow("a narrow screen: as wide as it") << QRect(0, 0, 640, 480);
}

// Sized for its columns within the room a screen leaves: on a wide one every column shows
// without scrolling and the window is no wider than they need; on a narrow one it takes the
// screen's width. Opened by the Results button, it fits the screen it is on.
void ResultsWindowTest::opensWideEnoughForItsColumns() {
    QFETCH(QRect, room);
    SmallDirectory small;
    ResultsWindow* window = RunAndShowResults(small);
    QVERIFY(window != nullptr);
    const QRect available = window->screen()->availableGeometry();
    QVERIFY2(window->frameGeometry().width() <= available.width(),
             qPrintable(QString::number(window->frameGeometry().width())));
    QCOMPARE(window->height(), 480);

    window->FitColumns(room);
    QApplication::processEvents();
    QTableView* table = ResultsTable(*window);
    const int columns = table->horizontalHeader()->length();
    if (room.width() > columns + 100) {
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        QVERIFY(window->width() < columns + 100);
    } else {
        QCOMPARE(window->frameGeometry().width(), room.width());
        QVERIFY(table->horizontalScrollBar()->maximum() > 0);
    }
    // Shown again, it keeps the size it was given.
    const QSize given = window->size() - QSize(10, 10);
    window->resize(given);
    window->hide();
    ShowResults(Review())->click();
    QCOMPARE(window->size(), given);
}

KELMARIN_SCREEN_TEST_MAIN(ResultsWindowTest)
#include "results_window_test.moc"
