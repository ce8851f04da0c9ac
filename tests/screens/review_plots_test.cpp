// SPDX-License-Identifier: GPL-3.0-or-later
// The plots the review screen opens after a run: a double-click on a file's name or on its
// result line plots that file as its run analysed it, whatever the settings screen says since,
// and a line of an earlier run with that run's settings; the Profile button, enabled once a run
// has completed a sample, opens the run's profile, whose points are the plot report's. Both
// windows are found by their accessible names and save their pictures through their buttons.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QtTest>
#include <string>
#include <vector>

#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/next_screen.h"
#include "tests/screens/support/accessible_find.h"
#include "tests/screens/support/memo_lines.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/plot_reading.h"
#include "tests/screens/support/run_gate.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/screens/support/settings_texts.h"
#include "tests/support/measurement_cases.h"
#include "tests/support/run_fixture.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using test_support::HangBoundMs;
using test_support::JobComplete;
using test_support::MemoTitle;
using test_support::TempDir;

namespace {

// Two samples of three scans (S1R1 to S2R3), then a file that is not a scan; the file list
// shows them in this order.
const std::vector<std::string> Names = {"st01_r1.txt", "st01_r2.txt", "st01_r3.txt", "st02_r1.txt",
                                        "st02_r2.txt", "st02_r3.txt", "z_notes.txt"};

struct Samples {
    Samples() {
        for (const std::string& name : Names) dir.Write(name, test_support::SampleBytes(name));
    }
    TempDir dir;
};

using Texts = test_support::SettingsTexts;

// A double-click as the window system delivers it: press, release, double-click, release.
void DoubleClickAt(QWidget* widget, QPoint at) {
    for (const auto& [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                     std::pair{QEvent::MouseButtonRelease, Qt::NoButton},
                                     std::pair{QEvent::MouseButtonDblClick, Qt::LeftButton},
                                     std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// What a run over `name` alone writes on its summary line with these texts.
std::string SummaryLineAlone(const std::string& name, const Texts& texts) {
    return test_support::SummaryOfOneFile(name, test_support::SampleBytes(name), texts);
}

}  // namespace

class ReviewPlotsTest : public test_support::ScreenTestBase {
    Q_OBJECT

private slots:
    void plotsTheFileWithItsRunsSettings_data();
    void plotsTheFileWithItsRunsSettings();
    void doubleClicksThatPlotNothing_data();
    void doubleClicksThatPlotNothing();
    void lineOfAnEarlierRunHasThatRunsSettings();
    void profileButtonFollowsTheRuns();
    void profileShowsThePlotReport();
    void savesPictures_data();
    void savesPictures();
    void picturesNeverReplaceTheRunsFiles_data();
    void picturesNeverReplaceTheRunsFiles();

private:
    void SetTexts(const Texts& texts);
    // Chooses every file of `directory`, sets the texts on the settings screen and presses Next.
    void PrepareRun(const TempDir& directory, const Texts& texts);
    void RunToEnd();
    void DoubleClickName(int row);
    void DoubleClickLine(int line);
    // Lets the double-click's work run: every event posted before this has been handled.
    void Settle();
    // Runs over the samples, then opens the profile or the first file's scan plot: its buttons,
    // or none when the scan plot did not show.
    PlotButtons* RunAndShowPlot(const Samples& samples, bool profile);
    bool ScanPlotShown() {
        return Review().ScanPlot() != nullptr && Review().ScanPlot()->isVisible();
    }
    bool ProfileShown() { return Review().Profile() != nullptr && Review().Profile()->isVisible(); }
    test_support::ScanPlotReading ShownPlot() {
        return test_support::ReadScanPlot(*Review().ScanPlot()->Panel()->Plot());
    }
};

void ReviewPlotsTest::SetTexts(const Texts& texts) {
    test_support::EnterTexts(Settings(), texts);
}

void ReviewPlotsTest::PrepareRun(const TempDir& directory, const Texts& texts) {
    Files().Show();
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
    DirectoryListBox1(Files())->SetDirectory(QString::fromStdString(directory.str()));
    Button1(Files())->click();
    Start(Files())->click();
    SetTexts(texts);
    Next(Settings())->click();
    QVERIFY(Review().isVisible());
}

void ReviewPlotsTest::RunToEnd() {
    Run(Review())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
}

void ReviewPlotsTest::DoubleClickName(int row) {
    QListWidget* list = ListBox1(Review());
    DoubleClickAt(list->viewport(), list->visualItemRect(list->item(row)).center());
}

// On the line's first word, as a user aims at a file's label.
void ReviewPlotsTest::DoubleClickLine(int line) {
    QPlainTextEdit* memo = Memo1(Review());
    QTextCursor at(memo->document()->findBlockByNumber(line));
    at.movePosition(QTextCursor::NextCharacter);
    DoubleClickAt(memo->viewport(), memo->cursorRect(at).center());
}

void ReviewPlotsTest::Settle() {
    bool handled = false;
    QMetaObject::invokeMethod(
        &Review(), [&] { handled = true; }, Qt::QueuedConnection);
    QVERIFY(QTest::qWaitFor([&] { return handled; }, HangBoundMs));
}

void ReviewPlotsTest::plotsTheFileWithItsRunsSettings_data() {
    QTest::addColumn<bool>("by_line");
    QTest::addColumn<int>("row");  // of ListBox1, or line of Memo1
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("a name in the file list") << false << 4 << "st02_r2.txt"
                                             << "S2R2";
    QTest::newRow("the first name") << false << 0 << "st01_r1.txt"
                                    << "S1R1";
    QTest::newRow("a result line") << true << 5 << "st02_r2.txt"
                                   << "S2R2";
    QTest::newRow("the result line of a sample's last file") << true << 3 << "st01_r3.txt"
                                                             << "S1R3";
}

// After the run the settings screen changes to texts that would give other markers, or none;
// the plot keeps to the run's.
void ReviewPlotsTest::plotsTheFileWithItsRunsSettings() {
    QFETCH(bool, by_line);
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, label);
    Samples samples;
    PrepareRun(samples.dir, {"4", "0.2", "0.6"});
    RunToEnd();
    SetTexts({"0", "x", "0.5"});

    if (by_line) {
        DoubleClickLine(row);
        // The double-click still selects the word under it.
        QCOMPARE(Memo1(Review())->textCursor().selectedText(), label);
    } else {
        DoubleClickName(row);
    }
    Settle();
    QVERIFY(ScanPlotShown());

    const std::string line =
        test_support::SummaryLineOf(samples.dir.Read("KelmarinSummary.txt"), label.toStdString());
    QVERIFY(!line.empty());
    QCOMPARE(ShownPlot().Measured(), test_support::ReadingOfSummaryLine(line).Measured());
    const QString note = Review().ScanPlot()->RunNote()->text();
    QVERIFY2(note.startsWith(name + u' ') && note.contains(QStringLiteral("run 1")) &&
                 note.contains(QStringLiteral("half-width 4, Vi 0.2, Vf 0.6")),
             qPrintable(note));
    QCOMPARE(test_support::FindAccessible(Review().ScanPlot(), QStringLiteral("Scan plot")),
             Review().ScanPlot()->Panel()->Plot());
    QVERIFY(Boxes().Boxes().isEmpty());
}

void ReviewPlotsTest::doubleClicksThatPlotNothing_data() {
    QTest::addColumn<QString>("where");  // "name" of ListBox1, "line" of Memo1, or "typed"
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("run");
    QTest::newRow("a name before any run") << "name" << 0 << false;
    QTest::newRow("a name the run did not list") << "name" << 6 << true;
    QTest::newRow("the title line") << "line" << 0 << true;
    QTest::newRow("the blank closing line") << "line" << 7 << true;
    QTest::newRow("Job Complete") << "line" << 8 << true;
    QTest::newRow("a line the user typed") << "typed" << 9 << true;
}

void ReviewPlotsTest::doubleClicksThatPlotNothing() {
    QFETCH(QString, where);
    QFETCH(int, row);
    QFETCH(bool, run);
    Samples samples;
    PrepareRun(samples.dir, {"9", "0.17", "0.66"});
    // The review lists all seven names; the run takes the six scans.
    ClearLAST(Files())->click();
    if (run) RunToEnd();
    QCOMPARE(test_support::MemoLines(Review()).size(), run ? 9 : 1);
    if (where == u"typed") {
        QTest::keyClick(Memo1(Review()), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(Memo1(Review()), Qt::Key_Return);
        QTest::keyClicks(Memo1(Review()), QStringLiteral("S1R1 looked odd"));
    }

    if (where == u"name") {
        DoubleClickName(row);
    } else {
        DoubleClickLine(row);
    }
    Settle();
    QVERIFY(!ScanPlotShown());
    QVERIFY(Boxes().Boxes().isEmpty());

    // A double-click on a file's line still plots it.
    if (!run) return;
    DoubleClickLine(2);
    Settle();
    QVERIFY(ScanPlotShown());
    QVERIFY(Review().ScanPlot()->RunNote()->text().startsWith(QStringLiteral("st01_r2.txt ")));
}

// Each run's lines keep that run's settings; the file list's names go to the latest run.
void ReviewPlotsTest::lineOfAnEarlierRunHasThatRunsSettings() {
    Samples samples;
    const Texts first{"9", "0.17", "0.66"};
    const Texts second{"2", "0.2", "0.7"};
    PrepareRun(samples.dir, first);
    RunToEnd();
    SetTexts(second);
    RunToEnd();
    const QStringList memo = test_support::MemoLines(Review());
    QCOMPARE(memo.count(JobComplete), 2);
    const int first_run_line = 2;
    const int second_run_line = 2 + 9;
    QVERIFY(memo[first_run_line].startsWith(QStringLiteral("S1R2 ")));
    QVERIFY(memo[second_run_line].startsWith(QStringLiteral("S1R2 ")));

    const QString by_first =
        test_support::ReadingOfSummaryLine(SummaryLineAlone("st01_r2.txt", first)).Measured();
    const QString by_second =
        test_support::ReadingOfSummaryLine(
            test_support::SummaryLineOf(samples.dir.Read("KelmarinSummary.txt"), "S1R2"))
            .Measured();
    QVERIFY(by_first != by_second);

    DoubleClickLine(first_run_line);
    Settle();
    QVERIFY(ScanPlotShown());
    QCOMPARE(ShownPlot().Measured(), by_first);
    QVERIFY(Review().ScanPlot()->RunNote()->text().contains(QStringLiteral("run 1")));

    DoubleClickLine(second_run_line);
    Settle();
    QCOMPARE(ShownPlot().Measured(), by_second);
    QVERIFY(Review().ScanPlot()->RunNote()->text().contains(QStringLiteral("run 2")));

    SetTexts(first);
    DoubleClickName(1);
    Settle();
    QCOMPARE(ShownPlot().Measured(), by_second);
}

// Enabled once a run has completed a sample; disabled while a run goes on and after a run that
// failed or completed none. An open profile follows the latest run, and closes when that run
// has none to show.
void ReviewPlotsTest::profileButtonFollowsTheRuns() {
    Samples samples;
    PrepareRun(samples.dir, {"9", "0.17", "0.66"});
    QPushButton* profile = ShowProfile(Review());
    QVERIFY(!profile->isEnabled());
    // Placed in space the window had free: inside it, over none of the window's other controls.
    QVERIFY(Review().rect().contains(profile->geometry()));
    for (const QWidget* control : std::initializer_list<const QWidget*>{
             Panel1(Review()), Panel2(Review()), BitBtn1(Review()), Run(Review()),
             EndProgram(Review())}) {
        QVERIFY2(!control->geometry().intersects(profile->geometry()),
                 qPrintable(control->objectName()));
    }

    test_support::RunGate gate(3);
    Review().HookNextRun(gate.Hook());
    Run(Review())->click();
    QVERIFY(gate.WaitUntilHeld());
    QVERIFY(!profile->isEnabled());
    gate.Open();
    QTRY_VERIFY_WITH_TIMEOUT(!Review().RunInProgress(), HangBoundMs);
    QVERIFY(profile->isEnabled());
    profile->click();
    QVERIFY(ProfileShown());
    QCOMPARE(test_support::ReadProfilePlot(*Review().Profile()->Plot()).averages.size(),
             std::size_t{2});

    struct Step {
        const char* name;
        QString replicates;
        QString vi;
        bool enabled;
        std::size_t samples;  // shown by the open profile; 0 when it has closed
        int boxes;
    };
    const std::vector<Step> steps = {
        {"one sample of four", "4", "0.17", true, 1, 0},
        {"no sample completed", "10", "0.17", false, 0, 0},
        {"two samples again, the profile reopened", "3", "0.17", true, 2, 0},
        {"a run that fails", "3", "x", false, 0, 1},
    };
    for (const Step& step : steps) {
        Edit1(Settings())->setText(step.replicates);
        Edit2(Settings())->setText(step.vi);
        RunToEnd();
        QVERIFY2(profile->isEnabled() == step.enabled, step.name);
        QCOMPARE(Boxes().Take().size(), step.boxes);
        if (!ProfileShown() && profile->isEnabled()) profile->click();
        QVERIFY2(ProfileShown() == (step.samples > 0), step.name);
        if (step.samples > 0) {
            QCOMPARE(test_support::ReadProfilePlot(*Review().Profile()->Plot()).averages.size(),
                     step.samples);
        }
    }
}

void ReviewPlotsTest::profileShowsThePlotReport() {
    Samples samples;
    PrepareRun(samples.dir, {"9", "0.17", "0.66"});
    RunToEnd();
    ShowProfile(Review())->click();
    QVERIFY(ProfileShown());
    ProfileWindow& window = *Review().Profile();
    QCOMPARE(test_support::FindAccessible(&window, QStringLiteral("Profile plot")), window.Plot());

    // The plot report's AVG, SD and SE of each sample, along the sample number (Aux1 reads
    // "St01", no number); the kept replicates are the summary's O2 of the second and third.
    const QStringList plot_lines = test_support::ReportLines(samples.dir.Read("KelmarinPlot.txt"));
    QCOMPARE(plot_lines.size(), 2);
    std::vector<std::pair<double, double>> averages, replicates;
    std::vector<double> deviations, errors;
    const std::string summary = samples.dir.Read("KelmarinSummary.txt");
    for (int sample = 0; sample < 2; ++sample) {
        const QStringList fields = plot_lines[sample].split(u'\t');
        const double position = sample + 1;
        averages.emplace_back(position, fields[2].toDouble());
        deviations.push_back(fields[3].toDouble());
        errors.push_back(fields[4].toDouble());
        for (int replicate = 2; replicate <= 3; ++replicate) {
            const std::string label =
                "S" + std::to_string(sample + 1) + "R" + std::to_string(replicate);
            const QString line =
                QString::fromStdString(test_support::SummaryLineOf(summary, label));
            replicates.emplace_back(position, line.simplified().section(u' ', 8, 8).toDouble());
        }
    }
    test_support::ProfileReading shown = test_support::ReadProfilePlot(*window.Plot());
    QCOMPARE(shown.averages, averages);
    QCOMPARE(shown.replicates, replicates);
    QCOMPARE(shown.errors, errors);
    QVERIFY(shown.title.startsWith(QStringLiteral("O2 of 2 samples")));
    window.StandardDeviation()->click();
    QCOMPARE(test_support::ReadProfilePlot(*window.Plot()).errors, deviations);
    // The report's fields were read as numbers.
    QCOMPARE(averages[1].second, 24.898);
}

PlotButtons* ReviewPlotsTest::RunAndShowPlot(const Samples& samples, bool profile) {
    PrepareRun(samples.dir, {"9", "0.17", "0.66"});
    RunToEnd();
    if (profile) {
        ShowProfile(Review())->click();
        return Review().Profile()->Buttons();
    }
    DoubleClickName(0);
    Settle();
    return ScanPlotShown() ? Review().ScanPlot()->Panel()->Buttons() : nullptr;
}

void ReviewPlotsTest::savesPictures_data() {
    QTest::addColumn<bool>("profile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("signature");
    const QByteArray png("\x89PNG\r\n\x1a\n");
    QTest::newRow("scan plot as PNG") << false << "scan.png" << png;
    QTest::newRow("scan plot as PDF") << false << "scan.pdf" << QByteArray("%PDF-");
    QTest::newRow("profile as PNG") << true << "profile.png" << png;
    QTest::newRow("profile as PDF") << true << "profile.pdf" << QByteArray("%PDF-");
}

void ReviewPlotsTest::savesPictures() {
    QFETCH(bool, profile);
    QFETCH(QString, name);
    QFETCH(QByteArray, signature);
    Samples samples;
    PlotButtons* buttons = RunAndShowPlot(samples, profile);
    QVERIFY(buttons != nullptr);
    TempDir pictures;
    buttons->SetNameChooser(
        [&](QWidget*) { return QString::fromStdString(pictures.str()) + u'/' + name; });
    buttons->Save()->click();
    const std::string bytes = pictures.Read(name.toStdString());
    QVERIFY(bytes.size() > 1000);
    QVERIFY(bytes.starts_with(signature.toStdString()));
    QVERIFY(Boxes().Boxes().isEmpty());
}

void ReviewPlotsTest::picturesNeverReplaceTheRunsFiles_data() {
    QTest::addColumn<bool>("profile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("taken");
    QTest::newRow("scan plot over a listed file") << false << "st01_r2.txt"
                                                  << "the listed file 'st01_r2.txt'";
    QTest::newRow("scan plot over the summary report") << false << "KelmarinSummary.txt"
                                                       << "the summary report";
    QTest::newRow("profile over a listed file") << true << "./st02_r1.txt"
                                                << "the listed file 'st02_r1.txt'";
    QTest::newRow("profile over the plot report") << true << "KelmarinPlot.txt"
                                                  << "the plot report";
}

// The error box says which file of the run the name would replace, and that file is unchanged.
void ReviewPlotsTest::picturesNeverReplaceTheRunsFiles() {
    QFETCH(bool, profile);
    QFETCH(QString, name);
    QFETCH(QString, taken);
    Samples samples;
    PlotButtons* buttons = RunAndShowPlot(samples, profile);
    QVERIFY(buttons != nullptr);
    const std::string file = name.toStdString();
    const std::string before = samples.dir.Read(file);
    QVERIFY(!before.empty());
    const QString path = QString::fromStdString(samples.dir.str()) + u'/' + name;
    buttons->SetNameChooser([&](QWidget*) { return path; });
    buttons->Save()->click();
    const QList<test_support::BoxSeen> boxes = Boxes().Take();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.front().text.startsWith("The picture was not saved: '" + path + "' is " + taken),
             qPrintable(boxes.front().text));
    QCOMPARE(samples.dir.Read(file), before);
}

KELMARIN_SCREEN_TEST_MAIN(ReviewPlotsTest)
#include "review_plots_test.moc"
