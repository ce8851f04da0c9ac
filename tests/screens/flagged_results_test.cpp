// SPDX-License-Identifier: GPL-3.0-or-later
// Doubtful measurements as the desktop shows them: samples that hold a bad scan are named in the
// box after Job Complete, each flagged file and sample in a sentence, cut at ten lines; the
// Results window marks flagged rows, and leaves flagged or unticked replicates out of the
// statistics it shows, which then agree with a computation of their own here and say how many
// they leave out. Leaving nothing out, or nothing being flagged, changes none of the values.

#include <qcustomplot.h>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "plots/profile_window.h"
#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/next_screen.h"
#include "screens/results_table_model.h"
#include "screens/results_window.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/support/measurement_cases.h"
#include "tests/support/run_fixture.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using test_support::HangBoundMs;
using test_support::PeakScan;
using test_support::Sweep;
using test_support::TempDir;
using Column = ResultsTableModel::Column;

namespace {

const QString ViNoStep = "no falling step in the Vi window, a fallback chose the minimum";
const QString VfNoStep = "no falling step in the Vf window, a fallback chose the maximum";
const QString NoPoint = "a fallback chose no point, so the value is not a measurement";
const QString Negative = "the peak height is negative";
const QString FlaggedReplicate = "a kept replicate is flagged";
const QString EdgeExtremum =
    "a chosen point is on its window's edge: the peak may lie outside the window";

// No falling step anywhere: the fallbacks find no point and the 666.0 placeholder enters O2.
std::string FlatScan(const std::string& label) {
    return Sweep(label, [](int) { return 2.5; }).Text();
}

struct File {
    QString name;
    std::string bytes;
};

// The settings a case types on the settings screen beyond half-width 0.
struct Typed {
    QString replicates = QStringLiteral("3");
    QString omit = QStringLiteral("1");
    QString vi = QStringLiteral("0.17");
    QString vf = QStringLiteral("0.66");
};

// A sample's sentence, from the name of the file completing it.
QString SampleSentence(int sample, const QString& completing, const QString& flags) {
    return QStringLiteral("Sample %1, completed by '%2', is flagged: 'O2': %3.")
        .arg(sample)
        .arg(completing, flags);
}

QString FileSentence(const QString& path, const QString& flags) {
    return "The scan file '" + path + "' is flagged: " + flags + ".";
}

// The statistics of `values` as a chemist computes them: the mean, the sample standard
// deviation and the standard error of the mean.
struct Expected {
    double average;
    double deviation;
    double error;
};

Expected ComputeStatistics(const std::vector<double>& values) {
    const double n = static_cast<double>(values.size());
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    double squares = 0.0;
    for (double value : values) squares += (value - mean) * (value - mean);
    const double deviation = std::sqrt(squares / (n - 1.0));
    return {mean, deviation, deviation / std::sqrt(n)};
}

bool Near(double a, double b) {
    return std::abs(a - b) <= 1e-4 * std::max(1.0, std::abs(b));
}

}  // namespace

Q_DECLARE_METATYPE(Typed)

class FlaggedResultsTest : public test_support::ScreenTestBase {
    Q_OBJECT

private slots:
    void hostileSamplesNamedAfterJobComplete_data();
    void hostileSamplesNamedAfterJobComplete();
    void flaggedRowsMarked();
    void leavingOutAgreesWithAnIndependentCount();
    void nothingFlaggedLeavesTheValuesAsTheRunWroteThem();
    void oneSelectionForTheTableTheProfileAndTheSavedTable();

private:
    // Writes `files` into a fresh directory, chooses them all and runs them with `typed`.
    void Run(const std::vector<File>& files, const Typed& typed);
    ResultsWindow* ShowResultsWindow();
    // The row of file `name`'s O2 in the table as it is sorted now.
    int RowOf(const QString& name) const;
    QVariant Cell(const QString& name, Column column, int role = Qt::DisplayRole) const;
    Expected Shown(const QString& name) const;
};

void FlaggedResultsTest::Run(const std::vector<File>& files, const Typed& typed) {
    for (const File& file : files) Directory().Write(file.name.toStdString(), file.bytes);
    TFileScreen& chooser = Files();
    chooser.Show();
    QVERIFY(QTest::qWaitForWindowActive(&chooser, HangBoundMs));
    DirectoryListBox1(chooser)->SetDirectory(QString::fromStdString(Directory().str()));
    Button1(chooser)->click();
    Start(chooser)->click();
    QVERIFY(QTest::qWaitForWindowActive(&Settings(), HangBoundMs));
    Edit13(Settings())->setText(QStringLiteral("0"));
    Edit1(Settings())->setText(typed.replicates);
    Edit14(Settings())->setText(typed.omit);
    Edit2(Settings())->setText(typed.vi);
    Edit3(Settings())->setText(typed.vf);
    Next(Settings())->click();
    QVERIFY(Review().isVisible());
    kelmarin::Run(Review())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
}

