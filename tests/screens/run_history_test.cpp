// SPDX-License-Identifier: GPL-3.0-or-later
// Which file a result line or a listed name stands for, over runs that completed, stopped early
// or handed over nothing, as the review screen keeps them.

#include <QtTest>
#include <optional>
#include <string>
#include <vector>

#include "screens/run_history.h"

using kelmarin::KeptRun;
using kelmarin::RunHistory;

namespace {

KeptRun Run(std::vector<std::string> names, qint64 first_line) {
    KeptRun run;
    run.Settings.Texts.FileNames = std::move(names);
    run.FirstLine = first_line;
    return run;
}

// Run 1 went through a, b and c and closed (lines 0 to 4); run 2 stopped after two of its four
// files (lines 5, 6); run 3 failed before its first file; run 4 went through p and q (lines 7
// to 10).
RunHistory FourRuns() {
    RunHistory runs;
    runs.Add(Run({"a", "b", "c"}, 0));
    runs.Add(Run({"a", "b", "c", "d"}, 5));
    runs.Add(Run({"x"}, 7));
    runs.Add(Run({"p", "q", "p"}, 7));
    return runs;
}

// "run:index" of the file found, or "none".
QString Found(const std::optional<kelmarin::RunFile>& file) {
    if (!file) return QStringLiteral("none");
    return QStringLiteral("%1:%2").arg(file->RunNumber).arg(file->Index);
}

}  // namespace

class RunHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void fileOfLine_data();
    void fileOfLine();
    void fileOfLatestRun_data();
    void fileOfLatestRun();
};

void RunHistoryTest::fileOfLine_data() {
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("file");
    QTest::newRow("before every run") << qint64{-1} << "none";
    QTest::newRow("first run, first file") << qint64{0} << "1:0";
    QTest::newRow("first run, last file") << qint64{2} << "1:2";
    QTest::newRow("first run's blank closing line") << qint64{3} << "none";
    QTest::newRow("first run's Job Complete") << qint64{4} << "none";
    QTest::newRow("stopped run, first file") << qint64{5} << "2:0";
    QTest::newRow("stopped run, last file done") << qint64{6} << "2:1";
    QTest::newRow("after a run that handed over nothing") << qint64{7} << "4:0";
    QTest::newRow("last run, second file") << qint64{8} << "4:1";
    QTest::newRow("last run's Job Complete") << qint64{10} << "none";
    QTest::newRow("no run has handed it over") << qint64{11} << "none";
}

void RunHistoryTest::fileOfLine() {
    QFETCH(qint64, line);
    QFETCH(QString, file);
    QCOMPARE(Found(FourRuns().FileOfLine(line)), file);
}

void RunHistoryTest::fileOfLatestRun_data() {
    QTest::addColumn<bool>("any_run");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("no run yet") << false << "p"
                                << "none";
    QTest::newRow("listed twice: its first place") << true << "p"
                                                   << "4:0";
    QTest::newRow("listed once") << true << "q"
                                 << "4:1";
    QTest::newRow("only in earlier runs") << true << "a"
                                          << "none";
    QTest::newRow("same name in another letter case") << true << "P"
                                                      << "none";
}

void RunHistoryTest::fileOfLatestRun() {
    QFETCH(bool, any_run);
    QFETCH(QString, name);
    QFETCH(QString, file);
    const RunHistory runs = any_run ? FourRuns() : RunHistory();
    QCOMPARE(Found(runs.FileOfLatestRun(name.toStdString())), file);
}

QTEST_APPLESS_MAIN(RunHistoryTest)
#include "run_history_test.moc"