ResultsWindow* FlaggedResultsTest::ShowResultsWindow() {
    ShowResults(Review())->click();
    ResultsWindow* window = Review().ResultsTable();
    return window != nullptr && window->isVisible() ? window : nullptr;
}

int FlaggedResultsTest::RowOf(const QString& name) const {
    const QAbstractItemModel* model = ResultsTable(*Review().ResultsTable())->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, Column::File).data().toString() == name &&
            model->index(row, Column::AnalyteName).data().toString() == u"O2")
            return row;
    }
    return -1;
}

QVariant FlaggedResultsTest::Cell(const QString& name, Column column, int role) const {
    const QAbstractItemModel* model = ResultsTable(*Review().ResultsTable())->model();
    return model->index(RowOf(name), column).data(role);
}

Expected FlaggedResultsTest::Shown(const QString& name) const {
    const int role = ResultsTableModel::SortRole;
    return {Cell(name, Column::AverageHeight, role).toDouble(),
            Cell(name, Column::DeviationHeight, role).toDouble(),
            Cell(name, Column::ErrorHeight, role).toDouble()};
}

void FlaggedResultsTest::hostileSamplesNamedAfterJobComplete_data() {
    QTest::addColumn<std::vector<File>>("files");
    QTest::addColumn<Typed>("typed");
    // The box's flag sentences, which name the files as listed.
    QTest::addColumn<QStringList>("sentences");

    const std::string a1 = PeakScan("A1", 9.0).Text();
    const std::string a2 = PeakScan("A2", 10.0).Text();
    // The Vf fallback takes the window's last point, as high as the one after it.
    const QString flat =
        ViNoStep + "; " + VfNoStep + "; " + NoPoint + "; " + Negative + "; " + EdgeExtremum;
    QTest::newRow("a flat scan among the kept replicates")
        << std::vector<File>{{"a1.scn", a1}, {"a2.scn", a2}, {"a3.scn", FlatScan("F3")}} << Typed{}
        << QStringList{FileSentence("a3.scn", "'O2': " + flat),
                       SampleSentence(1, "a3.scn", FlaggedReplicate)};
    // The doubtful scan first, as the omitted replicate: its sample counts no flagged one.
    QTest::newRow("no falling step in the Vf window")
        << std::vector<File>{{"a0.scn",
                              Sweep("S1", [](int i) { return i == 20 ? 50.0 : i; }).Text()},
                             {"a1.scn", a1},
                             {"a2.scn", a2}}
        << Typed{}
        << QStringList{FileSentence("a0.scn", "'O2': " + VfNoStep + "; " + EdgeExtremum)};
    QTest::newRow("a negative height")
        << std::vector<File>{{"a0.scn", PeakScan("N1", -5.0).Text()},
                             {"a1.scn", a1},
                             {"a2.scn", a2}}
        << Typed{} << QStringList{FileSentence("a0.scn", "'O2': " + Negative)};
    const QString wrong_sign =
        "'O2': " + ViNoStep + "; " + VfNoStep + "; " + NoPoint +
        "; the Vi window holds no point of the scan; the Vf window holds no point of the scan "
        "(the file's potentials run from -1 to 0 V; Vi and Vf are typed with the sign inverted, "
        "so that Vi -0.17 and Vf -0.66 stand for 0.17 and 0.66 V in the file); Vi is above Vf";
    QTest::newRow("Vi and Vf typed with the file's own sign")
        << std::vector<File>{{"a0.scn", a1}, {"a1.scn", a1}, {"a2.scn", a2}}
        << Typed{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("-0.17"),
                 QStringLiteral("-0.66")}
        << QStringList{FileSentence("a0.scn", wrong_sign), FileSentence("a1.scn", wrong_sign),
                       FileSentence("a2.scn", wrong_sign),
                       SampleSentence(1, "a2.scn", FlaggedReplicate)};
    QTest::newRow("a file that is not a scan mid-sample, too few kept replicates")
        << std::vector<File>{{"a1.scn", a1}, {"b.txt", "Notes, not a scan.\n"}, {"c2.scn", a2}}
        << Typed{}
        << QStringList{SampleSentence(1, "c2.scn",
                                      "a file that is not a scan file takes a replicate's "
                                      "place; fewer kept replicates than the settings ask for")};

    // Twelve negative scans in four samples: a sentence per file, and per sample on the file
    // completing it, in list order; ten of them shown.
    std::vector<File> negatives;
    QStringList sentences;
    for (int i = 1; i <= 12; ++i) {
        const QString name = QStringLiteral("f%1.scn").arg(i, 2, 10, QChar(u'0'));
        negatives.push_back({name, PeakScan("N", -5.0).Text()});
        sentences << FileSentence("" + name, "'O2': " + Negative);
        if (i % 3 == 0) sentences << SampleSentence(i / 3, "" + name, FlaggedReplicate);
    }
    const qsizetype more = sentences.size() - 10;
    sentences = sentences.mid(0, 10) << QStringLiteral("... and %1 more.").arg(more);
    QTest::newRow("sixteen sentences, cut at ten") << negatives << Typed{} << sentences;
}

// The flags come as a group of their own after the problems and warnings; none of these files
// has another problem, so the box holds the flags alone, and as nothing failed, it is a warning.
void FlaggedResultsTest::hostileSamplesNamedAfterJobComplete() {
    QFETCH(std::vector<File>, files);
    QFETCH(Typed, typed);
    QFETCH(QStringList, sentences);
    Run(files, typed);
    const QList<test_support::BoxSeen> boxes = Boxes().Take();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.front().text, sentences.join(u'\n'));
    QCOMPARE(boxes.front().icon, QMessageBox::Warning);
    QCOMPARE(boxes.front().title, QStringLiteral("Kelmarin"));
}

// The replicates of one sample of five, the first omitted: 9, 10, 12, 15 and a flat scan.
std::vector<File> SampleWithAFlatScan() {
    return {{"a1.scn", PeakScan("A1", 9.0).Text()},
            {"a2.scn", PeakScan("A2", 10.0).Text()},
            {"a3.scn", PeakScan("A3", 12.0).Text()},
            {"a4.scn", PeakScan("A4", 15.0).Text()},
            {"a5.scn", FlatScan("A5")}};
}

const Typed FiveOmitOne{QStringLiteral("5"), QStringLiteral("1")};

// A mark in a column of its own words, the meanings for a tooltip and a screen reader, and a
// ground, on the flagged rows only.
void FlaggedResultsTest::flaggedRowsMarked() {
    Run(SampleWithAFlatScan(), FiveOmitOne);
    Boxes().Take();
    QVERIFY(ShowResultsWindow() != nullptr);
    QCOMPARE(Cell("a5.scn", Column::Flags).toString(),
             QStringLiteral(
                 "\u2691 vi-no-step;vf-no-step;no-point;negative;edge-extremum;flagged-replicate"));
    QVERIFY(Cell("a5.scn", Column::Flags, Qt::ToolTipRole).toString().contains(Negative));
    QVERIFY(Cell("a5.scn", Column::Height, Qt::ToolTipRole).toString().contains(NoPoint));
    QVERIFY(Cell("a5.scn", Column::Flags, Qt::AccessibleTextRole)
                .toString()
                .startsWith(QStringLiteral("Flagged: ")));
    QVERIFY(Cell("a5.scn", Column::File, Qt::BackgroundRole).isValid());
    for (const QString name : {"a1.scn", "a2.scn", "a4.scn"}) {
        QCOMPARE(Cell(name, Column::Flags).toString(), QString());
        QVERIFY(!Cell(name, Column::File, Qt::BackgroundRole).isValid());
    }
    // The omitted replicate is in no statistics: it has no tick.
    QVERIFY(!Cell("a1.scn", Column::Counted, Qt::CheckStateRole).isValid());
    QCOMPARE(Cell("a2.scn", Column::Counted, Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// The check box, then a hand untick: the statistics shown agree with the kept heights computed
// here, the note counts what is left out, and the saved table carries that count.
void FlaggedResultsTest::leavingOutAgreesWithAnIndependentCount() {
    Run(SampleWithAFlatScan(), FiveOmitOne);
    Boxes().Take();
    ResultsWindow* window = ShowResultsWindow();
    QVERIFY(window != nullptr);
    QCOMPARE(LeftOutNote(*window)->accessibleName(),
             QStringLiteral("Statistics count every kept replicate."));
    TempDir elsewhere;
    const auto save = [&](const std::string& name) {
        const QString path = QString::fromStdString((elsewhere.path() / name).string());
        window->SetNameChooser([path](QWidget*) { return path; });
        SaveCsv(*window)->click();
        return elsewhere.Read(name);
    };
    const std::string run_table = save("run.csv");
    // The run's own: the placeholder of the flat scan counted.
    QVERIFY(Near(Shown("a5.scn").average, ComputeStatistics({10, 12, 15, -663.5}).average));

    LeaveOutFlagged(*window)->click();
    Expected expected = ComputeStatistics({10, 12, 15});
    Expected shown = Shown("a5.scn");
    QVERIFY2(Near(shown.average, expected.average), qPrintable(QString::number(shown.average)));
    QVERIFY(Near(shown.deviation, expected.deviation));
    QVERIFY(Near(shown.error, expected.error));
    QCOMPARE(LeftOutNote(*window)->accessibleName(),
             QStringLiteral("Statistics leave out 1 replicate: 1 flagged, 0 unticked by hand."));

    QAbstractItemModel* model = ResultsTable(*window)->model();
    QVERIFY(model->setData(model->index(RowOf("a3.scn"), Column::Counted), Qt::Unchecked,
                           Qt::CheckStateRole));
    expected = ComputeStatistics({10, 15});
    shown = Shown("a5.scn");
    QVERIFY(Near(shown.average, expected.average));
    QVERIFY(Near(shown.deviation, expected.deviation));
    QVERIFY(Near(shown.error, expected.error));
    QCOMPARE(Cell("a5.scn", Column::AverageHeight).toString(), QStringLiteral("12.500"));
    QCOMPARE(LeftOutNote(*window)->accessibleName(),
             QStringLiteral("Statistics leave out 2 replicates: 1 flagged, 1 unticked by hand."));

    const QStringList lines =
        QString::fromStdString(save("left_out.csv")).split(QStringLiteral("\r\n"));
    QVERIFY(Boxes().Take().isEmpty());
    const qsizetype left_out = lines.front().split(u',').indexOf(QStringLiteral("left_out"));
    QVERIFY(left_out >= 0);
    const QStringList completing = lines.at(5).split(u',');
    QCOMPARE(completing.at(0), QStringLiteral("5"));
    QCOMPARE(completing.at(left_out), QStringLiteral("2"));
    QVERIFY(completing.contains(QStringLiteral("12.500")) ||
            completing.contains(QStringLiteral("12.5")));

    // Ticked again and the box cleared: the run's own values and the run's own table.
    QVERIFY(model->setData(model->index(RowOf("a3.scn"), Column::Counted), Qt::Checked,
                           Qt::CheckStateRole));
    LeaveOutFlagged(*window)->click();
    QCOMPARE(LeftOutNote(*window)->accessibleName(),
             QStringLiteral("Statistics count every kept replicate."));
    QCOMPARE(save("again.csv"), run_table);
}

// Nothing flagged: leaving the flagged out leaves every value as the plot report gives it.
void FlaggedResultsTest::nothingFlaggedLeavesTheValuesAsTheRunWroteThem() {
    Run({{"a1.scn", PeakScan("A1", 9.0).Text()},
         {"a2.scn", PeakScan("A2", 10.0).Text()},
         {"a3.scn", PeakScan("A3", 12.0).Text()}},
        Typed{});
    QVERIFY(Boxes().Take().isEmpty());
    ResultsWindow* window = ShowResultsWindow();
    QVERIFY(window != nullptr);
    const Column statistics[] = {Column::AverageHeight, Column::DeviationHeight,
                                 Column::ErrorHeight};
    QStringList before;
    for (Column column : statistics) before << Cell("a3.scn", column).toString();
    LeaveOutFlagged(*window)->click();
    QVERIFY(LeaveOutFlagged(*window)->isChecked());
    QStringList after;
    for (Column column : statistics) after << Cell("a3.scn", column).toString();
    QCOMPARE(after, before);
    QCOMPARE(after, (QStringList{"11.000", "1.414", "1.000"}));
    const QString plot = QString::fromStdString(Directory().Read(PlotReportName));
    for (const QString& value : after) QVERIFY2(plot.contains(value), qPrintable(value));
    QCOMPARE(LeftOutNote(*window)->accessibleName(),
             QStringLiteral("Statistics count every kept replicate."));
}

// The rows of a saved table by column name, keyed by position; names here hold no comma.
struct SavedTable {
    explicit SavedTable(const std::string& bytes) {
        QStringList lines = QString::fromStdString(bytes).split(QStringLiteral("\r\n"));
        header = lines.takeFirst().split(u',');
        for (const QString& line : lines) {
            if (!line.isEmpty()) rows << line.split(u',');
        }
    }
    QString Field(int position, const QString& column) const {
        const qsizetype at = header.indexOf(column);
        for (const QStringList& row : rows) {
            if (row.value(0) == QString::number(position)) return row.value(at);
        }
        return QStringLiteral("no row");
    }
    QStringList header;
    QList<QStringList> rows;
};

// The Results window's ticks and Leave out flagged are the run's one selection: the profile
// recounts by them and draws the unticked replicates apart, its own check box is the same
// choice, and the saved table says which rows it left out and how many, also where the sample
// keeps too few for statistics. Reopened, the table keeps its ticks; the next run starts anew.
void FlaggedResultsTest::oneSelectionForTheTableTheProfileAndTheSavedTable() {
    // Kept: a2 10, a3 12, a4 15 and the flat a5, flagged, whose O2 is the placeholder's -663.5.
    Run(SampleWithAFlatScan(), FiveOmitOne);
    Boxes().Take();
    ResultsWindow* window = ShowResultsWindow();
    QVERIFY(window != nullptr);
    QAbstractItemModel* model = ResultsTable(*window)->model();
    for (const char* name : {"a3.scn", "a4.scn"}) {
        QVERIFY(model->setData(model->index(RowOf(QString::fromLatin1(name)), Column::Counted),
                               Qt::Unchecked, Qt::CheckStateRole));
    }

    ShowProfile(Review())->click();
    ProfileWindow* profile = Review().Profile();
    QVERIFY(profile != nullptr && profile->isVisible());
    const auto values = [profile](const char* graph) {
        std::vector<double> found;
        if (const auto* drawn = profile->Plot()->findChild<QCPGraph*>(QString::fromLatin1(graph)))
            for (const QCPGraphData& point : *drawn->data()) found.push_back(point.value);
        return found;
    };
    const std::vector<double> averages = values("averages");
    QCOMPARE(averages.size(), std::size_t{1});
    QVERIFY2(Near(averages.front(), ComputeStatistics({10, -663.5}).average),
             qPrintable(QString::number(averages.front())));
    QCOMPARE(values("unticked replicates"), (std::vector<double>{12, 15}));
    QVERIFY(!profile->LeaveOutFlagged()->isChecked());

    // Leaving the flagged out in the table leaves one replicate: no statistics, in either view.
    LeaveOutFlagged(*window)->click();
    QVERIFY(profile->LeaveOutFlagged()->isChecked());
    QCOMPARE(values("averages"), std::vector<double>());
    QVERIFY(Cell("a5.scn", Column::AverageHeight).toString().isEmpty());

    TempDir elsewhere;
    const QString path = QString::fromStdString((elsewhere.path() / "left_out.csv").string());
    window->SetNameChooser([path](QWidget*) { return path; });
    SaveCsv(*window)->click();
    QVERIFY(Boxes().Take().isEmpty());
    const SavedTable saved(elsewhere.Read("left_out.csv"));
    QVERIFY(saved.header.contains(QStringLiteral("counted")));
    QStringList counted;
    for (int position = 1; position <= 5; ++position)
        counted << saved.Field(position, QStringLiteral("counted"));
    QCOMPARE(counted, (QStringList{"false", "true", "false", "false", "false"}));
    QCOMPARE(saved.Field(5, QStringLiteral("left_out")), QStringLiteral("3"));
    QCOMPARE(saved.Field(5, QStringLiteral("avg_height_nA")), QString());

    // The profile's box is the same choice.
    profile->LeaveOutFlagged()->click();
    QVERIFY(!LeaveOutFlagged(*window)->isChecked());
    QCOMPARE(values("averages").size(), std::size_t{1});

    window->close();
    QVERIFY(ShowResultsWindow() != nullptr);
    QCOMPARE(Cell("a3.scn", Column::Counted, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    kelmarin::Run(Review())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
    QCOMPARE(Cell("a3.scn", Column::Counted, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(values("unticked replicates").empty());
}

KELMARIN_SCREEN_TEST_MAIN(FlaggedResultsTest)
#include "flagged_results_test.moc"
